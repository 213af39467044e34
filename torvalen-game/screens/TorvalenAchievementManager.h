#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelLocalizedStrings.h"
#include "online/SteamCallback.h"
#include "online/SteamEvents.h"

class VArchive;
class VisCallback_cl;

// Unlocks the game's 22 online achievements and keeps the two online
// statistics ("defeated_enemies", "falling_death"), driven by the game's
// events: completed levels, enemy deaths, score coins, falls, shared
// torvalen, player deaths and purchases. The online account is the store of
// record: at start the manager asks for the user's statistics and takes the
// unlocked achievements and both counters from the answer; until it comes
// every flag is clear. Created and deleted by the game manager; reached
// through gAchievementManager.
class TorvalenAchievementManager : public IVisCallbackHandler_cl {
public:
  enum Achievement {
    FinishedEasy = 0,
    FinishedNormal,
    FinishedHard,
    MantisDefeated,
    TrainDefeated,
    CountDefeated,
    FinishedCoop,
    WithoutPrimary,
    ZeroTorvalen,
    AllCoins,
    KingOfAir,
    AllEnemies,
    FriendHelper,
    NoDeath,
    Beginner,
    HighestBuggy,
    FallingFromBridge,
    LikeABoss,
    ManyEnemies,
    MultiKill,
    UltraKill,
    MonsterKill,
    AchievementCount
  };
  // Kills that count as one burst lie within this many seconds.
  static constexpr float KillWindow = 0.5f;
  // The buggy whose purchase unlocks HighestBuggy.
  static constexpr std::uint32_t HighestBuggyId = 8;

  TorvalenAchievementManager();
  ~TorvalenAchievementManager() override;
  TorvalenAchievementManager(const TorvalenAchievementManager&) = delete;
  TorvalenAchievementManager& operator=(const TorvalenAchievementManager&) = delete;

  // The online name of an achievement (null outside 0..21).
  static const char* apiName(int index);
  static VantelLocalizedStrings::Enum titleId(int index);
  static VantelLocalizedStrings::Enum descriptionId(int index);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

  // Sets the flag and tells the online services, once.
  void unlock(int index);
  bool isUnlocked(int index) const;
  int getEnemiesDefeated() const { return m_enemiesDefeated; }
  int getFalls() const { return m_falls; }
  int getRecentKillCount() const { return int(m_recentKills.size()); }

  // The record in global.sav: byte 0, the 22 flags, enemies defeated,
  // falls. Reading reads it whole and keeps nothing (the online values
  // win); false when it ends early.
  void write(VArchive& ar) const;
  static bool skipRecord(VArchive& ar);

private:
  void onStatsReceived(UserStatsReceived_t* answer);
  void onLevelComplete(IVisCallbackDataObject_cl* data);
  void onEnemyDied(IVisCallbackDataObject_cl* data);
  void onScoreCoin();
  void onFall();
  void onTorvalenShared(IVisCallbackDataObject_cl* data);
  void onPlayerDied(IVisCallbackDataObject_cl* data);
  void onEquipmentBought();
  void dropExpiredKills();
  void storeStats();
  static VisCallback_cl* const* events();

  SteamCallback<TorvalenAchievementManager, UserStatsReceived_t> m_statsReceived;
  int m_enemiesDefeated = 0;
  int m_falls = 0;
  // Expiry times (engine timer seconds) of the kills of the current burst.
  std::vector<double> m_recentKills;
  int m_unlocked[AchievementCount] = {};
};

// The one achievement manager while the game manager lives.
extern TorvalenAchievementManager* gAchievementManager;
