/*
 * Pays out one enemy's part of the level's reward budgets when the enemy dies. onStart decides
 * whether the death counts as a kill, from whether the owner carries a VantelKIInputScriptable
 * component, and registers for level-loading-finished, which scales all three weights by
 * kLevelStartWeight. Attached to a compound, the component hears deaths through onDie. onDie
 * computes the amounts for the current difficulty, adds the score to the killer at once, and
 * spawns torvalen and gold as VantelRewardPickups, or adds the gold directly when no gold prefab
 * is set. m_paid limits this to one payout per component.
 */
#include "players/VantelAddScoreOnDie.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelRewardPickups.h"

VTYPE_IMPLEMENT(VantelAddScoreOnDie, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelAddScoreOnDie)

int VantelAddScoreOnDie::sNoKillerToggle = 0;

namespace {
// Serialize writes this byte before the fields and passes it to readVersion on load; change it
// together with the field list.
constexpr std::uint8_t kArchiveVersion = 5;
// Every rewarding enemy present when a level finishes loading weighs this
// much less in the level's score.
constexpr float kLevelStartWeight = 0.75f;
} // namespace

void VantelAddScoreOnDie::VantelAddScoreOnDie_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelAddScoreOnDie;
  vars->AddFloat("mScoreFactor", &C::mScoreFactor, "1.0", "Gewichtung des Scoreanteils");
  vars->AddFloat("mTorvalenFactor", &C::mTorvalenFactor, "1.0", "Gewichtung des Torvalenanteils");
  vars->AddFloat("mGoldFactor", &C::mGoldFactor, "1.0", "Gewichtung des Goldanteils");
  vars->AddString("mTorvalenPrefab", &C::mTorvalenPrefab, "", "Torvalen Prefab", "filepicker(.vprefab)");
  vars->AddInt(
      "mAmountOfTorvalenPills", &C::mAmountOfTorvalenPills, "1",
      "Wieviele Torvalen Objekte sollen gespawnt werden? (hat nichts mit der Menge an Torvalen zu tun, "
      "die wird auf die Torvalenpillen gleichmäßig verteilt!)");
  vars->AddString("mGoldPrefab", &C::mGoldPrefab, "prefabs/collectables/coin_collected.vprefab",
                  "Das Gold Prefab, was gespawnt werden soll", "filepicker(.vprefab)");
  vars->AddInt(
      "mAmountOfGoldPickups", &C::mAmountOfGoldPickups, "1",
      "Wieviele Gold Objekte sollen gespawnt werden? (hat nichts mit der Menge an Gold zu tun, die wird "
      "auf die Goldmünzen gleichmäßig verteilt!)");
}

VantelAddScoreOnDie::~VantelAddScoreOnDie() {
  // Also done in onStop; m_registered tells deregisterOnce whether the callback is still
  // registered.
  Vantel::deregisterOnce(Vantel::VantelLevelLoadingFinished, this, m_registered);
}

BOOL VantelAddScoreOnDie::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelAddScoreOnDie::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelAddScoreOnDie::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Save and load must name the fields in this same order, after the version byte.
    ar << kArchiveVersion << mTorvalenPrefab << mScoreFactor << mTorvalenFactor << mGoldFactor
       << mAmountOfTorvalenPills << mGoldPrefab << mAmountOfGoldPickups;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelAddScoreOnDie", ""))
    return;
  ar >> mTorvalenPrefab >> mScoreFactor >> mTorvalenFactor >> mGoldFactor >> mAmountOfTorvalenPills >>
      mGoldPrefab >> mAmountOfGoldPickups;
}

void VantelAddScoreOnDie::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelAddScoreOnDie::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelAddScoreOnDie::onStart() {
  // Only an owner with a VantelKIInputScriptable component adds to the killer's kill count; a null
  // owner counts as no kill.
  m_countsAsKill = m_owner && m_owner->Components().GetComponentOfType("VantelKIInputScriptable") != nullptr;
  Vantel::registerOnce(Vantel::VantelLevelLoadingFinished, this, m_registered);
}

void VantelAddScoreOnDie::onStop() {
  Vantel::deregisterOnce(Vantel::VantelLevelLoadingFinished, this, m_registered);
}

void VantelAddScoreOnDie::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the level-loading-finished event is handled; any other sender is ignored.
  if (!data || data->m_pSender != &Vantel::VantelLevelLoadingFinished)
    return;
  // All three weights scale alike, so each kind keeps its own weight.
  mScoreFactor *= kLevelStartWeight;
  mTorvalenFactor *= kLevelStartWeight;
  mGoldFactor *= kLevelStartWeight;
}

VantelAddScoreOnDie::Amounts VantelAddScoreOnDie::computeAmounts(const VantelLevelInfoManager& levels,
                                                                 int d) const {
  Amounts a;
  // The difficulty indexes three-entry budget arrays, so anything outside 0..2 yields all zeros.
  if (d < 0 || d > 2)
    return a;
  // Example: score budget 1000, this weight 0.75 and a weight sum of 7.5 give a score of 100.
  if (levels.enemyScoreFactorSum != 0.0f)
    a.score = mScoreFactor * static_cast<float>(levels.scoreBudget[d]) / levels.enemyScoreFactorSum;
  // Torvalen and gold leave out the share the checkpoints take. A budget of 200 with a checkpoint
  // share of 0.25 leaves 150, so weight 1 over a sum of 10 gives 15. A sum of zero leaves the
  // amount at 0.
  if (levels.enemyTorvalenFactorSum != 0.0f)
    a.torvalen = mTorvalenFactor *
                 (levels.torvalenBudget[d] - levels.torvalenBudget[d] * levels.checkpointTorvalenShare[d]) /
                 levels.enemyTorvalenFactorSum;
  if (levels.enemyGoldFactorSum != 0.0f) {
    const float gold = static_cast<float>(levels.goldBudget[d]);
    a.gold = mGoldFactor * (gold - gold * levels.checkpointGoldShare[d]) / levels.enemyGoldFactorSum;
  }
  return a;
}

void VantelAddScoreOnDie::onDie(int, int source) {
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  // m_paid is set before any payout, so a second death report for this enemy pays nothing.
  if (m_paid || !manager || !levels)
    return;
  m_paid = true;
  const Amounts a = computeAmounts(*levels, manager->getDifficulty());

  int p = source;
  int receiver = source;
  // A death without a player source goes to the players in turn through sNoKillerToggle, which
  // flips on every such death. If the chosen player has no buggy or is dead for good, the other
  // one gets the score and the kill. The pickups and direct gold then go to Both.
  if (source != PlayerNumber::Player1 && source != PlayerNumber::Player2) {
    p = sNoKillerToggle;
    sNoKillerToggle = 1 - p;
    const auto chosen = static_cast<PlayerNumber::Enum>(p);
    if (!manager->getPlayerEntity(chosen) || manager->getPlayerLevelState(chosen).isDead)
      p = 1 - p;
    receiver = PlayerNumber::Both;
  }
  const auto player = static_cast<PlayerNumber::Enum>(p);
  if (m_countsAsKill)
    manager->addToTotalKills(player, 1);
  manager->addToScore(player, a.score);

  // Score and kill are paid even without an owner; the pickups need its position and orientation.
  if (!m_owner)
    return;
  VantelRewardPickups::Order order;
  order.receiver = receiver;
  // The torvalen is split evenly over the pills: 30 torvalen over 3 pills puts 10 into each order,
  // and the total stays 30.
  if (!mTorvalenPrefab.IsEmpty() && a.torvalen > 0.0f && mAmountOfTorvalenPills > 0) {
    order.torvalen = a.torvalen / static_cast<float>(mAmountOfTorvalenPills);
    for (int i = 0; i < mAmountOfTorvalenPills; ++i)
      VantelRewardPickups::spawn(mTorvalenPrefab, m_owner->GetPosition(), m_owner->GetOrientation(), order);
  }
  // The order is reused for gold, so its torvalen is cleared first; otherwise each coin would also
  // carry the pills' torvalen.
  order.torvalen = 0.0f;
  if (a.gold > 0.0f) {
    // An empty gold prefab pays the gold straight to the receiver, which is both players when
    // nobody killed the enemy. A set prefab with a pickup count of zero pays no gold.
    if (mGoldPrefab.IsEmpty()) {
      manager->addToGold(static_cast<PlayerNumber::Enum>(receiver), a.gold);
    } else if (mAmountOfGoldPickups > 0) {
      order.gold = a.gold / static_cast<float>(mAmountOfGoldPickups);
      for (int i = 0; i < mAmountOfGoldPickups; ++i)
        VantelRewardPickups::spawn(mGoldPrefab, m_owner->GetPosition(), m_owner->GetOrientation(), order);
    }
  }
}
