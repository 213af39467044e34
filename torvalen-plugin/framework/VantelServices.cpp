/*
 * Script-facing game services on the global managers: spawning prefabs, replicated from host to
 * client in a network game; explosions that query a physics phantom, push the bodies it overlaps
 * and then damage their owners; pausing the timer, physics and scripts; cutscene and intro
 * transitions on the global state machine, mirrored to the other machine where needed; damaging or
 * stunning enemies; putting players back on the track; toggling and tuning depth of field; and
 * attaching damage zones. Many functions return without effect when a manager they need is absent.
 */
#include "framework/VantelServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "combat/VantelDamageZone.h"
#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/render/VPostProcessDepthOfField.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VisRendererNode_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "framework/VantelTriggerBox.h"
#include "vehicles/HavokManager.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/BitStream.h"
#include "net/PacketPriority.h"
#include "net/RakPeerInterface.h"
#include "net/RakString.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpCdBodyPairCollector.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpSimpleShapePhantom.h"
#include "physics/kit/hkpSphereShape.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelSectorMapper.h"
#include "replication-plugin/VRakNetManager.h"
#include "vehicles/VantelHavokTrigger.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace Vantel {

namespace {
// Written and read only through setInEditorPlayingAndStillLoading and
// isInEditorPlayingAndStillLoading.
bool g_inEditorPlayingAndStillLoading = false;

VNetType_e netType() {
  return VRakNetManager::GlobalManager().GetNetType();
}

VantelStateMachine* states() {
  return VantelStateMachine::sGlobalManager;
}

// False when no state machine exists, so callers may use states() after a true result.
bool isStateSet(VantelStates::Enum state) {
  return states() && states()->isStateSet(state);
}

bool isLive(const VisBaseEntity_cl* e) {
  return e && !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
}

// Sends a command to the other machine of a network game: the host to the
// client, a client to the host.
void sendToOtherMachine(ServerCommand::Enum serverCommand, ClientCommand::Enum clientCommand) {
  // Without a network manager, or when the net type is neither server nor client, nothing is sent.
  VantelNetworkManager* network = VantelNetworkManager::sGlobalManager;
  if (!network)
    return;
  if (netType() == VNT_Server)
    network->getServerListener().sendCommand(serverCommand, HIGH_PRIORITY);
  else if (netType() == VNT_Client)
    network->getClientListener().sendCommand(clientCommand);
}

// The take-damage caller of a game entity's unit, when it already has one.
VantelTakeDamageInterfaceCaller* takeDamageCallerOf(VisTypedEngineObject_cl* object) {
  // Only game entities carry a compound interface; caller starts null and stays null unless
  // tryGetInterfaceCaller fills it.
  if (!object || !object->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return nullptr;
  VantelTakeDamageInterfaceCaller* caller = nullptr;
  VantelCompoundInterface::tryGetInterfaceCaller(
      static_cast<VantelBaseEntity*>(object)->getCompoundInterface(), caller);
  return caller;
}

// The depth-of-field effect on the renderer's first node, or null.
VPostProcessDepthOfField* depthOfField() {
  VisRendererNode_cl* node = Vision::Renderer.GetRendererNode(0);
  return node ? static_cast<VPostProcessDepthOfField*>(
                    node->Components().GetComponentOfType(VPostProcessDepthOfField::GetClassTypeId()))
              : nullptr;
}

void removeDepthOfField() {
  // A found effect implies a node, because depthOfField returns null without one.
  VisRendererNode_cl* node = Vision::Renderer.GetRendererNode(0);
  if (VPostProcessDepthOfField* dof = depthOfField())
    node->RemoveComponent(dof);
}
} // namespace

// Keeps the bodies a phantom overlaps: the root collidables of each pair
// whose second body is a movable rigid body.
class VantelCdBodyPairCollector : public hkpCdBodyPairCollector {
public:
  struct Pair {
    const hkpCollidable* a;
    const hkpCollidable* b;
  };
  // A pair is kept only when its second body is a rigid body that is not fixed, so static geometry
  // is never pushed or damaged; one body may appear in several pairs.
  void addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) override {
    const hkpRigidBody* body = hkpGetRigidBody(bodyB.getRootCollidable());
    if (!body || body->getMotionType() == hkpMotion::MOTION_FIXED)
      return;
    hits.push_back({bodyA.getRootCollidable(), bodyB.getRootCollidable()});
  }
  // Clearing hits lets the collector be reused for another query.
  void reset() override { hits.clear(); }

  std::vector<Pair> hits;
};

void setInEditorPlayingAndStillLoading(bool loading) {
  g_inEditorPlayingAndStillLoading = loading;
}
bool isInEditorPlayingAndStillLoading() {
  return g_inEditorPlayingAndStillLoading;
}

// Instantiates into the caller's info without any network handling; a failed load or instantiation
// is warned about and returns false.
bool spawnPrefabFile(VPrefabInstanceInfo& info, const char* prefabFile) {
  if (!prefabFile || !*prefabFile)
    return false;
  VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab(prefabFile);
  if (!prefab || !prefab->IsLoaded() || !prefab->Instantiate(info)) {
    Vision::Error.Warning("Konnte das Spawn Prefab nicht laden, Filename: %s ", prefabFile);
    return false;
  }
  return true;
}

VisTypedEngineObject_cl* SpawnPrefab(const hkvVec3& position, const hkvVec3& orientation,
                                     const char* prefabFile, float speed, const hkvVec3& angularVelocity,
                                     bool replicate, bool force) {
  if (!prefabFile || !*prefabFile)
    return nullptr;
  VSmartPtr<VPrefab> prefab = VPrefabManager::GlobalManager().LoadPrefab(prefabFile);
  if (!prefab || !prefab->IsLoaded()) {
    Vision::Error.Warning("Konnte das Spawn Prefab nicht laden");
    return nullptr;
  }
  // On a network client a spawn meant for replication returns null before anything is
  // instantiated, unless force is set.
  if (netType() == VNT_Client && replicate && !force)
    return nullptr;
  VPrefabInstanceInfo info;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = orientation;
  info.m_bOutputInstances = true;
  if (!prefab->Instantiate(info)) {
    Vision::Error.Warning("Konnte das Spawn Prefab nicht laden");
    return nullptr;
  }
  // Spin counts only when some axis exceeds 0.00001 in magnitude.
  const bool spins = std::fabs(angularVelocity.x) > 0.00001f || std::fabs(angularVelocity.y) > 0.00001f ||
                     std::fabs(angularVelocity.z) > 0.00001f;
  if (speed != 0.0f || spins) {
    // Only the first instance with a rigid body gets the velocity; linear velocity points along
    // that object's direction, e.g. speed 5 on a +x facing object gives (5, 0, 0).
    for (VisObject3D_cl* object : info.m_Instances) {
      auto* body = static_cast<vHavokRigidBody*>(
          object->Components().GetComponentOfBaseType(vHavokRigidBody::GetClassTypeId()));
      if (!body)
        continue;
      if (speed != 0.0f)
        body->SetLinearVelocity(object->GetDirection() * speed);
      if (spins)
        body->SetAngularVelocity(angularVelocity);
      break;
    }
  }
  // A successful instantiation with no output instances still returns null.
  if (info.m_Instances.empty())
    return nullptr;
  // Only the host replicates; the first instance is the one sent.
  if (netType() == VNT_Server && replicate) {
    // The name travels cut to 64 characters.
    char name[65] = {};
    // The buffer keeps a terminating zero: a 70-character path travels as its first 64 characters.
    std::strncpy(name, prefabFile, 64);
    replicateSpawnedPrefab(info.m_Instances.front(), name, speed);
  }
  return info.m_Instances.front();
}

void replicateSpawnedPrefab(VisTypedEngineObject_cl* object, const char* prefabFile, float speed) {
  // Nothing happens outside a network game, for objects that are not game entities, or for
  // entities carrying a VantelPlayer component.
  if (!object || netType() == VNT_None || !object->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return;
  auto* entity = static_cast<VantelBaseEntity*>(object);
  if (entity->Components().GetComponentOfType("VantelPlayer"))
    return;
  auto* input = new VantelNetworkInput();
  entity->AddComponent(input);
  // The host drives it alone: its records go at the reduced rate.
  input->configure(VantelNetworkInput::Sending, VantelNetworkInput::Reduced);
  auto* physics = new VantelNetworkPhysics();
  entity->AddComponent(physics);
  physics->configure(VantelNetworkPhysics::Sending, VantelNetworkPhysics::Reduced);
  // Message layout: message id byte, 32-bit command, prefab name, position, orientation, speed,
  // then the view's network id, which exists only once the view is attached.
  RakNet::BitStream stream(128);
  stream.Write(static_cast<unsigned char>(ServerCommandMessage));
  stream.Write(static_cast<std::int32_t>(ServerCommand::SpawnNetworkPrefab));
  RakNet::RakString::Serialize(prefabFile, &stream);
  stream.Write(entity->GetPosition());
  stream.Write(entity->GetOrientation());
  stream.Write(speed);
  auto* view = new VantelNetworkView();
  entity->AddComponent(view);
  stream.Write(view->getNetworkId());
  // The damage of the prefab's parts travels through its view.
  VantelDamageable::tieChildrenToNetworkEntity(entity, false);
  // Sent reliable and ordered on ordering channel 3 to the system at index 0; without a peer the
  // components stay attached but nothing is sent.
  RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
  if (peer)
    peer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 3,
               RakNet::AddressOrGUID(peer->GetSystemAddressFromIndex(0)), false);
}

void spawnExplosion(hkvVec3 position, float radius, float impulse, float damageRadius, float damage,
                    int collisionFilterInfo, bool debugDraw, int source) {
  // Without a physics module or world nothing is pushed or damaged.
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  hkpWorld* world = physics ? physics->GetPhysicsWorld() : nullptr;
  if (!world)
    return;
  // The world stays locked for writing from adding the phantom until it is removed again.
  world->markForWrite();
  // The radius is converted to physics units, while the distances below stay in engine units.
  const float toPhysics = vHavokConversionUtils::GetVision2HavokScale();
  hkpSphereShape sphere(radius * toPhysics);
  // The phantom uses collisionFilterInfo, so the filter decides which bodies the explosion
  // reaches.
  hkpSimpleShapePhantom phantom(&sphere,
                                hkTransform(hkQuaternion(), vHavokConversionUtils::VisPosToHkPos(position)),
                                static_cast<hkUint32>(collisionFilterInfo));
  world->addPhantom(&phantom);
  VantelCdBodyPairCollector collector;
  phantom.getPenetrations(collector);
  // The debug sphere is drawn only when something was hit.
  if (!collector.hits.empty() && debugDraw)
    drawDebugSphere(position, radius);
  // First every body gets its push and the owners in the damage radius are
  // gathered; the damage comes after the query: a kill may remove and
  // create bodies or explode in turn, which must not touch this walk.
  std::vector<const hkpRigidBody*> pushed;
  struct Damaged {
    // The smart pointer keeps the owner alive through the damage pass even if an earlier hit
    // removes it.
    VSmartPtr<VisTypedEngineObject_cl> owner;
    hkvVec3 push;
    hkvVec3 centre;
  };
  std::vector<Damaged> damaged;
  for (const VantelCdBodyPairCollector::Pair& hit : collector.hits) {
    hkpRigidBody* body = hkpGetRigidBody(hit.b);
    // A body found in several pairs is pushed and gathered only once.
    if (!body || std::find(pushed.begin(), pushed.end(), body) != pushed.end())
      continue;
    pushed.push_back(body);
    const hkvVec3 centre = vHavokConversionUtils::HkPosToVisPos(body->getCenterOfMassInWorld());
    const hkvVec3 d = centre - position;
    const float distance = d.getLength();
    // The push points from the explosion to the body's centre of mass with length impulse; e.g. a
    // body 3 units along +x with impulse 10 gets (10, 0, 0), and one exactly at the centre gets
    // none.
    const hkvVec3 push = distance > 0.0f ? d / distance * impulse : hkvVec3();
    body->activate();
    body->applyPointImpulse(vHavokConversionUtils::VisVecToHkVec(push), body->getCenterOfMassInWorld());
    // Reach is measured to the centre of mass: with damageRadius 5, a body whose centre is 6 away
    // is pushed but not damaged.
    if (damageRadius >= distance) {
      vHavokRigidBody* engineBody = vHavokRigidBody::FromHkRigidBody(body);
      if (VisTypedEngineObject_cl* owner = engineBody ? engineBody->GetOwner() : nullptr)
        damaged.push_back({owner, push, centre});
    }
  }
  world->removePhantom(&phantom);
  world->unmarkForWrite();
  // Owners marked for removal are skipped; one body's owner gathered twice through different
  // bodies is damaged twice.
  for (const Damaged& hit : damaged) {
    if (hit.owner->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
      continue;
    if (VantelTakeDamageInterfaceCaller* caller = takeDamageCallerOf(hit.owner))
      caller->callTakeDamage(damage, 5, source);
    // A breakable obstacle in reach breaks as if driven through.
    if (hit.owner->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
      continue;
    if (auto* trigger = hit.owner->Components().GetComponentOfType<VantelHavokTrigger>())
      trigger->breakThrough(hit.push, hit.centre);
  }
}

void drawDebugSphere(hkvVec3 position, float radius) {
  // Draws a blue sphere as lines and solid faces.
  VSimpleRenderState_t state(VIS_TRANSP_MULTIPLICATIVE, 0x181);
  Vision::Renderer.GetDebugRenderInterface()->RenderSphere(position, radius, VColorRef(0, 0, 255, 255), state,
                                                           RENDERSHAPEMODE_LINES_AND_SOLID, 14);
}

// The time difference is zeroed before freezing, so the frame in progress does not advance;
// physics, scripts and the pause event follow.
void pauseGame() {
  if (IVTimer* timer = Vision::GetTimer()) {
    timer->SetTimeDifference(0.0f);
    timer->SetFrozen(true);
    timer->SetTimeScale(0.0f);
    timer->SetPaused(true);
  }
  if (vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance())
    physics->SetPaused(true);
  if (IVScriptManager* scripts = Vision::GetScriptManager())
    scripts->SetPaused(true);
  fireWithoutData(VantelOnPause);
}

// Mirrors pauseGame in reverse, restoring time scale 1 and a nonzero time difference before
// unfreezing.
void unpauseGame() {
  if (IVTimer* timer = Vision::GetTimer()) {
    timer->SetTimeScale(1.0f);
    timer->SetPaused(false);
    timer->SetTimeDifference(0.016f);
    timer->SetFrozen(false);
  }
  if (vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance())
    physics->SetPaused(false);
  if (IVScriptManager* scripts = Vision::GetScriptManager())
    scripts->SetPaused(false);
  fireWithoutData(VantelOnUnPause);
}

void addToNetworkSpawnpoints(VisTypedEngineObject_cl* object) {
  // Stores at the array's next free position; nothing here removes entries.
  gNetworkSpawnpoints[gNetworkSpawnpoints.GetFreePos()] = object;
}

// Entering a cutscene hides the GUI and clears the press-start and loading states.
void enableCutscene() {
  if (!states())
    return;
  states()->setStates({VantelStates::Cutscene, VantelStates::DisableGUI});
  states()->unSetStates({VantelStates::PressStart, VantelStates::Loading});
}

// Returns to the game with Loading set; PressStart is set only outside network multiplayer, and
// all cutscene, shop and waiting states and the shop layer are cleared.
void finishCutscene() {
  if (!states())
    return;
  if (states()->isStateSet(VantelStates::NetworkMultiplayer))
    states()->setStates({VantelStates::InGame, VantelStates::Loading});
  else
    states()->setStates({VantelStates::InGame, VantelStates::PressStart, VantelStates::Loading});
  states()->unSetStates({VantelStates::ShopKeeperLevel, VantelStates::Cutscene, VantelStates::DisableGUI,
                         VantelStates::NetworkSessionReadyForNextLevel, VantelStates::CutsceneBeforeLevel,
                         VantelStates::WaitingForPlayer});
  states()->unSetLayer(VantelStateLayer::ShopKeeperLevelLayer);
}

// The kind of cutscene is read before finishCutscene clears CutsceneBeforeLevel; only a
// before-level cutscene tells the other machine to skip, and every case finishes the cutscene.
void endOfCutscene() {
  if (isStateSet(VantelStates::CutsceneBeforeLevel))
    sendToOtherMachine(ServerCommand::SkipCutscene, ClientCommand::SkipCutscene);
  else if (isStateSet(VantelStates::CutsceneAfterLevel))
    Vision::Error.Warning("CutsceneAfterLevel noch nicht implementiert!");
  else if (isStateSet(VantelStates::CutsceneFromMenu))
    Vision::Error.Warning("CutsceneFromMenu noch nicht implementiert!");
  finishCutscene();
}

void endOfIntro() {
  // Runs only during the intro; a true isStateSet also guarantees states() is not null below.
  if (!isStateSet(VantelStates::IntroCutscene))
    return;
  states()->setStates({VantelStates::InGame});
  states()->unSetStates({VantelStates::DisableGUI, VantelStates::IntroCutscene});
  // Restores a field of view of 60 and drops depth of field before the level starts.
  VantelHelper::setFOV(60.0f);
  removeDepthOfField();
  // Calls LevelInit with "*" on the script of the entity keyed "navmesh_L_START", when both exist.
  if (VisBaseEntity_cl* start = Vision::Game.SearchEntity("navmesh_L_START")) {
    IVScriptManager* scripts = Vision::GetScriptManager();
    if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(start) : nullptr)
      script->CallFunction("LevelInit", "*");
  }
  DynArray_cl<VisBaseEntity_cl*> spawners;
  // Entities keyed "player" spawn their player only when they are player spawners.
  const int spawnerCount = Vision::Game.SearchEntities("player", spawners);
  for (int i = 0; i < spawnerCount; ++i) {
    if (spawners.Get(i) && spawners.Get(i)->IsOfType(VantelPlayerSpawnerEntity::GetClassTypeId()))
      static_cast<VantelPlayerSpawnerEntity*>(spawners.Get(i))->spawnPlayerOnLevelStart();
  }
  if (VisBaseEntity_cl* cutsceneManager = Vision::Game.SearchEntity("cutsceneManager"))
    cutsceneManager->Remove();
  // The other machine is told last, after this machine has left the intro.
  sendToOtherMachine(ServerCommand::QuitIntro, ClientCommand::QuitIntro);
}

void damageActiveEnemies(float amount) {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (!levels)
    return;
  // Every listed enemy that is still live gets the same damage, with no range limit.
  for (int i = 0; i < levels->enemies.GetSize(); ++i) {
    VisBaseEntity_cl* enemy = levels->enemies.Get(i);
    if (!isLive(enemy))
      continue;
    if (VantelTakeDamageInterfaceCaller* caller = takeDamageCallerOf(enemy))
      caller->callTakeDamage(amount, 5, 2);
  }
}

void stunEnemies(hkvVec3 position, int maxCount, float radius, float stunTime, const char* particleFile) {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  // A nonpositive maxCount stuns nobody.
  if (!levels || maxCount <= 0)
    return;
  const DynArray_cl<VisBaseEntity_cl*> found =
      levels->getEnemiesInRange(position.x, position.y, position.z, radius, maxCount);
  VSmartPtr<VisParticleEffectFile_cl> effect;
  // The particle file is loaded once; each stunned enemy gets its own attached instance.
  if (particleFile && *particleFile)
    effect = VisParticleGroupManager_cl::GlobalManager().LoadFromFile(particleFile);
  for (int i = 0; i < found.GetSize(); ++i) {
    VisBaseEntity_cl* enemy = found.Get(i);
    auto* driver = enemy ? enemy->Components().GetComponentOfType<VantelKIInputScriptable>() : nullptr;
    // Enemies without a scriptable driver are neither stunned nor given the effect.
    if (!driver)
      continue;
    driver->pause(stunTime);
    if (!effect)
      continue;
    if (VisParticleEffect_cl* instance =
            effect->CreateParticleEffectInstance(enemy->GetPosition(), enemy->GetOrientation()))
      instance->AttachToParent(enemy);
  }
}

void resetPlayers(hkvVec3 position) {
  if (!VantelSectorMapper::sGlobalManager || !VantelPlayerManager::sGlobalManager)
    return;
  const SectorInterpolationParams params =
      VantelSectorMapper::sGlobalManager->getSectorInterpolationFromWorldPosExact(position.getAsVec2());
  // Off the sectors there is no track progress to put the players back at
  // (the fall's put-back refuses such a place the same way).
  if (params.progress == -1.0f) {
    Vision::Error.Warning("ResetPlayers: the position (%.1f, %.1f, %.1f) is not on the sectors; the players "
                          "are not put back",
                          position.x, position.y, position.z);
    return;
  }
  VantelPlayerManager::sGlobalManager->resetPlayers(params.progress, position.z);
}

void setDOFEnabled(bool enabled) {
  VisRendererNode_cl* node = Vision::Renderer.GetRendererNode(0);
  if (!node)
    return;
  VPostProcessDepthOfField* dof = depthOfField();
  // Adding only when missing and removing only when present keeps at most one effect on the node.
  if (dof && !enabled)
    node->RemoveComponent(dof);
  else if (!dof && enabled)
    new VPostProcessDepthOfField(node, true);
}

void setDOFUseQuarterSize(bool quarterSize) {
  if (VPostProcessDepthOfField* dof = depthOfField())
    dof->SetUseQuarterSize(quarterSize);
}

void setDOFFocusPoint(float value) {
  if (VPostProcessDepthOfField* dof = depthOfField())
    dof->SetParams(value, dof->GetFocusDepth(), dof->GetBlurRadius());
}

void setDOFFocusDepth(float value) {
  if (VPostProcessDepthOfField* dof = depthOfField())
    dof->SetParams(dof->GetFocusPoint(), value, dof->GetBlurRadius());
}

void setDOFBlurRadius(float value) {
  if (VPostProcessDepthOfField* dof = depthOfField())
    dof->SetParams(dof->GetFocusPoint(), dof->GetFocusDepth(), value);
}

} // namespace Vantel

namespace {
bool addDamageZone(VisTypedEngineObject_cl* object, int shape, float radius, const hkvVec3& size, bool debug,
                   const char* collisionLayer, const char* caller) {
  // Only game entities take a damage zone; anything else is warned about and refused.
  if (!object || !object->IsOfType(VantelBaseEntity::GetClassTypeId())) {
    Vision::Error.Warning("%s: the object is no VantelBaseEntity", caller);
    return false;
  }
  // An existing trigger box is reused unchanged, so the shape, size and layer arguments apply only
  // to a new box.
  if (!object->Components().GetComponentOfType<VantelTriggerBox>()) {
    auto* box = new VantelTriggerBox();
    box->mShape = shape;
    box->mRadius = radius;
    box->mShapeSizeX = size.x;
    box->mShapeSizeY = size.y;
    box->mShapeSizeZ = size.z;
    box->mDebug = debug ? TRUE : FALSE;
    // A null layer name is looked up as "".
    box->mHavokCollisionLayer = HavokManager::getCollisionGroupFromName(collisionLayer ? collisionLayer : "");
    // The box builds its phantom from its named layer, as a placed box does:
    // the one the script named ("All" for a name that is none of them).
    box->mCollisionLayer = box->mHavokCollisionLayer - CollisionLayer::GroupOffset;
    box->mHavokCollisionGroup = 0;
    box->mHavokSubSystemId = 0;
    box->mHavokSubSystemDontCollideWith = 0;
    box->mDebugColor = VColorRef(0, 0, 255, 255);
    // keep holds a reference across the attach, so a box that fails to attach is released when it
    // goes out of scope.
    VSmartPtr<VantelTriggerBox> keep = box;
    if (object->AddComponent(box) != 1) {
      Vision::Error.Warning("%s: the trigger box could not be attached", caller);
      return false;
    }
  }
  // A new damage zone is attached on every call, even when the entity already has one, while the
  // trigger box is shared.
  auto* zone = new VantelDamageZone();
  VSmartPtr<VantelDamageZone> keep = zone;
  if (object->AddComponent(zone) != 1) {
    Vision::Error.Warning("%s: the damage zone could not be attached", caller);
    return false;
  }
  return true;
}
} // namespace

namespace Vantel {

bool createSphereDamageZone(VisTypedEngineObject_cl* entity, float radius, bool debug, const char* collisionLayer) {
  // A sphere zone passes the radius with a unit size.
  return addDamageZone(entity, VantelTriggerBox::Sphere, radius, hkvVec3(1.0f, 1.0f, 1.0f), debug, collisionLayer,
                       "CreateSphereDamageZone");
}

bool createBoxDamageZone(VisTypedEngineObject_cl* entity, float sizeX, float sizeY, float sizeZ, bool debug,
                         const char* collisionLayer) {
  // A box zone passes the three sizes with radius 1.
  return addDamageZone(entity, VantelTriggerBox::Box, 1.0f, hkvVec3(sizeX, sizeY, sizeZ), debug, collisionLayer,
                       "CreateBoxDamageZone");
}

} // namespace Vantel
