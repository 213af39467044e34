/*
 * A track entity that starts an enemy encounter once the players reach its position on the track.
 * Its progress and lateral position come from the sector mapper at load and again each time sector
 * data finishes loading. On the server, tick waits until the players' maximum progress passes that
 * point, calls the entity script's OnPlayerProgress with the enemy settings, and finishes.
 * Triggers that are inactive, disabled for the difficulty, or already behind the start progress
 * finish without calling the script. On clients the entity removes itself, and during export it
 * adds the prefab for its enemy type to the resources.
 */
#include "players/VantelTriggerEnemyOnPlayerProgress.h"

#include <string>
#include <string_view>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/VArchive.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelProgressTriggerSupport.h"
#include "players/VantelSectorMapper.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelTriggerEnemyOnPlayerProgress, VisBaseEntity_cl, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelTriggerEnemyOnPlayerProgress)

namespace {
// The version byte is written first on save and checked by readVersion on load.
constexpr std::uint8_t kArchiveVersion = 7;

// The order matches the mBehaviour enum list below, so the stored index picks the name passed to
// the script.
constexpr const char* kBehaviourNames[] = {"default", "wave_simple", "driveby", "jumpout"};
// The enemy type keys, from the game's table of enemy types.
#define VANTEL_ENEMY_TYPE(key, family, ...) #key,
constexpr const char* kEnemyTypeNames[] = {
#include "enemy_types.def"
};
#undef VANTEL_ENEMY_TYPE
// Which of them stand still as turrets (their prefabs live apart).
#define VANTEL_ENEMY_TYPE(key, family, ...) (std::string_view(#family) == "Turret"),
constexpr bool kEnemyTypeIsTurret[] = {
#include "enemy_types.def"
};
#undef VANTEL_ENEMY_TYPE
static_assert(std::size(kEnemyTypeNames) == VantelTriggerEnemyOnPlayerProgress::ENEMY_TYPE_KEY_COUNT);

// The key tables, filled by initKeyTables.
const char* gBehaviourKeys[VantelTriggerEnemyOnPlayerProgress::BEHAVIOUR_KEY_COUNT] = {};
// Both key tables stay null until initKeyTables runs, and the getters return "" for a null entry.
const char* gEnemyTypeKeys[VantelTriggerEnemyOnPlayerProgress::ENEMY_TYPE_KEY_COUNT] = {};

// "a/b/c" of the enemy type keys, for the editor list.
const char* enemyTypeList() {
  // The list is built once, on the first call, and kept in a function-local static, so the
  // returned pointer stays valid. Keys a, b and c give "a/b/c", with a separator only between
  // keys.
  static const std::string list = [] {
    std::string s;
    for (const char* key : kEnemyTypeNames)
      s += (s.empty() ? "" : "/") + std::string(key);
    return s;
  }();
  return list.c_str();
}

bool isClient() {
  return VRakNetManager::GlobalManager().GetNetType() == VNT_Client;
}
} // namespace

void VantelTriggerEnemyOnPlayerProgress::initKeyTables() {
  for (int i = 0; i < BEHAVIOUR_KEY_COUNT; ++i)
    gBehaviourKeys[i] = kBehaviourNames[i];
  for (int i = 0; i < ENEMY_TYPE_KEY_COUNT; ++i)
    gEnemyTypeKeys[i] = kEnemyTypeNames[i];
}

const char* VantelTriggerEnemyOnPlayerProgress::getEnemyTypeIconFromKey(int key) {
  // An index out of range or a table not yet filled gives "". GetDependencies reads that as no
  // prefab, and the script receives an empty name.
  if (key < 0 || key >= ENEMY_TYPE_KEY_COUNT || !gEnemyTypeKeys[key])
    return "";
  return gEnemyTypeKeys[key];
}

const char* VantelTriggerEnemyOnPlayerProgress::getBehaviourIconFromKey(int key) {
  if (key < 0 || key >= BEHAVIOUR_KEY_COUNT || !gBehaviourKeys[key])
    return "";
  return gBehaviourKeys[key];
}

void VantelTriggerEnemyOnPlayerProgress::VantelTriggerEnemyOnPlayerProgress_BuildVarList(
    VisVariableList_cl* vars) {
  using C = VantelTriggerEnemyOnPlayerProgress;
  vars->AddEnum("mVisibility", &C::mVisibility, "global/layer", "global",
                "Wo ist das Entity sichtbar? (global = auch im play the game)");
  vars->AddBool("mActive", &C::mActive, "TRUE", "Aktiviert (true) / Deaktiviert (false) den Spawner");
  vars->AddBool("mTriggerOnEasy", &C::mTriggerOnEasy, "TRUE",
                "Soll der Trigger in der einfachen Schwierigkeitsstufe aktiv sein?");
  vars->AddBool("mTriggerOnNormal", &C::mTriggerOnNormal, "TRUE",
                "Soll der Trigger in der normalen Schwierigkeitsstufe aktiv sein?");
  vars->AddBool("mTriggerOnHard", &C::mTriggerOnHard, "TRUE",
                "Soll der Trigger in der schweren Schwierigkeitsstufe aktiv sein?");
  vars->AddInt(
      "mEnemyCount", &C::mEnemyCount, "1",
      "Wird der OnPlayerProgress als Parameter übergeben und vom LevelInfoPanel zum zählen benutzt.");
  vars->AddFloat("mLevelProgress", &C::mLevelProgress, "0.0",
                 "Setzt das Shape auf den angegebenen Level Progress (hat nur im Editor einen Effekt).\nDer "
                 "LinksRechts Wert beträgt 0.5");
  vars->AddFloat(
      "mFrontBackOffsetScreenrelative", &C::mFrontBackOffsetScreenrelative, "0.0",
      "Um diesen Wert wird der Gegner nach vorne/hinten versetzt gespawned. Wird bei onPlayerProgress "
      "übergeben.");
  // The choices are the definition-file keys, so mIcon is an index into kEnemyTypeNames and
  // kEnemyTypeIsTurret.
  vars->AddEnum("mIcon", &C::mIcon, enemyTypeList(), "racingtub_lvl1", "Icon Name");
  vars->AddEnum("mFrontBack", &C::mFrontBack, "front/behind", "front",
                "Wird der Gegner vor oder hinter dem Buggy gespawnt");
  vars->AddEnum("mBehaviour", &C::mBehaviour, "default/wave_simple/driveby/jumpout", "default",
                "Wie verhält sich das KI script");
  vars->AddFloat("mScoreFactor", &C::mScoreFactor, "1.0",
                 "Der Scorefaktor, der dem gespawnten Enemy übergeben wird");
  vars->AddFloat("mTorvalenFactor", &C::mTorvalenFactor, "1.0",
                 "Der Torvalenfaktor, der dem gespawnten Enemy übergeben wird");
  vars->AddFloat("mGoldFactor", &C::mGoldFactor, "1.0",
                 "Der Goldfaktor, der dem gespawnten Enemy übergeben wird");
}

VantelTriggerEnemyOnPlayerProgress::VantelTriggerEnemyOnPlayerProgress() {
  // The progress event registration is undone in the destructor, which also passes m_done.
  ProgressTriggerSupport::joinEvents(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelTriggerEnemyOnPlayerProgress::~VantelTriggerEnemyOnPlayerProgress() {
  ProgressTriggerSupport::leaveEvents(this, m_done);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

void VantelTriggerEnemyOnPlayerProgress::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The booleans are written as int32 and read back into int32 temporaries, and the field order
    // must match the read below.
    ar << kArchiveVersion << static_cast<std::int32_t>(mActive) << mIcon << mFrontBack << mBehaviour
       << mFrontBackOffsetScreenrelative << mVisibility << mScoreFactor << mTorvalenFactor << mGoldFactor
       << static_cast<std::int32_t>(mTriggerOnEasy) << static_cast<std::int32_t>(mTriggerOnNormal)
       << static_cast<std::int32_t>(mTriggerOnHard) << mEnemyCount;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelTriggerEnemyOnPlayerProgress",
                                        ""))
    return;
  std::int32_t active = 0, easy = 0, normal = 0, hard = 0;
  ar >> active >> mIcon >> mFrontBack >> mBehaviour >> mFrontBackOffsetScreenrelative >> mVisibility >>
      mScoreFactor >> mTorvalenFactor >> mGoldFactor >> easy >> normal >> hard >> mEnemyCount;
  mActive = active;
  mTriggerOnEasy = easy;
  mTriggerOnNormal = normal;
  mTriggerOnHard = hard;
}

bool VantelTriggerEnemyOnPlayerProgress::enabledOnDifficulty() const {
  // Without a player manager, difficulty 1 (normal) is assumed. A difficulty outside 0 to 2 never
  // disables the trigger. For example, d = 2 with mTriggerOnHard false disables it.
  const int d =
      VantelPlayerManager::sGlobalManager ? VantelPlayerManager::sGlobalManager->getDifficulty() : 1;
  return !((d == 0 && !mTriggerOnEasy) || (d == 1 && !mTriggerOnNormal) || (d == 2 && !mTriggerOnHard));
}

void VantelTriggerEnemyOnPlayerProgress::OnDeserializationCallback() {
  VisBaseEntity_cl::OnDeserializationCallback();
  // The track position is fetched at load and fetched again when sector data finishes loading, so
  // it follows the latest sector list.
  ProgressTriggerSupport::query(this, m_progress, m_lateral, nullptr);
  // An inactive trigger, or one disabled for the difficulty, is finished at load, so tick never
  // fires it.
  if (!mActive || !enabledOnDifficulty())
    finish();
}

void VantelTriggerEnemyOnPlayerProgress::InitFunction() {
  VisBaseEntity_cl::InitFunction();
  // Only the server evaluates triggers, so a client removes the entity as soon as it is
  // initialised.
  if (isClient())
    Remove();
}

void VantelTriggerEnemyOnPlayerProgress::finish() {
  ProgressTriggerSupport::finish(this, m_done);
}

void VantelTriggerEnemyOnPlayerProgress::addFactorsToLevel() {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  // Only active triggers count, and only positive factors are added. Difficulty is not checked
  // here.
  if (mActive && levels) {
    if (mScoreFactor > 0.0f)
      levels->enemyScoreFactorSum += mScoreFactor;
    if (mGoldFactor > 0.0f)
      levels->enemyGoldFactorSum += mGoldFactor;
    if (mTorvalenFactor > 0.0f)
      levels->enemyTorvalenFactorSum += mTorvalenFactor;
  }
  // On clients the factors are added before removal, so the client's level sums still include this
  // trigger.
  if (isClient())
    Remove();
}

void VantelTriggerEnemyOnPlayerProgress::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3)
    tick();
  else if (data->m_pSender == &VantelSectorMapper::OnLoadingSectorDataFinished)
    ProgressTriggerSupport::query(this, m_progress, m_lateral, "VantelTriggerEnemyOnPlayerProgress");
  else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished)
    addFactorsToLevel();
  else if (data->m_pSender == &Vision::Callbacks.OnBeforeSceneExport)
    m_exporting = true;
  else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneExport)
    m_exporting = false;
}

void VantelTriggerEnemyOnPlayerProgress::tick() {
  // m_done makes the trigger one-shot: after finish, every later tick returns here.
  if (m_done)
    return;
  if (isClient() || !mActive) {
    finish();
    return;
  }
  // While editing outside play, the trigger waits without finishing.
  if (ProgressTriggerSupport::editingOutsidePlay() || !VantelPlayerManager::sGlobalManager)
    return;
  const VantelPlayerManager& manager = *VantelPlayerManager::sGlobalManager;
  // When the game starts beyond this point, the trigger is skipped. For example, with a start
  // progress of 0.4 and the trigger at 0.3, it finishes without calling the script.
  if (manager.getStartProgress() > m_progress) {
    finish();
    return;
  }
  // The script is called only once the maximum progress strictly exceeds the trigger's progress.
  // With m_progress 0.3, a maximum of 0.3 waits and 0.31 fires.
  if (!(manager.getMaximumProgress() > m_progress))
    return;
  IVScriptManager* scripts = Vision::GetScriptManager();
  // The letters after the asterisk match the ten arguments in order: f for a float, s for a
  // string, i for an integer.
  if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(this) : nullptr)
    script->CallFunction("OnPlayerProgress", "*ffsisffffi", m_progress, m_lateral,
                         getEnemyTypeIconFromKey(mIcon), mFrontBack, getBehaviourIconFromKey(mBehaviour),
                         mFrontBackOffsetScreenrelative, mScoreFactor, mTorvalenFactor, mGoldFactor,
                         mEnemyCount);
  // The trigger finishes even when there is no script, so it fires at most once.
  finish();
}

void VantelTriggerEnemyOnPlayerProgress::GetDependencies(VResourceSnapshot& snapshot) {
  if (!m_exporting)
    return;
  ProgressTriggerSupport::addScriptDependencies(this, snapshot);
  const char* key = getEnemyTypeIconFromKey(mIcon);
  // Without a valid enemy type key, only the script dependencies are added.
  if (!*key)
    return;
  // A non-empty key means mIcon is in range, so this index stays within the table.
  const bool turret = kEnemyTypeIsTurret[mIcon];
  // The prefab path depends on the family: turrets resolve to "prefabs\\turrets\\<key>.vprefab",
  // other types to the vehicles folder.
  const std::string prefab =
      std::string(turret ? "prefabs\\turrets\\" : "prefabs\\vehicles\\") + key + ".vprefab";
  VantelHelper::addPrefabDependenciesToResources(prefab.c_str(), snapshot);
}
