#pragma once
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"

class VantelBaseEntity;

// The developer start "--drive SCENE": loads the scene, puts a buggy of
// "prefabs/buggy/buggy.vprefab" at the start of its track (or at the
// object "start", or the origin) under player 1's input, sets the states of
// a single-player game and lets the camera manager's follow camera frame
// the buggy (a chase camera of its own stands in without a camera manager).
// It stands in for the level manager and the player spawner until the game
// has them.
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
  // "drive: track progress P (M m of T m), lateral L, S km/h, upright U".
  void report() const;

  // The chase camera, every frame (Vantel::VantelCallback5).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void findStart(hkvVec3& position, float& yaw) const;
  void followBuggy(float dt);

  std::string m_scene;
  VantelBaseEntity* m_buggy = nullptr;
  hkvVec3 m_cameraPosition;
  bool m_cameraPlaced = false;
};
