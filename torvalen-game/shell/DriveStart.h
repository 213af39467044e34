#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/math/hkvVec3.h"
#include "players/PlayerLevelState.h"
#include "shell/DriveDeath.h"
#include "shell/DriveEnemyReport.h"
#include "shell/DriveMoverReport.h"
#include "shell/DriveTally.h"
#include "shell/DriveWreck.h"

class VantelBaseEntity;
class VantelLevelCompleteCallbackDataObject;

// The developer start "--drive SCENE": loads the scene, puts player 1's
// buggy (spawned by the player manager with its equipped modules, so its
// guns fire) at the start of its track (or at the object "start", or the
// origin) under player 1's input, sets the states of
// a single-player game and lets the camera manager's follow camera frame the
// buggy (a chase camera of its own stands in without a camera manager). A
// level with a player spawner spawns player 1's buggy itself; when the
// level's script sets the state LevelComplete at its finish, the level counts
// as complete as the level-complete screen would report it (as does the
// script that ends the story with the outro). It stands in for the level
// manager and the level-complete screen until the game asks for a scene of
// its own (a menu: back to the shop, a restart, the main menu, the next
// level; the story's end: the outro): then it hands the flow back to the
// game's level manager.
//
// With the AI driver (--ai-driver) the game's own VantelKIInputScriptable
// drives player 1's buggy in place of the human input, again after every
// respawn, with the orders startAt(0.5, 0), driveTo(0.5, 1.0, 1 s, fire) and
// disableDeathByScreen: along the middle of the road, a screen ahead of the
// players, firing.
class DriveStart : public IVisCallbackHandler_cl {
public:
  static constexpr const char* BuggyPrefab = "prefabs/buggy/buggy.vprefab";

  // The AI driver's ramp from its start to its drive-to order (seconds).
  static constexpr float AiDriverRampTime = 1.0f;

  // `difficulty` 0 to 2 sets the game's difficulty before the scene loads;
  // -1 leaves it.
  explicit DriveStart(std::string scene, bool aiDriver = false, int difficulty = -1);
  // Logs where the buggy ended (see report).
  ~DriveStart() override;
  DriveStart(const DriveStart&) = delete;
  DriveStart& operator=(const DriveStart&) = delete;

  // Inventory items player 1 has equipped for the drive (--equip), each in
  // the slot of its shop category; set before start.
  void setEquipment(std::vector<unsigned> items) { m_equipment = std::move(items); }
  // The run ends with the level (--until-complete): the drive completes the
  // level itself (the level-complete event, its bookkeeping and the game's
  // answer) instead of the results screen, which the run does not wait for.
  void setEndsWithTheLevel(bool ends) { m_endsWithTheLevel = ends; }
  // Loads the scene and spawns the buggy; false with the reason in `error`
  // (also for an equipment id the inventory does not know).
  bool start(std::string& error);
  // Puts the AI driver with the orders above on the buggy in place of its
  // human input; false (and nothing changed) when the buggy is missing, being
  // removed or already has the AI driver.
  static bool putAiDriverOn(VantelBaseEntity* buggy);
  VantelBaseEntity* getBuggy() const { return m_buggy; }
  // The level's script set LevelComplete (or ended the story) and the drive
  // counted and logged it (at the end of the frame after the story's end).
  bool isLevelComplete() const { return m_levelEndLogged; }
  // A run that ends with the level is over: the level is complete, or
  // player 1 died for good (no put-back comes, the death menu follows) and
  // the drive logged "drive: player 1 is dead for good, the run ends at game
  // time T s".
  bool isRunOver() const { return m_levelEndLogged || m_deadForGood; }
  // Logs the buggy's place on the track, its speed and how upright it is:
  // "drive: track progress P (M m of T m), lateral L, S km/h, upright U",
  // then player 1's "drive: player 1 gold G, score S, coins C, health H,
  // torvalen T, alive" (or "dead", with the health at the death and then
  // how player 1 died, DriveDeath)
  // and "drive: N damageable units, H hurt, D destroyed" for the others
  // (every unit seen during the drive, also those a death removed), and the
  // tally up to the level's completion (DriveTally).
  void report() const;

  // The chase camera, every frame (Vantel::VantelCallback5); a level
  // completed by the script that ends the story
  // (Vantel::VantelLevelCompleteCallback).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

  // Brings back the game's level manager; the argument is the scene that
  // stands in for every level (empty: the levels of the game).
  using HandOver = std::function<void(const char* overrideLevel)>;
  void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }
  bool hasHandedOver() const { return m_handedOver; }

private:
  void findStart(hkvVec3& position, float& yaw) const;
  bool equip(std::string& error) const;
  // The buggy prefab alone, for a game without player manager.
  bool spawnBareBuggy(const hkvVec3& position, const hkvVec3& orientation, std::string& error);
  void followBuggy(float dt);
  // "drive: sound listener at X Y Z, camera at X Y Z": where the sound's 3D
  // listener is against the view.
  void reportListener() const;
  // Completes the level once the state LevelComplete is set; logs
  // "drive: level complete after N checkpoints, score S, gold G, game time T s"
  // then, also for a level the story's end completed.
  void checkLevelEnd();
  // In a run that ends with the level: notes player 1's death for good.
  void checkDeath();
  // The story's end completes the level without LevelComplete: logs "drive:
  // the story ends, the outro follows".
  void noteOutro(const VantelLevelCompleteCallbackDataObject& complete);
  // The game asks for a scene (a menu set Loading, the states leave the
  // level, as the story's end does): the game's level manager takes over;
  // true when it did. A run that ends with the level hands nothing over.
  bool handOverWhenTheGameLoads();
  // Puts the AI driver on player 1's buggy when it has none.
  void installAiDriver();
  // Notes what each damageable unit other than the buggy has been through.
  void watchUnits() const;
  // Logs player 1's secondary weapon gauge (the cooldown shown on the HUD):
  // "drive: secondary weapon used at T s, gauge G, health H" (the health
  // just before) when it rises above 0, "drive: secondary gauge G at T s,
  // health H" every second while it is,
  // "drive: secondary weapon ready at T s, health H" when it is back at 0.
  // What the use did to the nearest enemy within 40 m: "drive: nearest enemy
  // KEY at D m, moving away at V m/s" at the use and the same with " 1 s
  // later" a second on (a push drives it away, a pull draws it in).
  void watchSecondary(float dt);
  void reportNearestEnemy(const char* when);

  struct UnitSeen {
    bool hurt = false;
    bool dead = false;
  };

  std::string m_scene;
  DriveEnemyReport m_enemies;
  DriveMoverReport m_movers;
  DriveTally m_tally;
  DriveDeath m_death;
  DriveWreck m_wreck;
  VantelBaseEntity* m_buggy = nullptr;
  hkvVec3 m_cameraPosition;
  bool m_cameraPlaced = false;
  bool m_levelCompleted = false;
  bool m_levelEndLogged = false;
  bool m_endsWithTheLevel = false;
  bool m_deadForGood = false;
  // Player 1's level state as the level ended: the game starts the next
  // level's states (coins, health, torvalen) at the completion.
  PlayerLevelState m_levelEnd;
  // The player manager holds player 1's buggy (from the level's spawner or
  // spawned here), which a fall replaces: it is looked up every frame.
  bool m_fromSpawner = false;
  HandOver m_handOver;
  bool m_handedOver = false;
  bool m_aiDriver = false;
  int m_difficulty = -1;
  std::vector<unsigned> m_equipment;
  int m_aiDriverInstalls = 0;
  float m_time = 0.0f;
  float m_secondaryGauge = 0.0f;
  float m_health = 1.0f;
  float m_nextGaugeReport = 0.0f;
  VSmartPtr<VisBaseEntity_cl> m_watchedEnemy;
  float m_enemyCheckAt = -1.0f;
  // By the units' unique ids: a unit removed at its death stays counted.
  mutable std::map<std::uint64_t, UnitSeen> m_units;
};
