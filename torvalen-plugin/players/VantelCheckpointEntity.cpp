/*
 * A track checkpoint that notices when each player's buggy passes it and pays out its share of the
 * level's reward budgets. Its progress along the track comes from the sector mapper, either after
 * deserialization or once the sector data has loaded; a progress of -1 is taken as not placed yet.
 * At level-loading-finished it adds its torvalen, gold and health weights to the level's sums,
 * which computeRewards divides by. Each frame, tick compares every player's trackProgress with the
 * checkpoint's progress, and pass runs once per player. Once no living player who is present is
 * left unpassed, the checkpoint stops ticking.
 */
#include "players/VantelCheckpointEntity.h"

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/VArchive.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelRewardPickups.h"
#include "players/VantelSectorMapper.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelInGameGUI.h"

VTYPE_IMPLEMENT(VantelCheckpointEntity, VisBaseEntity_cl, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelCheckpointEntity)

namespace {
// Serialize writes this byte before the fields and passes it to readVersion on load; change it
// together with the field list.
constexpr std::uint8_t kArchiveVersion = 7;
constexpr const char* kCheckpointSound = "audio/sfx/collectables/checkpoint";

// True while the editor is open in any mode other than playing in game; during that time tick only
// advances its clock.
bool editingOutsidePlay() {
  return Vision::Editor.IsInEditor() &&
         Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}
} // namespace

void VantelCheckpointEntity::VantelCheckpointEntity_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelCheckpointEntity;
  vars->AddFloat("mGoldZeit", &C::mGoldZeit, "15",
                 "Zeitdifferenz zum letzten Checkpoint um Gold zu erreichen");
  vars->AddInt("mGoldScore", &C::mGoldScore, "300",
               "Zeitdifferenz zum letzten Checkpoint um Gold zu erreichen");
  vars->AddFloat("mSilberZeit", &C::mSilberZeit, "25",
                 "Zeitdifferenz zum letzten Checkpoint um Silber zu erreichen");
  vars->AddInt("mSilberScore", &C::mSilberScore, "200",
               "Zeitdifferenz zum letzten Checkpoint um Gold zu erreichen");
  vars->AddFloat("mBronzeZeit", &C::mBronzeZeit, "35",
                 "Zeitdifferenz zum letzten Checkpoint um Bronze zu erreichen");
  vars->AddInt("mBronzeScore", &C::mBronzeScore, "100",
               "Zeitdifferenz zum letzten Checkpoint um Gold zu erreichen");
  vars->AddInt("mMessageStringID", &C::mMessageStringID, "269",
               "Welche Message soll für den Player angezeigt werden? (siehe die Liste der String IDs: "
               "'Checkpoint!' hat die ID 269)");
  vars->AddString("mTorvalenPrefab", &C::mTorvalenPrefab, "", "Das Torvalen Prefab, was gespawnt werden soll",
                  "filepicker(.vprefab)");
  // The pill and pickup counts only split the amount: spawnRow divides each reward by the count,
  // so the total paid stays the same.
  vars->AddInt(
      "mAmountOfTorvalenPills", &C::mAmountOfTorvalenPills, "20",
      "Wieviele Torvalen Objekte sollen gespawnt werden? (hat nichts mit der Menge an Torvalen zu tun, "
      "die wird auf die Torvalen Pillen gleichmäßig verteilt!)");
  vars->AddFloat("mTorvalenFactor", &C::mTorvalenFactor, "1.0",
                 "Hiermit kann zwischen den Checkpoints eine andere Torvalen Verteilung erzwungen werden.");
  vars->AddString("mGoldPrefab", &C::mGoldPrefab, "prefabs/collectables/coin_collected.vprefab",
                  "Das Gold Prefab, was gespawnt werden soll", "filepicker(.vprefab)");
  vars->AddInt("mAmountOfGoldPickups", &C::mAmountOfGoldPickups, "10",
               "Wieviele Gold Objekte sollen gespawnt werden? (hat nichts mit der Menge an Gold zu tun, die "
               "wird auf die Goldmünzen gleichmäßig verteilt!)");
  vars->AddFloat("mGoldFactor", &C::mGoldFactor, "1.0",
                 "Hiermit kann zwischen den Checkpoints eine andere Gold Verteilung erzwungen werden.");
  vars->AddString("mHealthPrefab", &C::mHealthPrefab, "prefabs/collectables/health_fromEnemy.vprefab",
                  "Das Health Prefab, was gespawnt werden soll", "filepicker(.vprefab)");
  vars->AddInt(
      "mAmountOfHealthPickups", &C::mAmountOfHealthPickups, "10",
      "Wieviele Health Objekte sollen gespawnt werden? (hat nichts mit der gesamt Menge an Health zu "
      "tun, die wird auf die HealthPrefabs gleichmäßig verteilt!)");
  vars->AddFloat("mHealthFactor", &C::mHealthFactor, "1.0",
                 "Hiermit kann zwischen den Checkpoints eine andere Health Verteilung erzwungen werden.");
  vars->AddFloat("mCollectablesSpawnWidth", &C::mCollectablesSpawnWidth, "40.0",
                 "Die Länge, nach der die Collectables (Torvalen und Gold) entlang gespawnt werden");
  vars->AddFloat("mCollectablesAdditionalVelocity", &C::mCollectablesAdditionalVelocity, "50.0",
                 "Zusätzliche Anfangsgeschwindigkeit pro Collectable (Torvalen und Gold) Objekt");
}

// m_ticking records that the per-frame callback is registered. tick clears it when it deregisters,
// and the destructor deregisters only through that flag.
VantelCheckpointEntity::VantelCheckpointEntity() {
  VantelSectorMapper::OnLoadingSectorDataFinished.RegisterCallback(this);
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  m_ticking = true;
}

VantelCheckpointEntity::~VantelCheckpointEntity() {
  VantelSectorMapper::OnLoadingSectorDataFinished.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::deregisterOnce(Vantel::VantelCallback3, this, m_ticking);
}

void VantelCheckpointEntity::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Save and load must name the fields in this same order; any change here changes the archive
    // layout.
    ar << kArchiveVersion << mBronzeZeit << mBronzeScore << mSilberZeit << mSilberScore << mGoldZeit
       << mGoldScore << mTorvalenPrefab << mTorvalenFactor << mCollectablesSpawnWidth
       << mCollectablesAdditionalVelocity << mAmountOfTorvalenPills << mMessageStringID
       << mAmountOfGoldPickups << mGoldPrefab << mGoldFactor << mHealthPrefab << mHealthFactor
       << mAmountOfHealthPickups;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelCheckpointEntity", ""))
    return;
  ar >> mBronzeZeit >> mBronzeScore >> mSilberZeit >> mSilberScore >> mGoldZeit >> mGoldScore >>
      mTorvalenPrefab >> mTorvalenFactor >> mCollectablesSpawnWidth >> mCollectablesAdditionalVelocity >>
      mAmountOfTorvalenPills >> mMessageStringID >> mAmountOfGoldPickups >> mGoldPrefab >> mGoldFactor >>
      mHealthPrefab >> mHealthFactor >> mAmountOfHealthPickups;
}

void VantelCheckpointEntity::OnDeserializationCallback() {
  VisBaseEntity_cl::OnDeserializationCallback();
  // Placing after a load stays silent. If this leaves the checkpoint unplaced, the sector-data
  // callback tries again and warns then.
  placeOnTrack(false);
}

void VantelCheckpointEntity::GetDependencies(VResourceSnapshot& snapshot) {
  VisBaseEntity_cl::GetDependencies(snapshot);
  for (const VString* prefab : {&mTorvalenPrefab, &mGoldPrefab, &mHealthPrefab}) {
    if (!prefab->IsEmpty() && Vision::File.Exists(*prefab))
      VantelHelper::addPrefabDependenciesToResources(*prefab, snapshot);
  }
}

void VantelCheckpointEntity::placeOnTrack(bool warn) {
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  if (!mapper)
    return;
  const hkvVec3 position = GetPosition();
  // The position is projected onto x and y and mapped to a sector interpolation; only a point on
  // the track's sectors gives a usable progress.
  const SectorInterpolationParams where =
      mapper->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
  // Off the track, m_progress is left as it was.
  if (!where.isOnTrack()) {
    if (warn)
      Vision::Error.Warning(
          "VantelCheckpointEntity hat keine sinnvolle Interpolation zurückbekommen. (liegt sie "
          "ausserhalb des Navmeshes?) EntityPosition: %f, %f, %f",
          static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z));
    return;
  }
  m_progress = where.progress;
  // Each successful placement also adds a marker at this progress to the in-game GUI.
  if (VantelInGameGUI::sGlobalManager)
    VantelInGameGUI::sGlobalManager->addCheckpointMarker(m_progress);
}

// Runs on level-loading-finished. A kind counts only when its prefab is set and its weight is
// nonzero, so checkpoints that cannot pay a kind do not dilute the others' shares.
void VantelCheckpointEntity::addFactorsToLevel() {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (!levels)
    return;
  if (!mTorvalenPrefab.IsEmpty() && mTorvalenFactor != 0.0f)
    levels->checkpointTorvalenFactorSum += mTorvalenFactor;
  if (!mGoldPrefab.IsEmpty() && mGoldFactor != 0.0f)
    levels->checkpointGoldFactorSum += mGoldFactor;
  if (!mHealthPrefab.IsEmpty() && mHealthFactor != 0.0f)
    levels->checkpointHealthFactorSum += mHealthFactor;
}

void VantelCheckpointEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    tick(Vantel::frameTime());
  } else if (data->m_pSender == &VantelSectorMapper::OnLoadingSectorDataFinished) {
    // Only an unplaced checkpoint is placed again, this time with a warning if it fails.
    if (m_progress == -1.0f)
      placeOnTrack(true);
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    addFactorsToLevel();
  }
}

VantelCheckpointEntity::Rewards VantelCheckpointEntity::computeRewards(const VantelLevelInfoManager& levels,
                                                                       int d) const {
  Rewards r;
  // The difficulty indexes the three-entry budget arrays; anything else gives no rewards.
  if (d < 0 || d > 2)
    return r;
  // A sum of 0 means no checkpoint of the level pays that kind: nothing to share.
  if (levels.checkpointTorvalenFactorSum != 0.0f)
    r.torvalen = levels.checkpointTorvalenShare[d] * levels.torvalenBudget[d] /
                 levels.checkpointTorvalenFactorSum * mTorvalenFactor;
  // Gold works like torvalen: the checkpoints' share of the budget, split by weight. Example: a
  // share of 0.25 of 200 is 50, so over a weight sum of 5 a checkpoint of weight 1 pays 10.
  if (levels.checkpointGoldFactorSum != 0.0f)
    r.gold = levels.checkpointGoldShare[d] * static_cast<float>(levels.goldBudget[d]) /
             levels.checkpointGoldFactorSum * mGoldFactor;
  // Health has no share; the whole health budget is split over the checkpoints. For example, 100
  // over a sum of 4 gives 25 at weight 1.
  if (levels.checkpointHealthFactorSum != 0.0f)
    r.health = levels.healthBudget[d] / levels.checkpointHealthFactorSum * mHealthFactor;
  return r;
}

void VantelCheckpointEntity::tick(float dt) {
  // The clock advances on every tick, in the editor too, and pass stores it as the player's
  // checkpointTime.
  m_clock += dt;
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!manager || editingOutsidePlay())
    return;
  bool passedNow = false;
  for (int p = 0; p < 2; ++p) {
    if (m_passed[p])
      continue;
    // A player passes once its track progress is strictly beyond the checkpoint's.
    if (!(manager->getPlayerLevelState(static_cast<PlayerNumber::Enum>(p)).trackProgress > m_progress))
      continue;
    pass(p);
    passedNow = true;
  }
  // Only a pass can finish the checkpoint: before the players' buggies
  // spawn nobody is there to wait for, yet the checkpoint must keep
  // watching for them.
  if (!passedNow)
    return;
  // Players without a buggy, or dead for good, are not waited for.
  bool done = true;
  for (int p = 0; p < 2; ++p) {
    const auto player = static_cast<PlayerNumber::Enum>(p);
    if (manager->getPlayerEntity(player) && !manager->getPlayerLevelState(player).isDead && !m_passed[p])
      done = false;
  }
  // m_ticking guards the deregistration, so it happens only once and the destructor can tell it
  // has been done.
  if (done && m_ticking) {
    Vantel::VantelCallback3.DeregisterCallback(this);
    m_ticking = false;
  }
}

void VantelCheckpointEntity::pass(int p) {
  // pass is only reached from tick, after the player manager was found present.
  VantelPlayerManager& manager = *VantelPlayerManager::sGlobalManager;
  const auto player = static_cast<PlayerNumber::Enum>(p);
  VantelBaseEntity* buggy = manager.getPlayerEntity(player);
  IVScriptManager* scripts = Vision::GetScriptManager();
  // The checkpoint's script function OnCheckpoint, if there is one, receives the passing buggy,
  // which may be null.
  if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(this) : nullptr)
    script->CallFunction("OnCheckpoint", "*o", static_cast<VisTypedEngineObject_cl*>(buggy));
  // A message id of 0 turns off both the sound and the player message.
  if (mMessageStringID != 0) {
    const hkvVec3 position = GetPosition();
    if (VantelSoundManager::sGlobalManager)
      VantelSoundManager::sGlobalManager->triggerSound(kCheckpointSound, 1.0f, &position);
    if (VantelInGameGUI::sGlobalManager)
      VantelInGameGUI::sGlobalManager->addPlayerMessage(
          static_cast<VantelLocalizedStrings::Enum>(mMessageStringID), p, 0.0f);
  }
  // The level state is fetched, changed and set back whole; the passing time is the checkpoint's
  // own clock.
  PlayerLevelState state = manager.getPlayerLevelState(player);
  state.checkpointTime = m_clock;
  state.checkpoints += 1;
  manager.setPlayerLevelState(player, state);
  // The player is marked before any reward spawns, and tick skips marked players, so this
  // checkpoint pays each player at most once.
  m_passed[p] = true;

  if (!VantelLevelInfoManager::sGlobalManager)
    return;
  const Rewards r = computeRewards(*VantelLevelInfoManager::sGlobalManager, manager.getDifficulty());
  // Each kind is spawned as its own row with the other amounts at zero, so a pickup carries only
  // one kind.
  if (r.torvalen > 0.0f)
    spawnRow(mTorvalenPrefab, mAmountOfTorvalenPills, r.torvalen, 0.0f, 0.0f, p);
  if (r.gold > 0.0f)
    spawnRow(mGoldPrefab, mAmountOfGoldPickups, 0.0f, r.gold, 0.0f, p);
  if (r.health > 0.0f)
    spawnRow(mHealthPrefab, mAmountOfHealthPickups, 0.0f, 0.0f, r.health, p);
}

void VantelCheckpointEntity::spawnRow(const VString& prefab, int n, float torvalen, float gold, float health,
                                      int player) {
  if (prefab.IsEmpty() || n <= 0)
    return;
  // The row spans mCollectablesSpawnWidth along the entity's local x axis, starting at its left
  // end. A width of 40 with 10 pickups gives a step of 4 and offsets -20, -16, …, 16.
  const float step = mCollectablesSpawnWidth / static_cast<float>(n);
  float offset = -0.5f * mCollectablesSpawnWidth;
  const hkvMat3& rotation = GetRotationMatrix();
  VantelRewardPickups::Order order;
  // Each pickup carries an even part of the reward, so the row as a whole pays the full amount.
  order.torvalen = torvalen / static_cast<float>(n);
  order.gold = gold / static_cast<float>(n);
  order.health = health / static_cast<float>(n);
  order.receiver = player;
  order.shared = false; // a checkpoint's gold is this player's alone
  const hkvVec3 forward = GetDirection();
  order.addVelocity = hkvVec3(forward.x, mCollectablesAdditionalVelocity * forward.y, forward.z);
  for (int i = 0; i < n; ++i, offset += step)
    VantelRewardPickups::spawn(prefab, GetPosition() + rotation * hkvVec3(offset, 0.0f, 0.0f),
                               GetOrientation(), order);
}
