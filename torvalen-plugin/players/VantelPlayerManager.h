#pragma once
#include <cstdint>
#include <iterator>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec3.h"
#include "framework/VantelAutoResetKeyNode.h"
#include "players/AutoResetKey.h"
#include "players/BuggyModule.h"
#include "players/Difficulty.h"
#include "players/GameMode.h"
#include "players/PlayerGlobalState.h"
#include "players/PlayerLevelState.h"
#include "players/PlayerNumber.h"
#include "vehicles/VantelCatchUpSource.h"

class VArchive;
class VantelBaseEntity;
class VantelPlayer;
class VisTypedEngineObject_cl;
struct VantelInventoryObject;

// The game's single owner of player data: both players' level and global
// records with the previous copies the shop reverts to, the two player
// buggies, the fall bookkeeping that puts fallen players back on the track,
// the shop transactions and the spawning of player buggies. Player numbers
// are 0 and 1; the add operations also take PlayerNumber::Both.
class VantelPlayerManager : public IVisCallbackHandler_cl {
public:
  VantelPlayerManager();
  ~VantelPlayerManager() override;
  VantelPlayerManager(const VantelPlayerManager&) = delete;
  VantelPlayerManager& operator=(const VantelPlayerManager&) = delete;

  static VantelPlayerManager& GlobalManager() { return *sGlobalManager; }
  static VantelPlayerManager* sGlobalManager;
  static bool wasGlobalManagerCreated() { return sGlobalManager != nullptr; }

  // Gold at hand never grows beyond this.
  static constexpr float MAX_GOLD = 99999.0f;
  // The prefab every player buggy is made from.
  static constexpr const char* BUGGY_PREFAB = "prefabs/buggy/buggy.vprefab";
  // Factor the shop passes to the sell and downgrade operations.
  static const float SHOPITEM_SELL_PRICE_FACTOR;
  // Fired after every successful purchase (no data object).
  static VisCallback_cl OnPlayerBoughtEquipment;

  // Level completion is handled before listeners with the default key.
  int GetCallbackSortingKey(VisCallback_cl* callback) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // --- Records -------------------------------------------------------------
  const PlayerLevelState& getPlayerLevelState(PlayerNumber::Enum player) const;
  const PlayerGlobalState& getPlayerGlobalState(PlayerNumber::Enum player) const;
  const PlayerGlobalState& getPlayerPreviousGlobalState(PlayerNumber::Enum player) const;
  void setPlayerLevelState(PlayerNumber::Enum player, PlayerLevelState state);
  void setPlayerGlobalState(PlayerNumber::Enum player, PlayerGlobalState state);
  void setPlayerPreviousGlobalState(PlayerNumber::Enum player, PlayerGlobalState state);
  void setPlayerHealth(PlayerNumber::Enum player, float fraction);
  void setPlayerTorvalen(PlayerNumber::Enum player, float fraction);
  void setPlayerDead(PlayerNumber::Enum player, bool dead);

  void setDifficulty(Difficulty::Enum difficulty) { difficulty_ = difficulty; }
  Difficulty::Enum getDifficulty() const { return difficulty_; }
  // 1 sets the global state Storymode, 2 Freeplay; any other value clears
  // the game-mode layer. Then stores the mode.
  void setGameMode(GameMode::Enum mode);
  GameMode::Enum getGameMode() const { return gameMode_; }
  void setCurrentLevelID(int id) { currentLevelId_ = id; }
  int getCurrentLevelID() const { return currentLevelId_; }

  // --- Score and resources (player 0, 1 or 4) -------------------------------
  void addToScore(PlayerNumber::Enum player, float value);
  // Gold is capped at MAX_GOLD; the collected total is not.
  void addToGold(PlayerNumber::Enum player, float value);
  void addToCoins(PlayerNumber::Enum player, int value);
  void addToTotalKills(PlayerNumber::Enum player, int value);
  // Heals the buggy through its take-damage caller.
  void addToHealth(PlayerNumber::Enum player, float value);
  // Changes the torvalen of the buggy's VantelPlayer.
  void addToTorvalen(PlayerNumber::Enum player, float value);

  // --- Level bookkeeping ------------------------------------------------------
  // The level's results were taken (the level-complete screen shows them):
  // until the level states are reset, the kills, coins and score of the
  // level no longer change. The buggies roll on for a moment after the
  // finish; what they hit or pick up then counts for nothing.
  void freezeLevelFigures() { levelFiguresFrozen_ = true; }
  bool areLevelFiguresFrozen() const { return levelFiguresFrozen_; }
  void resetLevelstates();
  void levelComplete();
  void resetGlobalState();
  // Save block of both players: byte 0, then player 1 and player 2 current,
  // player 1 and player 2 previous. Reading changes nothing unless all four
  // records are sound.
  void serializePlayerState(VArchive& ar);
  void setPlayerTrackPosition(PlayerNumber::Enum player, const hkvVec3& position, const hkvVec3& direction,
                              float progress, float lateral);
  void addAutoResetKey(float position, float deathHeight, float respawnHeight, float fallPenalty);
  // Prints player 1's level results with their star ratings.
  void printScores();

  // --- Players and buggies ----------------------------------------------------
  bool initPlayer(PlayerNumber::Enum player, VantelBaseEntity* entity);
  void deInitPlayer(PlayerNumber::Enum player, VantelBaseEntity* entity);
  // The buggy of player 0 or 1 (null when absent or for other numbers).
  VantelBaseEntity* getPlayerEntity(PlayerNumber::Enum player) const;
  // The VantelPlayer on that buggy, or null.
  VantelPlayer* getPlayerComponent(PlayerNumber::Enum player) const;
  PlayerNumber::Enum getNearestPlayerInRange(const hkvVec3& position, float range) const;
  hkvVec3 getNearestPlayerPosition(const hkvVec3& position) const;
  void enableTorvalenDecrease();
  void disableTorvalenDecrease();
  // Development cheats, for both existing buggies.
  void toggleCheatTorvalen();
  void toggleCheatInvincible();
  void toggleCheatBoost();

  // Spawning and respawning. Orientations are Euler angles in degrees.
  // `flag` is true for respawns and the drop-in; the host passes it on to
  // the client with the spawn command.
  VantelBaseEntity* spawnPlayerBuggy(const hkvVec3& position, const hkvVec3& orientation,
                                     PlayerNumber::Enum player, bool fromPrefab, bool flag);
  // Spawns the module of the player's equipment at the buggy and attaches
  // it to the buggy; returns the module's first object, or null.
  VantelBaseEntity* spawnBuggyModule(VantelBaseEntity* buggy, PlayerNumber::Enum player,
                                     BuggyModule::Enum module);
  void configureNetworkBuggy(VantelBaseEntity* buggy, PlayerNumber::Enum player, const hkvVec3& position,
                             const hkvVec3& orientation, bool flag);
  void spawnNetworkBuggies();
  void preloadPlayerBuggyResources();
  void scheduleTemporaryDeathReset(const hkvVec3& position, PlayerNumber::Enum player);
  // The same from a fall below the death height: the respawn on the track
  // at `progress`, `height`.
  void scheduleTrackReset(float progress, float height, PlayerNumber::Enum player);
  void resetPlayer(const hkvVec3& position, const hkvVec3& orientation, PlayerNumber::Enum player);
  void resetPlayers(float progress, float height);
  // How far along the track a respawn over a hole in the road (a jump's
  // gap) looks for the road, in metres; how far below the respawn height
  // the road may lie (a buggy is dropped onto the road from a little above
  // it, a pit's floor lies deeper), and how level it must be there (the
  // up component of the surface's normal).
  static constexpr int RespawnGroundSearchMetres = 60;
  static constexpr float RespawnRoadReach = 8.0f;
  static constexpr float RespawnRoadNormalZ = 0.8f;
  // Metres of road the buggy needs behind and ahead of where it comes down
  // (it is 2.8 m long; half off a ledge it tips over).
  static constexpr int RespawnRoadBehind = 2;
  static constexpr int RespawnRoadAhead = 3;
  // ... in one piece: from metre to metre the road rises or falls by no more
  // than this (not across a kicker's lip and the road below it).
  static constexpr float RespawnRoadStep = 0.5f;
  // A buggy set down at rest drives off where the road ahead of it, from a
  // buggy's length to RespawnClimbAhead metres on, lies no higher than
  // RespawnMaxClimb per metre of the way: from rest its engine pulls it up
  // about 0.3 m per metre with the throttle fully open, 0.24 with four
  // fifths of it. Set down on a kicker's ramp (up to 0.36 m per metre at its
  // lip) it rolls back and stands below the lip.
  static constexpr int RespawnClimbAhead = 12;
  static constexpr float RespawnMaxClimb = 0.2f;
  // Nor is it set down short of a jump's gap: from rest a buggy crawls over
  // the lip and drops in unless it has gathered the speed that carries it
  // over the gap. The speeds a buggy reaches from rest on level road with
  // four fifths of the throttle open (measured, km/h), every
  // RespawnRunUpStep metres of the way; over the table's last metre a lip
  // lies far enough ahead whatever its gap. On the way up the kicker it
  // loses speed to its climb, and in the air it falls at RespawnFall m/s²
  // (the world's gravity of 40 and the chassis's extra 5).
  static constexpr float RespawnRunUpStep = 5.0f;
  static constexpr float RespawnRunUpKmh[] = {0.0f,  37.5f, 54.0f, 65.5f, 73.0f,  79.5f, 85.0f,
                                              90.0f, 93.0f, 96.0f, 99.0f, 102.0f, 104.5f};
  static constexpr int RespawnRunUpMetres =
      static_cast<int>(RespawnRunUpStep) * (static_cast<int>(std::size(RespawnRunUpKmh)) - 1);
  static constexpr float RespawnFall = 45.0f;
  // A hole in the road longer than this is no jump's gap.
  static constexpr int RespawnGapMetres = 20;
  // The run-up a buggy at rest needs to clear a gap `gap` metres long whose
  // lip lies `drop` metres above the road after it and rises `slope` metres
  // per metre at its edge, `climb` metres above the buggy: the way on level
  // road in which it gathers the speed that carries it from the lip to the
  // far side, and the climb's worth of speed more. Infinite when no run-up
  // of the table's length is enough.
  static float gapRunUp(float gap, float drop, float slope, float climb);
  // The track progress a respawn at `progress` (lateral `lateral`, dropped
  // from `height`) lands on: the same when there is road under the whole
  // buggy there (level geometry no deeper than RespawnRoadReach below that
  // height, above the death height, and level enough to stand on, every
  // metre from RespawnRoadBehind behind to RespawnRoadAhead ahead, in one
  // piece) from which it drives off and, before a jump's gap, has the
  // run-up to clear it, else the first such place ahead, metre by metre.
  // Unchanged when none is found within RespawnGroundSearchMetres, or
  // without a sector map or a physics world.
  float groundedResetProgress(float progress, float lateral, float height) const;
  // Where a put-back on the track at `progress`, dropped from `height`,
  // sets the buggies down: the grounded progress, player 1's and player 2's
  // places (player 2's only counts in a game of two) and the orientation
  // both face, along the track.
  struct PutBackPlace {
    float progress = 0.0f;
    hkvVec3 places[2];
    hkvVec3 orientation;
  };
  PutBackPlace putBackPlace(float progress, float height) const;

  // --- Shop (player 0 or 1) ----------------------------------------------------
  bool buyInventoryItem(PlayerNumber::Enum player, unsigned int id);
  bool buyInventoryItem(PlayerNumber::Enum player, const VantelInventoryObject& item);
  bool canBuyInventoryItem(PlayerNumber::Enum player, unsigned int id) const;
  bool canBuyInventoryItem(PlayerNumber::Enum player, const VantelInventoryObject& item) const;
  bool doesPlayerOwnItem(PlayerNumber::Enum player, unsigned int id) const;
  bool doesPlayerOwnItem(PlayerNumber::Enum player, const VantelInventoryObject& item) const;
  bool hasPlayerEquippedItem(PlayerNumber::Enum player, unsigned int id) const;
  bool hasPlayerEquippedItem(PlayerNumber::Enum player, const VantelInventoryObject& item) const;
  bool sellPlayerItem(PlayerNumber::Enum player, unsigned int id, float factor);
  bool sellPlayerItem(PlayerNumber::Enum player, const VantelInventoryObject& item, float factor);
  void downgradePlayerItem(PlayerNumber::Enum player, unsigned int from, unsigned int to, float factor);
  void downgradePlayerItem(PlayerNumber::Enum player, const VantelInventoryObject& from,
                           const VantelInventoryObject& to, float factor);
  bool upGradePlayerItem(PlayerNumber::Enum player, unsigned int from, unsigned int to);
  bool upGradePlayerItem(PlayerNumber::Enum player, const VantelInventoryObject& from,
                         const VantelInventoryObject& to);
  void equipItem(PlayerNumber::Enum player, unsigned int id);
  void equipItem(PlayerNumber::Enum player, const VantelInventoryObject& item);
  bool hasPreviousGlobalState(PlayerNumber::Enum player) const;
  bool revertToPreviousGlobalState(PlayerNumber::Enum player);
  void giveBalancingBuggyToPlayer2();
  // Local drop-in of player 2 (after the global state DropIn was raised).
  void joinSecondPlayer();
  // Whether a second player may be asked to join now: only into a running
  // single-player level, with player 1's buggy on the road, its pad
  // connected (the keyboard goes to player 2) and no one joined yet.
  bool canAskForDropIn() const;

  // --- Fall bookkeeping (read by tests and the debug display) ---------------
  float getDeathHeight() const { return deathHeight_; }
  // The heights below which a buggy is reset and at which it reappears
  // (the level scripts' SetAutoResetParameters).
  void setAutoResetHeights(float deathHeight, float respawnHeight) {
    deathHeight_ = deathHeight;
    respawnHeight_ = respawnHeight;
  }
  float getRespawnHeight() const { return respawnHeight_; }
  float getFallPenalty() const { return fallPenalty_; }
  float getStartProgress() const { return startProgress_; }
  void setStartProgress(float progress) { startProgress_ = progress; }
  float getMaximumProgress() const { return maximumProgress_; }
  float getCurrentProgress() const { return currentProgress_; }
  // Written by the progress position component.
  void setProgress(float current, float maximum) {
    currentProgress_ = current;
    maximumProgress_ = maximum;
  }
  void setMaximumProgress(float progress) { maximumProgress_ = progress; }
  int getPendingResetPlayer() const { return pendingResetPlayer_; }
  float getPendingResetProgress() const { return pendingResetProgress_; }
  float getPendingResetHeight() const { return pendingResetHeight_; }
  float getResetCountdown() const { return resetCountdown_; }
  const std::vector<AutoResetKey>& getAutoResetKeys() const { return autoResetKeys_; }
  const VantelAutoResetKeyNodes& getSceneKeyNodes() const { return sceneKeyNodes_; }
  bool hasSecondPlayerJoined() const { return secondPlayerJoined_; }
  // Spawn points of a networked level (the player spawner registers them).
  void setNetworkSpawnPoint(PlayerNumber::Enum player, VisTypedEngineObject_cl* spawnPoint);
  VisTypedEngineObject_cl* getNetworkSpawnPoint(PlayerNumber::Enum player) const;

  // The game tick (Vantel::VantelCallback3) with the frame's time step.
  void tick(float dt);

private:
  static bool isPlayerIndex(int player) { return player == 0 || player == 1; }
  // Runs f(index) for player 0 or 1, or for both with PlayerNumber::Both.
  template <class F> void forPlayers(PlayerNumber::Enum player, F f) {
    if (player == PlayerNumber::Both) {
      f(0);
      f(1);
    } else if (isPlayerIndex(player)) {
      f(player);
    }
  }
  void onLevelLoadingFinished();
  void onBeforeLevelUnload();
  void onLevelCompleteCallback(IVisCallbackDataObject_cl* data);
  // The death height, respawn height and fall penalty of the last
  // auto-reset key the players' progress passed.
  void applyAutoResetKeys();
  // Puts the fallen players back when their countdown ran out; a player
  // whose buggy cannot be spawned waits for another second.
  void startPendingRespawn();
  // Whether a player's buggy drives on the road, so that a fallen partner
  // can be put back beside it: alive, above the death height, on its
  // wheels, on the track and heading along it (less than 45 degrees off).
  bool standsOnTheRoad(int player) const;
  // Puts the players of the mask (bit 0 player 1, bit 1 player 2) back on
  // the track at `progress`, dropped from `height`; returns the mask of
  // those whose buggy could not be spawned.
  unsigned putBackOnTrack(float progress, float height, unsigned players);
  void checkFallenPlayers();
  // Takes a player's buggy away ahead of a respawn: its VantelPlayer first,
  // a networked one tells the client.
  void removePlayerBuggy(int player);
  // A respawned buggy keeps the health and torvalen of the level state and
  // drains torvalen again.
  void restoreRespawnedBuggy(VantelBaseEntity* buggy, int player, bool enableDrain);

  PlayerLevelState levelStates_[2];
  VantelBaseEntity* playerEntities_[2] = {nullptr, nullptr};
  PlayerGlobalState globalStates_[2];
  PlayerGlobalState previousGlobalStates_[2];
  int pendingResetPlayer_ = PlayerNumber::NoPlayer;
  Difficulty::Enum difficulty_ = Difficulty::Normal;
  GameMode::Enum gameMode_ = GameMode::Storymode;
  int currentLevelId_ = 0;
  float maximumProgress_ = 0.0f;
  float currentProgress_ = 0.0f;
  float startProgress_ = -999.0f;
  float resetCountdown_ = 0.0f;
  float pendingResetProgress_ = -1.0f;
  float pendingResetHeight_ = 0.0f;
  float deathHeight_ = -25.0f;
  float respawnHeight_ = 3.0f;
  float fallPenalty_ = 100.0f;
  std::vector<AutoResetKey> autoResetKeys_;
  bool secondPlayerJoined_ = false;
  bool levelFiguresFrozen_ = false;
  VSmartPtr<VisTypedEngineObject_cl> networkSpawnPoints_[2];
  // What the vehicles' two-player catch-up reads of the players; installed
  // while the manager exists.
  VantelPlayersCatchUpSource catchUpSource_;
  // The auto-reset nodes of the loaded scene, which hand their keys to this
  // manager.
  VantelAutoResetKeyNodes sceneKeyNodes_;
};
