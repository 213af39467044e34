#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "engine/world/VisBaseEntity_cl.h"

class IVRenderInterface;
class VantelBaseEntity;
class VisVariableList_cl;

// Where a player's buggy starts. When the level has finished loading the
// spawner spawns its player's buggy (single player, or a local two-player
// game from the multiplayer spawn points) or, in a networked game, records
// the start with the player manager and becomes the player's network spawn
// point: the host spawns both buggies there, and on both machines the
// spawner's script hears of its player's level-start buggy ("OnSpawn"), as
// in a game at one machine.
class VantelPlayerSpawnerEntity : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelPlayerSpawnerEntity)
public:
  VantelPlayerSpawnerEntity();
  ~VantelPlayerSpawnerEntity() override;

  static void VantelPlayerSpawnerEntity_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Spawns the buggy of mPlayer here (in the editor with the editor's
  // equipment ids) and tells the spawner's script ("OnSpawn"). Returns the
  // buggy, or null.
  VantelBaseEntity* spawnPlayerWithConfiguration();
  // Raises "OnSpawn" (format "*o") on the spawner's script with the buggy
  // spawned here at the start of the level (null when that failed).
  void raiseOnSpawn(VantelBaseEntity* buggy);
  // The level-start spawn; acts only while the global state InGame is set.
  void spawnPlayerOnLevelStart();
  int GetNetworkPlayer() const { return mPlayer; }
  // Draws the debug box (nothing while it is empty).
  void DebugRender(IVRenderInterface* renderer, VColorRef color, bool) const;

  BOOL mMultiplayerSpawnpoint = FALSE;
  std::int32_t mPlayer = 0;
  std::int32_t mEditorBuggyID = -1;
  std::int32_t mEditorPrimaryWeaponID = -1;
  std::int32_t mEditorSecondaryWeaponID = -1;
  std::int32_t mEditorFrontRamID = -1;
  std::int32_t mEditorSideRamID = -1;

private:
  hkvVec3 m_debugMin{3.4e38f, 3.4e38f, 3.4e38f};
  hkvVec3 m_debugMax{-3.4e38f, -3.4e38f, -3.4e38f};
};
