/*
 * A level entity that marks where a player's buggy first appears. When level loading finishes, it
 * runs the level-start spawn if isGameRunning holds. In a network game it also registers itself
 * with the player manager as that player's network spawn point. A local game spawns the buggy from
 * the prefab, applies any editor-only equipment overrides first and tells the spawner's script
 * through OnSpawn. A network game only records the spawner's place on the track here. DebugRender
 * draws the entity's debug box.
 */
#include "players/VantelPlayerSpawnerEntity.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/IVRenderInterface.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelApp.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelSectorMapper.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelPlayerSpawnerEntity, VisBaseEntity_cl, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelPlayerSpawnerEntity)

namespace {
// The save layout after the base entity is this version byte, then the multiplayer flag as a
// 32-bit integer, then mPlayer.
constexpr std::uint8_t kArchiveVersion = 6;
constexpr const char* kEditorIdHint =
    " (leider nur über die inventorynumber -> VORHER DEN INVENTORY TABLE CHECKEN!)";

// Returns false while no state machine exists, so every state check fails until one is created.
bool stateSet(VantelStates::Enum state) {
  return VantelStateMachine::sGlobalManager && VantelStateMachine::sGlobalManager->isStateSet(state);
}
} // namespace

void VantelPlayerSpawnerEntity::VantelPlayerSpawnerEntity_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelPlayerSpawnerEntity;
  static const VString buggy =
      VString("NUR IM EDITOR! Welcher Buggy soll beim spawnen benutzt werden?") + kEditorIdHint;
  static const VString primary =
      VString("NUR IM EDITOR! Was soll der Buggy für eine Primärwaffe haben?") + kEditorIdHint;
  static const VString secondary =
      VString("NUR IM EDITOR! Was soll der Buggy für eine Sekundärwaffe haben?") + kEditorIdHint;
  static const VString front =
      VString("NUR IM EDITOR! Was soll der Buggy für eine Frontramme haben?") + kEditorIdHint;
  static const VString side =
      VString("NUR IM EDITOR! Was soll der Buggy für eine Seitenramme haben?") + kEditorIdHint;
  vars->AddBool("mMultiplayerSpawnpoint", &C::mMultiplayerSpawnpoint, "FALSE",
                "Ist dies ein Multiplayer Spawnpoint?");
  vars->AddEnum("mPlayer", &C::mPlayer, "Player1,Player2", "Player1",
                "Welcher Player wird an diesem Punkt gespawned?");
  // -1 keeps the matching equipment of the player's global state; see
  // spawnPlayerWithConfiguration.
  vars->AddInt("mEditorBuggyID", &C::mEditorBuggyID, "-1", buggy);
  vars->AddInt("mEditorPrimaryWeaponID", &C::mEditorPrimaryWeaponID, "-1", primary);
  vars->AddInt("mEditorSecondaryWeaponID", &C::mEditorSecondaryWeaponID, "-1", secondary);
  vars->AddInt("mEditorFrontRamID", &C::mEditorFrontRamID, "-1", front);
  vars->AddInt("mEditorSideRamID", &C::mEditorSideRamID, "-1", side);
}

// Stays registered for the whole lifetime so that every level load reaches OnHandleCallback; the
// destructor deregisters.
VantelPlayerSpawnerEntity::VantelPlayerSpawnerEntity() {
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelPlayerSpawnerEntity::~VantelPlayerSpawnerEntity() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

void VantelPlayerSpawnerEntity::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << static_cast<std::int32_t>(mMultiplayerSpawnpoint) << mPlayer;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelPlayerSpawnerEntity", ""))
    return;
  std::int32_t multiplayer = 0, player = 0;
  ar >> multiplayer >> player;
  if (ar.hasError())
    return;
  // Only Player1 and Player2 are accepted; any other stored number, such as 3, is read as Player1
  // with a warning.
  if (player != PlayerNumber::Player1 && player != PlayerNumber::Player2) {
    // A spawner for a player that does not exist would spawn nothing useful.
    Vision::Error.Warning("VantelPlayerSpawnerEntity: ungueltige Spielernummer %d, Player1 wird benutzt",
                          player);
    player = PlayerNumber::Player1;
  }
  // The members change only after both values were read without error.
  mMultiplayerSpawnpoint = multiplayer;
  mPlayer = player;
}

void VantelPlayerSpawnerEntity::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelLevelLoadingFinished)
    return;
  if (isGameRunning())
    spawnPlayerOnLevelStart();
  // The host spawns both buggies at the network spawn points. A client
  // keeps them too, the same spawners as the host's (both load the same
  // scene), so that the script of the spawner a level-start buggy came from
  // hears of it on both machines.
  if (VRakNetManager::GlobalManager().GetNetType() != VNT_None && VantelPlayerManager::sGlobalManager) {
    VantelPlayerManager& manager = *VantelPlayerManager::sGlobalManager;
    const auto player = static_cast<PlayerNumber::Enum>(mPlayer);
    // Registers only when a different object is held, so a repeated load does not set the same
    // spawner again.
    if (manager.getNetworkSpawnPoint(player) != this)
      manager.setNetworkSpawnPoint(player, this);
  }
}

void VantelPlayerSpawnerEntity::spawnPlayerOnLevelStart() {
  if (!stateSet(VantelStates::InGame) || !VantelPlayerManager::sGlobalManager)
    return;
  // A network game spawns no buggy here. The player manager gets the spawner's position, its
  // rotation's column 1 as the direction, and the track progress and lateral from the sector
  // mapper. Without a mapper, default-constructed interpolation values are passed.
  if (VRakNetManager::GlobalManager().GetNetType() != VNT_None) {
    const hkvVec3 position = GetPosition();
    SectorInterpolationParams where;
    if (VantelSectorMapper::sGlobalManager)
      where = VantelSectorMapper::sGlobalManager->getSectorInterpolationFromWorldPosExact(
          hkvVec2(position.x, position.y));
    VantelPlayerManager::sGlobalManager->setPlayerTrackPosition(static_cast<PlayerNumber::Enum>(mPlayer),
                                                                position, GetRotationMatrix().getColumn(1),
                                                                where.progress, where.lateral);
    return;
  }
  const bool multiplayer = mMultiplayerSpawnpoint != FALSE;
  // A player who has a buggy keeps it: the level-start spawn runs both when
  // the level has loaded and at the end of its intro.
  if (VantelPlayerManager::sGlobalManager->getPlayerEntity(static_cast<PlayerNumber::Enum>(mPlayer)))
    return;
  // Spawns only when the spawner's kind matches the mode: a single-player spawner in SinglePlayer,
  // or a multiplayer spawner in Multiplayer. A single-player spawner in Multiplayer does nothing.
  if ((stateSet(VantelStates::SinglePlayer) && !multiplayer) ||
      (stateSet(VantelStates::Multiplayer) && multiplayer))
    spawnPlayerWithConfiguration();
}

VantelBaseEntity* VantelPlayerSpawnerEntity::spawnPlayerWithConfiguration() {
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!manager)
    return nullptr;
  const auto player = static_cast<PlayerNumber::Enum>(mPlayer);
  // In the editor, every ID other than -1 overwrites that field of the player's global state
  // before the spawn. For example, mEditorBuggyID 7 sets buggyId to 7, while -1 keeps the stored
  // value; the changed state stays in the manager.
  if (Vision::Editor.IsInEditor()) {
    PlayerGlobalState state = manager->getPlayerGlobalState(player);
    auto apply = [](std::int32_t id, std::uint32_t& field) {
      if (id != -1)
        field = static_cast<std::uint32_t>(id);
    };
    apply(mEditorBuggyID, state.buggyId);
    apply(mEditorPrimaryWeaponID, state.primaryWeaponId);
    apply(mEditorSecondaryWeaponID, state.secondaryWeaponId);
    apply(mEditorFrontRamID, state.frontRamId);
    apply(mEditorSideRamID, state.sideRamId);
    manager->setPlayerGlobalState(player, state);
  }
  // The buggy is made from the prefab, with flag false because this is neither a respawn nor a
  // drop-in.
  VantelBaseEntity* buggy = manager->spawnPlayerBuggy(GetPosition(), GetOrientation(), player, true, false);
  if (!buggy) {
    // Without the player's buggy the level can be neither played nor
    // finished (the warnings before say what was wrong with the prefab).
    Vision::Error.FatalError("The level cannot start: player %d's buggy could not be made from %s.",
                             int(player) + 1, VantelPlayerManager::BUGGY_PREFAB);
  }
  raiseOnSpawn(buggy);
  return buggy;
}

void VantelPlayerSpawnerEntity::raiseOnSpawn(VantelBaseEntity* buggy) {
  // Only a spawner with a script instance gets the call, with the buggy as its argument.
  IVScriptManager* scripts = Vision::GetScriptManager();
  if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(this) : nullptr)
    script->CallFunction("OnSpawn", "*o", static_cast<VisTypedEngineObject_cl*>(buggy));
}

void VantelPlayerSpawnerEntity::DebugRender(IVRenderInterface* renderer, VColorRef color, bool) const {
  // A box whose min.x lies above its max.x counts as unset, and nothing is drawn.
  if (!renderer || m_debugMin.x > m_debugMax.x)
    return;
  hkvVec3 corners[8];
  // Bits 0, 1 and 2 of i choose max over min for x, y and z, so i = 5 gives (max x, min y, max z);
  // each corner is then rotated and moved into world space.
  for (int i = 0; i < 8; ++i) {
    const hkvVec3 local((i & 1) ? m_debugMax.x : m_debugMin.x, (i & 2) ? m_debugMax.y : m_debugMin.y,
                        (i & 4) ? m_debugMax.z : m_debugMin.z);
    corners[i] = GetRotationMatrix() * local + GetPosition();
  }
  const VSimpleRenderState_t state(VIS_TRANSP_NONE, 0);
  // Each edge runs from a corner without a bit to the corner with it, so each of the 12 edges is
  // drawn once (8 corners times 3 bits, halved).
  for (int a = 0; a < 8; ++a) {
    for (int bit : {1, 2, 4}) {
      if (!(a & bit))
        renderer->DrawLine(corners[a], corners[a | bit], color, state);
    }
  }
}
