#pragma once
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"
#include "shell/DriveEnemyReport.h"

class VantelBaseEntity;

// The developer start "--drive SCENE": loads the scene, puts player 1's
// buggy (spawned by the player manager with its equipped modules, so its
// guns fire) at the start of its track (or at the object "start", or the
// origin) under player 1's input, sets the states of
// a single-player game and lets the camera manager's follow camera frame the
// buggy (a chase camera of its own stands in without a camera manager). A
// level with a player spawner spawns player 1's buggy itself; when the
// level's script sets the state LevelComplete at its finish, the level counts
// as complete as the level-complete screen would report it. It stands in for the level manager
// and the level-complete screen.
class DriveStart : public IVisCallbackHandler_cl {
public:
  static constexpr const char* BuggyPrefab = "prefabs/buggy/buggy.vprefab";

  explicit DriveStart(std::string scene);
  // Logs where the buggy ended (see report).
  ~DriveStart() override;
  DriveStart(const DriveStart&) = delete;
  DriveStart& operator=(const DriveStart&) = delete;

  // Loads the scene and spawns the buggy; false with the reason in `error`.
  bool start(std::string& error);
  VantelBaseEntity* getBuggy() const { return m_buggy; }
  // Logs the buggy's place on the track, its speed and how upright it is:
  // "drive: track progress P (M m of T m), lateral L, S km/h, upright U",
  // then player 1's "drive: player 1 gold G, score S, coins C, health H"
  // and "drive: N damageable units, H hurt, D destroyed" for the others.
  void report() const;

  // The chase camera, every frame (Vantel::VantelCallback5).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void findStart(hkvVec3& position, float& yaw) const;
  // The buggy prefab alone, for a game without player manager.
  bool spawnBareBuggy(const hkvVec3& position, const hkvVec3& orientation, std::string& error);
  void followBuggy(float dt);
  // Completes the level once the state LevelComplete is set; logs
  // "drive: level complete after N checkpoints, score S, gold G".
  void checkLevelEnd();

  std::string m_scene;
  DriveEnemyReport m_enemies;
  VantelBaseEntity* m_buggy = nullptr;
  hkvVec3 m_cameraPosition;
  bool m_cameraPlaced = false;
  bool m_levelCompleted = false;
  bool m_fromSpawner = false; // the level's player spawner brings the buggy
};
