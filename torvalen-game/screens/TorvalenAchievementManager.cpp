/*
 * Watches game events to unlock Steam achievements and keeps two running counters, enemies
 * defeated and falls, mirrored in Steam stats. The constructor registers the stats-received
 * callback and every engine callback listed by events(), then asks Steam for the current stats;
 * onStatsReceived then loads the counters and unlocked flags. OnHandleCallback routes each event
 * by its sender to a handler that tests its condition and calls unlock. unlock sets and stores the
 * Steam achievement, logs the localized title and marks the flag, so later calls for it do
 * nothing. A timed callback trims the recent-kill list that the multi-kill achievements count, and
 * write and skipRecord handle a saved record of the flags and counters.
 */
#include "screens/TorvalenAchievementManager.h"

#include <cstring>

#include "combat/VantelCollectable.h"
#include "combat/VantelEnemy.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "online/SteamApi.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerDataObject.h"
#include "players/VantelPlayerManager.h"
#include "screens/TorvalenPlayerProfileManager.h"

TorvalenAchievementManager* gAchievementManager = nullptr;

namespace {

// Indexed by the achievement enum: unlock and onStatsReceived look up names by index, so the order
// must follow the enum's values.
const char* const kApiNames[TorvalenAchievementManager::AchievementCount] = {
    "FinishedEasy",   "FinishedNormal", "FinishedHard",      "MantisDefeated", "TrainDefeated", "CountDefeated",
    "FinishedCoop",   "WithoutPrimary", "ZeroTorvalen",      "AllCoins",       "KingOfAir",     "AllEnemies",
    "FriendHelper",   "NoDeath",        "Beginner",          "HighestBuggy",   "FallingFromBridge",
    "LikeABoss",      "ManyEnemies",    "MultiKill",         "UltraKill",      "MonsterKill"};

constexpr const char* kEnemiesStat = "defeated_enemies";
constexpr const char* kFallsStat = "falling_death";
constexpr int kSortingKey = 9999;

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

VantelLevelInfoManager* levelInfo() {
  return VantelLevelInfoManager::sGlobalManager;
}

bool isStateSet(VantelStates::Enum state) {
  return VantelStateMachine::GlobalManager().isStateSet(state);
}

// How many players take part: the second only in a two-player game.
int presentPlayers() {
  return isStateSet(VantelStates::Multiplayer) ? 2 : 1;
}

// An unknown level id gives false, as does a found level without isLevelType2.
bool isBossLevel(int levelId) {
  const VantelLevelDescription* level = findLevel(levelId);
  return level && level->isLevelType2;
}

// Without a timer every time reads as 0, so kill expiry times are then counted from 0.
double now() {
  IVTimer* timer = Vision::GetTimer();
  return timer ? timer->GetTime() : 0.0;
}

// Which player a player component drives (NoPlayer when neither).
PlayerNumber::Enum playerOf(const VantelPlayer* player) {
  if (!player || !players())
    return PlayerNumber::NoPlayer;
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2})
    if (players()->getPlayerComponent(p) == player)
      return p;
  return PlayerNumber::NoPlayer;
}

} // namespace

// One null-terminated list serves the constructor and the destructor, so registering and
// deregistering stay paired; an event added here also needs a branch in OnHandleCallback.
VisCallback_cl* const* TorvalenAchievementManager::events() {
  static VisCallback_cl* const list[] = {&Vantel::VantelLevelCompleteCallback,
                                         &VantelEnemy::OnEnemyDied,
                                         &Vantel::VantelCallback5,
                                         &VantelCollectable::OnScoreCoinCollected,
                                         &VantelPlayer::OnPlayerDeathByZ,
                                         &VantelPlayer::OnTorvalenShared,
                                         &VantelPlayer::OnPlayerDied,
                                         &VantelPlayerManager::OnPlayerBoughtEquipment,
                                         nullptr};
  return list;
}

TorvalenAchievementManager::TorvalenAchievementManager()
    : m_statsReceived(this, &TorvalenAchievementManager::onStatsReceived) {
  // Registered before RequestCurrentStats below, so the answer to that request finds its handler.
  SteamAPI_RegisterCallback(&m_statsReceived, UserStatsReceived_t::kCallbackId);
  for (VisCallback_cl* const* event = events(); *event; ++event)
    (*event)->RegisterCallback(this);
  ISteamUserStats* stats = SteamUserStats();
  // The log shows 1 only when Steam user stats exist and the request was accepted.
  const bool sent = stats && stats->RequestCurrentStats();
  Vision::Error.SystemMessage("Steam RequestCurrentStats: %i", sent ? 1 : 0);
}

TorvalenAchievementManager::~TorvalenAchievementManager() {
  for (VisCallback_cl* const* event = events(); *event; ++event)
    (*event)->DeregisterCallback(this);
  SteamAPI_UnregisterCallback(&m_statsReceived);
}

// Indices outside 0..AchievementCount-1 give null.
const char* TorvalenAchievementManager::apiName(int index) {
  return index >= 0 && index < AchievementCount ? kApiNames[index] : nullptr;
}

VantelLocalizedStrings::Enum TorvalenAchievementManager::titleId(int index) {
  // Index 3 gives 374+6=380 and index 16 gives 407; the description id is always the title id plus
  // one.
  const int id = index < 16 ? 374 + 2 * index : 407 + 2 * (index - 16);
  return VantelLocalizedStrings::Enum(id);
}

VantelLocalizedStrings::Enum TorvalenAchievementManager::descriptionId(int index) {
  return VantelLocalizedStrings::Enum(int(titleId(index)) + 1);
}

int TorvalenAchievementManager::GetCallbackSortingKey(VisCallback_cl*) {
  return kSortingKey;
}

bool TorvalenAchievementManager::isUnlocked(int index) const {
  return index >= 0 && index < AchievementCount && m_unlocked[index] != 0;
}

void TorvalenAchievementManager::storeStats() {
  if (ISteamUserStats* stats = SteamUserStats())
    stats->StoreStats();
}

void TorvalenAchievementManager::unlock(int index) {
  // The early return makes repeated events cheap and keeps each achievement from being logged
  // twice while its flag stays set.
  if (index < 0 || index >= AchievementCount || m_unlocked[index])
    return;
  if (ISteamUserStats* stats = SteamUserStats()) {
    stats->SetAchievement(kApiNames[index]);
    stats->StoreStats();
  }
  // Without the localization manager the log shows empty title and description.
  const char* title = "";
  const char* description = "";
  if (VantelStringLocalizationManager::sGlobalManager) {
    VantelStringLocalizationManager& texts = VantelStringLocalizationManager::GlobalManager();
    title = texts.getLocalizedString(titleId(index)).getLine(0);
    description = texts.getLocalizedString(descriptionId(index)).getLine(0);
  }
  Vision::Error.SystemMessage("ACHIEVEMENT GET! %s: %s", title, description);
  // The flag is set even when Steam is absent, so the achievement is not tried again this session.
  m_unlocked[index] = 1;
}

void TorvalenAchievementManager::onStatsReceived(UserStatsReceived_t* answer) {
  // A failed answer leaves the counters and flags as they were; so does any single stat or
  // achievement that Steam fails to report.
  if (!answer || answer->result != k_EResultOK)
    return;
  ISteamUserStats* stats = SteamUserStats();
  if (!stats)
    return;
  std::int32_t value = 0;
  if (stats->GetStat(kEnemiesStat, &value))
    m_enemiesDefeated = value;
  value = 0;
  if (stats->GetStat(kFallsStat, &value))
    m_falls = value;
  for (int i = 0; i < AchievementCount; ++i) {
    bool achieved = false;
    if (stats->GetAchievement(kApiNames[i], &achieved))
      m_unlocked[i] = achieved ? 1 : 0;
  }
}

void TorvalenAchievementManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  VisCallback_cl* sender = data->m_pSender;
  // Each sender is compared by address; data from any other sender is ignored.
  if (sender == &Vantel::VantelCallback5)
    dropExpiredKills();
  else if (sender == &Vantel::VantelLevelCompleteCallback)
    onLevelComplete(data);
  else if (sender == &VantelEnemy::OnEnemyDied)
    onEnemyDied(data);
  else if (sender == &VantelCollectable::OnScoreCoinCollected)
    onScoreCoin();
  else if (sender == &VantelPlayer::OnPlayerDeathByZ)
    onFall();
  else if (sender == &VantelPlayer::OnTorvalenShared)
    onTorvalenShared(data);
  else if (sender == &VantelPlayer::OnPlayerDied)
    onPlayerDied(data);
  else if (sender == &VantelPlayerManager::OnPlayerBoughtEquipment)
    onEquipmentBought();
}

void TorvalenAchievementManager::onLevelComplete(IVisCallbackDataObject_cl* data) {
  // The cast relies on this sender always passing a VantelLevelCompleteCallbackDataObject.
  auto* done = static_cast<VantelLevelCompleteCallbackDataObject*>(data);
  VantelLevelInfoManager* info = levelInfo();
  VantelPlayerManager* manager = players();
  if (!info || !manager)
    return;
  // A completion the outro trigger or a debug start made up (no level time)
  // was not played: it earns nothing.
  if (done->isOutro || done->time <= 0.0f)
    return;
  const int levelId = done->levelId;
  if (levelId == info->getStartingLevelID())
    return;
  const VantelLevelDescription* level = findLevel(levelId);

  if (manager->getGameMode() == GameMode::Storymode && levelId == info->getLastLevelID()) {
    // The checks nest: difficulty 2 unlocks all three, 1 unlocks easy and normal, 0 only easy;
    // values outside 0..2 unlock none.
    const int difficulty = int(manager->getDifficulty());
    if (difficulty >= 0 && difficulty <= 2)
      unlock(FinishedEasy);
    if (difficulty >= 1 && difficulty <= 2)
      unlock(FinishedNormal);
    if (difficulty == 2)
      unlock(FinishedHard);
    if (isStateSet(VantelStates::Multiplayer))
      unlock(FinishedCoop);
    if (gProfileManager && gProfileManager->currentProfile.playerDied == 0)
      unlock(NoDeath);
  }

  // Acts 1, 2 and 3 each have their own achievement; other act ids earn nothing.
  if (level && level->isLevelType2) {
    if (level->actId == 1)
      unlock(MantisDefeated);
    else if (level->actId == 2)
      unlock(TrainDefeated);
    else if (level->actId == 3)
      unlock(CountDefeated);
  }

  // Player 2's global state is checked only in a multiplayer game.
  for (int p = 0; p < presentPlayers(); ++p) {
    const PlayerGlobalState& state = manager->getPlayerGlobalState(PlayerNumber::Enum(p));
    if (state.primaryWeaponId == VantelInventoryManager::INVALID_INVENTORYID)
      unlock(WithoutPrimary);
    if (state.endedLastLevelWithoutTorvalen)
      unlock(ZeroTorvalen);
  }

  // Every level of the chain with a gold trophy in the global profile.
  if (!gProfileManager || gProfileManager->globalProfile.levelId == 0)
    return;
  const TorvalenPlayerProfile& global = gProfileManager->globalProfile;
  // Walks followingLevelId from the starting level; the first level whose score is missing or
  // below trophy 4 ends the method, so only a full walk to id 0 unlocks. For a chain A to B to 0
  // with both at 4, id reaches 0.
  int id = info->getStartingLevelID();
  // The chain is finite in a sound database; the bound guards a looping one.
  for (std::size_t steps = 0; id != 0 && steps <= info->levels.size(); ++steps) {
    const TorvalenLevelScore* score = global.findScore(id);
    // A level with no score counts with a default-constructed score's trophy.
    if ((score ? score->trophy : TorvalenLevelScore().trophy) < 4)
      return;
    const VantelLevelDescription* next = findLevel(id);
    id = next ? next->followingLevelId : 0;
  }
  // If the step bound ran out first, id is still nonzero and nothing unlocks.
  if (id == 0)
    unlock(LikeABoss);
}

void TorvalenAchievementManager::onEnemyDied(IVisCallbackDataObject_cl* data) {
  // An enemy that dies after the level's results were taken was not
  // defeated in the level.
  if (VantelPlayerManager* manager = players(); manager && manager->areLevelFiguresFrozen())
    return;
  ++m_enemiesDefeated;
  // Incremented first, so the 1001st defeat is the first to unlock.
  if (m_enemiesDefeated > 1000)
    unlock(ManyEnemies);
  ISteamUserStats* stats = SteamUserStats();
  if (stats)
    stats->SetStat(kEnemiesStat, m_enemiesDefeated);
  // The stat is set on each defeat but stored only at multiples of 100, such as 200 or 300.
  if (m_enemiesDefeated % 100 == 0)
    storeStats();

  // Each entry is the time this kill leaves the window, so the list's size counts the kills still
  // within KillWindow, this one included; a fourth kill inside the window gives 4 and unlocks
  // MultiKill.
  m_recentKills.push_back(now() + KillWindow);
  const std::size_t burst = m_recentKills.size();
  if (burst >= 4)
    unlock(MultiKill);
  if (burst >= 6)
    unlock(UltraKill);
  if (burst >= 8)
    unlock(MonsterKill);

  // The cast relies on OnEnemyDied always passing a VantelBaseEntityDataObject.
  auto* died = static_cast<VantelBaseEntityDataObject*>(data);
  VisBaseEntity_cl* entity = died->mEntity;
  if (entity && std::strcmp(entity->GetEntityKey(), "blimp") == 0)
    unlock(KingOfAir);

  VantelLevelInfoManager* info = levelInfo();
  VantelPlayerManager* manager = players();
  // Both players' kills are added up and compared with the level's enemy count; levels with
  // isLevelType2 and levels with no counted enemies are skipped.
  if (!info || !manager || isBossLevel(manager->getCurrentLevelID()) || info->enemyCount <= 0)
    return;
  const int kills = manager->getPlayerLevelState(PlayerNumber::Player1).kills +
                    manager->getPlayerLevelState(PlayerNumber::Player2).kills;
  if (kills >= info->enemyCount)
    unlock(AllEnemies);
}

void TorvalenAchievementManager::dropExpiredKills() {
  const double time = now();
  std::size_t expired = 0;
  // Stops at the first entry not yet expired, so it relies on entries being in the ascending order
  // they were pushed in, and erases only that leading run.
  while (expired < m_recentKills.size() && time > m_recentKills[expired])
    ++expired;
  m_recentKills.erase(m_recentKills.begin(), m_recentKills.begin() + std::ptrdiff_t(expired));
}

void TorvalenAchievementManager::onScoreCoin() {
  VantelLevelInfoManager* info = levelInfo();
  VantelPlayerManager* manager = players();
  // Same test as AllEnemies, with both players' coins against the level's coin count.
  if (!info || !manager || isBossLevel(manager->getCurrentLevelID()) || info->coinCount <= 0)
    return;
  const int coins = manager->getPlayerLevelState(PlayerNumber::Player1).coins +
                    manager->getPlayerLevelState(PlayerNumber::Player2).coins;
  if (coins >= info->coinCount)
    unlock(AllCoins);
}

void TorvalenAchievementManager::onFall() {
  // A fall after the level's results were taken (the buggy drove on past
  // the finish) was not one of the level's.
  if (VantelPlayerManager* manager = players(); manager && manager->areLevelFiguresFrozen())
    return;
  ++m_falls;
  // The 11th fall is the first to unlock; unlike defeats, stats are stored after every fall.
  if (m_falls > 10)
    unlock(FallingFromBridge);
  if (ISteamUserStats* stats = SteamUserStats())
    stats->SetStat(kFallsStat, m_falls);
  storeStats();
}

void TorvalenAchievementManager::onTorvalenShared(IVisCallbackDataObject_cl* data) {
  auto* shared = static_cast<VantelPlayerDataObject*>(data);
  VantelPlayerManager* manager = players();
  const PlayerNumber::Enum giver = playerOf(shared->mPlayer);
  if (!manager || giver == PlayerNumber::NoPlayer)
    return;
  // The receiver is always the other player. With x at 0.2 and mValue 3, 0.2+3/60 reaches 0.25 and
  // unlocks; a receiver already at 0.25 or more earns nothing.
  const PlayerNumber::Enum receiver = giver == PlayerNumber::Player1 ? PlayerNumber::Player2 : PlayerNumber::Player1;
  const float x = manager->getPlayerLevelState(receiver).torvalenFraction;
  if (x < 0.25f && x + shared->mValue / 60.0f >= 0.25f)
    unlock(FriendHelper);
}

void TorvalenAchievementManager::onPlayerDied(IVisCallbackDataObject_cl* data) {
  VantelPlayerManager* manager = players();
  // A death after the level's results were taken was not one of the level's.
  if (!manager || manager->areLevelFiguresFrozen())
    return;
  // This test uses the current profile's level id, not the player manager's current level.
  if (gProfileManager && isBossLevel(gProfileManager->currentProfile.levelId))
    return;
  const PlayerNumber::Enum dying = playerOf(static_cast<VantelPlayerDataObject*>(data)->mPlayer);
  // Only a death with at most one checkpoint reached unlocks; a death whose player component
  // matches neither player is ignored.
  if (dying == PlayerNumber::NoPlayer || manager->getPlayerLevelState(dying).checkpoints > 1)
    return;
  unlock(Beginner);
}

void TorvalenAchievementManager::onEquipmentBought() {
  VantelPlayerManager* manager = players();
  if (!manager)
    return;
  // Either player owning buggy HighestBuggyId unlocks it.
  for (PlayerNumber::Enum p : {PlayerNumber::Player1, PlayerNumber::Player2})
    if (manager->getPlayerGlobalState(p).buggyId == HighestBuggyId)
      unlock(HighestBuggy);
}

void TorvalenAchievementManager::write(VArchive& ar) const {
  // Record layout: one zero byte, then AchievementCount int32 flags, then the two counters as
  // int32.
  ar << std::uint8_t(0);
  for (int flag : m_unlocked)
    ar << std::int32_t(flag);
  ar << std::int32_t(m_enemiesDefeated) << std::int32_t(m_falls);
}

// Reads a record in write's layout (the byte and AchievementCount+2 int32 values), discards it and
// reports whether the archive stayed free of errors.
bool TorvalenAchievementManager::skipRecord(VArchive& ar) {
  std::uint8_t version = 0;
  ar >> version;
  for (int i = 0; i < AchievementCount + 2; ++i) {
    std::int32_t ignored = 0;
    ar >> ignored;
  }
  return !ar.hasError();
}
