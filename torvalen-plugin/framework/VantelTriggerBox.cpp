/*
 * Watches a Havok phantom shape placed on the owning object and turns the game entities
 * overlapping it into enter, stay and leave events. Each event goes to the owner's script function
 * of that name and to the matching callback. onStart registers for the per-tick callback and for
 * entity destruction, builds the phantom and, on long tracks, computes a progress window outside
 * which the box stops watching. Each tick compares the current penetrations with m_inside, whose
 * slots keep their positions and hold null for departed or destroyed entities. Multiplayer
 * behaviours can hold back the enter event.
 */
#include "framework/VantelTriggerBox.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/IVRenderInterface.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VVariableAttributeInfo.h"
#include "engine/world/VisVariableList_cl.h"
#include "engine/world/VisVariable_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpBoxShape.h"
#include "physics/kit/hkpCachingShapePhantom.h"
#include "physics/kit/hkpCdBody.h"
#include "physics/kit/hkpCdBodyPairCollector.h"
#include "physics/kit/hkpCollidable.h"
#include "physics/kit/hkpConvexVerticesShape.h"
#include "physics/kit/hkpSphereShape.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/HavokManager.h"

VTYPE_IMPLEMENT(VantelTriggerBox, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelTriggerBox)

namespace {
// Written first when saving and checked by readVersion when loading; any change to the field order
// below needs a new value.
constexpr std::uint8_t kArchiveVersion = 5;
// Track units around the box (beyond its largest half size) within which it
// watches; only tracks longer than kWindowMinLength use windows.
constexpr float kWindowMargin = 35.0f;
constexpr int kWindowMinLength = 500;
// Names of the mCollisionLayer enum in index order; the sixteenth, "Custom", is index 15, matching
// kCustomLayer.
constexpr const char* kLayerNames =
    "All/PlayerVehicle/EnemyVehicle/PlayerShot/EnemyShot/StaticDestructable/DynamicDestructable/Debris/"
    "TriggerBox/"
    "PlayerOnly/EnemyOnly/PlayerAndEnemy/EnemyParts/PlayerShield/PlayerRam/Custom";
constexpr int kCustomLayer = 15;

hkpWorld* physicsWorld() {
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  return physics ? physics->GetPhysicsWorld() : nullptr;
}

hkTransform transformOf(const VisObject3D_cl* owner) {
  return hkTransform(vHavokConversionUtils::VisMatToHkQuat(owner->GetRotationMatrix()),
                     vHavokConversionUtils::VisPosToHkPos(owner->GetPosition()));
}

// The game entities whose bodies penetrate the phantom, each once.
class EntityCollector : public hkpCdBodyPairCollector {
public:
  // Only bodyB, the body touching the phantom, matters. Bodies whose owner is not a
  // VantelBaseEntity are ignored, and the linear search keeps one entry per entity even when it
  // has several colliding parts.
  void addCdBodyPair(const hkpCdBody&, const hkpCdBody& bodyB) override {
    const hkpRigidBody* body = hkpGetRigidBody(bodyB.getRootCollidable());
    vHavokRigidBody* engineBody = body ? vHavokRigidBody::FromHkRigidBody(body) : nullptr;
    VisTypedEngineObject_cl* owner = engineBody ? engineBody->GetOwner() : nullptr;
    if (!owner || !owner->IsOfType(VantelBaseEntity::GetClassTypeId()))
      return;
    auto* entity = static_cast<VisBaseEntity_cl*>(owner);
    if (std::find(entities.begin(), entities.end(), entity) == entities.end())
      entities.push_back(entity);
  }
  std::vector<VisBaseEntity_cl*> entities;
};

// Entities flagged as being removed get no enter event and no leave script or callback.
bool beingRemoved(const VisBaseEntity_cl* e) {
  return e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
}

// The player property of an entity's unit when it belongs to a player.
const VantelPlayerProperty* playerPropertyOf(VisBaseEntity_cl* entity) {
  // Null for entities that are not VantelBaseEntity, that have no player property, or whose
  // property does not belong to a player.
  if (!entity->IsOfType(VantelBaseEntity::GetClassTypeId()))
    return nullptr;
  VantelPlayerProperty* property = nullptr;
  if (!VantelCompoundInterface::tryGetProperty(static_cast<VantelBaseEntity*>(entity)->getCompoundInterface(),
                                               property) ||
      !property || !property->belongsToPlayer)
    return nullptr;
  return property;
}
} // namespace

// Editor-visible variables with their defaults; the shape sizes are full edge lengths that
// buildPhantom halves, except the triangle's Y.
void VantelTriggerBox::VantelTriggerBox_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelTriggerBox;
  vars->AddEnum("mShape", &C::mShape, "Sphere/Box/Triangle3D", "Box",
                "Welches Shape soll die Damage Zone haben?");
  vars->AddFloat("mRadius", &C::mRadius, "5.0", "Wie groß soll der Radius des Sphere Shapes sein?");
  vars->AddFloat(
      "mShapeSizeX", &C::mShapeSizeX, "20.0",
      "Wie lang soll die X-Kante des Shapes sein? (Beim Triangle: Länge der gegenüberliegenden Kante)");
  vars->AddFloat(
      "mShapeSizeY", &C::mShapeSizeY, "10.0",
      "Wie lang soll die Y-Kante des Shapes sein? (Beim Triangle: Länge der Winkelhalbierenden bis "
      "gegenüberliegende Kante)");
  vars->AddFloat("mShapeSizeZ", &C::mShapeSizeZ, "5.0",
                 "Wie lang soll die Z-Kante des Shapes sein? (Beim Triangle: Höhe des Triangles)");
  vars->AddBool("mDebug", &C::mDebug, "TRUE",
                "Soll ein Debug Shape im Play the Game Modus gerendert werden?");
  vars->AddColor("mDebugColor", &C::mDebugColor, "255,0,0,255", "Debug Render Farbe");
  vars->AddInt("mHavokCollisionLayer", &C::mHavokCollisionLayer, "1", "Collision Layer des Phantom Shapes");
  vars->AddInt("mHavokCollisionGroup", &C::mHavokCollisionGroup, "0", "Collision Group des Phantom Shapes");
  vars->AddInt("mHavokSubSystemId", &C::mHavokSubSystemId, "0", "Sub System ID des Phantom Shapes");
  vars->AddInt("mHavokSubSystemDontCollideWith", &C::mHavokSubSystemDontCollideWith, "0",
               "Mit welcher Sub System ID soll das Phantom Shape nicht kollidieren?");
  vars->AddEnum(
      "mCollisionLayer", &C::mCollisionLayer, kLayerNames, "TriggerBox",
      "Welcher Collision Layer soll benutzt werden?\nAll: Kollidiert mit Allem (Default)\nCustom: Setzt "
      "die Collision Info einzeln");
  vars->AddEnum(
      "mUpdatePositionMode", &C::mUpdatePositionMode, "None/Update/UpdateFast", "None",
      "Soll die Triggerbox ihre Position updaten?\nUpdateFast: spart performance, nur Position wird "
      "geupdatet");
  vars->AddBool("mTriggerOnlyOnce", &C::mTriggerOnlyOnce, "FALSE",
                "Soll sich die Triggerbox beim ersten OnEnter deaktivieren?");
  vars->AddEnum("mTriggerBehaviour", &C::mTriggerBehaviour, "Default/LastPlayerToEnter/BothPlayersInZone",
                "Default",
                "Wie soll sich die TriggerBox verhalten? (Für spezielle Multiplayer Logik, wird auch nur im "
                "Multiplayer gecheckt)");
}

// Deregisters from every callback that onStart or the sector wait may have joined, then releases
// the phantom.
VantelTriggerBox::~VantelTriggerBox() {
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
  VantelSectorMapper::OnLoadingSectorDataFinished.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  removePhantom();
}

BOOL VantelTriggerBox::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelTriggerBox::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

// Bools go to the archive as 32-bit integers. Loading reads the same fields in the same order into
// temporaries and assigns the bools only when the archive has no error.
void VantelTriggerBox::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mShape << mRadius << mShapeSizeX << mShapeSizeY << mShapeSizeZ
       << static_cast<std::int32_t>(mDebug) << mDebugColor << mHavokCollisionLayer << mHavokCollisionGroup
       << mHavokSubSystemId << mHavokSubSystemDontCollideWith << mCollisionLayer << mUpdatePositionMode
       << static_cast<std::int32_t>(mTriggerOnlyOnce) << mTriggerBehaviour;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelTriggerBox", ""))
    return;
  std::int32_t debug = 0, once = 0;
  ar >> mShape >> mRadius >> mShapeSizeX >> mShapeSizeY >> mShapeSizeZ >> debug >> mDebugColor >>
      mHavokCollisionLayer >> mHavokCollisionGroup >> mHavokSubSystemId >> mHavokSubSystemDontCollideWith >>
      mCollisionLayer >> mUpdatePositionMode >> once >> mTriggerBehaviour;
  if (ar.hasError())
    return;
  mDebug = debug;
  mTriggerOnlyOnce = once;
  // Normalising to Box means drawDebugShape, which treats any value other than Sphere or Box as
  // the triangle, draws the same shape that buildPhantom builds.
  if (mShape < Sphere || mShape > Triangle3D) {
    Vision::Error.Warning("VantelTriggerBox: unbekanntes Shape %d, es wird eine Box benutzt", mShape);
    mShape = Box;
  }
}

// Besides setting attributes, this rewrites the four Havok values whenever a named layer is
// selected, so the stored values follow the layer.
void VantelTriggerBox::GetVariableAttributes(VisVariable_cl* variable, VVariableAttributeInfo& info) {
  IVObjectComponent::GetVariableAttributes(variable, info);
  if (!variable)
    return;
  const VString name = variable->GetName();
  if (mCollisionLayer != kCustomLayer) {
    // The layer's own collision group; the other filter parts go back to 0.
    VString layerName;
    if (GetVariableValue("mCollisionLayer", layerName))
      mHavokCollisionLayer = HavokManager::getCollisionGroupFromName(layerName);
    mHavokCollisionGroup = mHavokSubSystemId = mHavokSubSystemDontCollideWith = 0;
    if (name == "mHavokCollisionLayer")
      info.m_bReadOnly = true;
  }
  // The sphere uses only mRadius; box and triangle use only the three sizes.
  if (name == "mRadius")
    info.m_bHidden = mShape != Sphere;
  else if (name == "mShapeSizeX" || name == "mShapeSizeY" || name == "mShapeSizeZ")
    info.m_bHidden = mShape == Sphere;
}

// Registration happens once until onStop or deactivate; calling onStart again just empties
// m_inside and rebuilds the phantom.
void VantelTriggerBox::onStart() {
  if (!m_registered) {
    Vantel::VantelCallback3.RegisterCallback(this);
    VantelBaseEntity::OnEntityDestroyed.RegisterCallback(this);
    m_active = m_registered = true;
  }
  m_inside.clear();
  buildPhantom();
  // Debug drawing stays on only inside the editor; outside it the flag is cleared for good.
  mDebug = mDebug && Vision::Editor.IsInEditor();
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // A track of at most kWindowMinLength units, or a mapper that is missing or not yet ready, makes
  // the box wait for OnLoadingSectorDataFinished instead of computing a window now.
  if (!mapper || !mapper->isSectormapperReady() || mapper->GetLevelLength() < kWindowMinLength + 1) {
    VantelSectorMapper::OnLoadingSectorDataFinished.RegisterCallback(this);
    m_waitingForSectors = true;
  } else {
    computeWindow();
  }
}

void VantelTriggerBox::onStop() {
  if (m_registered) {
    m_inside.clear();
    m_active = m_registered = false;
    Vantel::VantelCallback3.DeregisterCallback(this);
    VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
  }
  removePhantom();
}

// Any previous phantom is removed first, so rebuilding after a variable change leaves exactly one
// in the world.
void VantelTriggerBox::buildPhantom() {
  removePhantom();
  hkpWorld* world = physicsWorld();
  if (!world || !m_owner)
    return;
  const float scale = vHavokConversionUtils::GetVision2HavokScale();
  hkpShape* shape = nullptr;
  if (mShape == Sphere) {
    shape = new hkpSphereShape(mRadius * scale);
  } else if (mShape == Triangle3D) {
    // A prism: apex edge at the owner's origin, far edge of length X at distance Y, thickness Z.
    // For X 20, Y 10 and Z 5 at scale 1, the corners are (0,0,±2.5) and (±10,10,±2.5).
    const float a = mShapeSizeX * 0.5f * scale, b = mShapeSizeY * scale, c = mShapeSizeZ * 0.5f * scale;
    shape = new hkpConvexVerticesShape(
        std::vector<hkVector4>{{0, 0, c}, {a, b, c}, {-a, b, c}, {0, 0, -c}, {a, b, -c}, {-a, b, -c}});
  } else {
    shape = new hkpBoxShape(
        hkVector4(mShapeSizeX * 0.5f * scale, mShapeSizeY * 0.5f * scale, mShapeSizeZ * 0.5f * scale));
  }
  // A named layer decides the filter as in the editor: the layer's own
  // collision group, the other parts 0; only "Custom" takes the four Havok
  // values one by one.
  int layer = mHavokCollisionLayer, group = mHavokCollisionGroup, subSystem = mHavokSubSystemId,
      dontCollideWith = mHavokSubSystemDontCollideWith;
  // Indices 0 to 14 are named layers; layer becomes the index plus CollisionLayer::GroupOffset.
  if (mCollisionLayer >= 0 && mCollisionLayer < kCustomLayer) {
    layer = mCollisionLayer + CollisionLayer::GroupOffset;
    group = subSystem = dontCollideWith = 0;
  }
  // Group goes in bits 16 and up, dont-collide-with from bit 10, subsystem from bit 5, and layer
  // in the low bits. Layer 9, group 2, subsystem 3 and dont-collide 1 give 131072 + 1024 + 96 + 9
  // = 132201.
  const hkUint32 filter = (static_cast<hkUint32>(group) << 16) | (static_cast<hkUint32>(dontCollideWith) << 10) |
                          (static_cast<hkUint32>(subSystem) << 5) | static_cast<hkUint32>(layer);
  world->markForWrite();
  m_phantom = new hkpCachingShapePhantom(shape, transformOf(m_owner), filter);
  shape->removeReference(); // the phantom holds it
  world->addPhantom(m_phantom);
  world->unmarkForWrite();
}

// The phantom leaves the world only if it is still in one; then this component drops its own
// reference.
void VantelTriggerBox::removePhantom() {
  if (!m_phantom)
    return;
  if (hkpWorld* world = physicsWorld()) {
    world->markForWrite();
    if (m_phantom->getWorld())
      world->removePhantom(m_phantom);
    world->unmarkForWrite();
  }
  m_phantom->removeReference();
  m_phantom = nullptr;
}

void VantelTriggerBox::computeWindow() {
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  if (!mapper || !m_owner)
    return;
  const hkvVec3 position = m_owner->GetPosition();
  const SectorInterpolationParams where =
      mapper->getSectorInterpolationFromWorldPos(hkvVec2(position.x, position.y));
  if (!where.isOnTrack())
    return;
  // Takes the largest half size plus kWindowMargin and converts it to progress. Sizes 20, 10 and 5
  // give 10 + 35 = 45 units; with inverseTotalLength 0.001 at progress 0.5 the window is 0.455 to
  // 0.545, clamped to 0 to 1.
  const float e = std::max({mShapeSizeX * 0.5f, mShapeSizeY * 0.5f, mShapeSizeZ * 0.5f}) + kWindowMargin;
  m_windowStart = std::max(0.0f, where.progress - e * mapper->inverseTotalLength);
  m_windowEnd = std::min(1.0f, where.progress + e * mapper->inverseTotalLength);
}

void VantelTriggerBox::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    tick();
  } else if (data->m_pSender == &VantelBaseEntity::OnEntityDestroyed) {
    forget(static_cast<VantelEntityDestroyCallbackData*>(data)->mEntity);
  } else if (data->m_pSender == &VantelSectorMapper::OnLoadingSectorDataFinished) {
    VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
    if (mapper && mapper->GetLevelLength() > kWindowMinLength)
      computeWindow();
  }
}

// Slots are nulled rather than erased so no element of m_inside moves; tick skips null slots and
// reuses them for new entities.
void VantelTriggerBox::forget(VisBaseEntity_cl* entity) {
  for (VisBaseEntity_cl*& slot : m_inside) {
    if (slot == entity)
      slot = nullptr;
  }
}

std::vector<VisBaseEntity_cl*> VantelTriggerBox::getEntitiesInside() const {
  std::vector<VisBaseEntity_cl*> out;
  for (VisBaseEntity_cl* e : m_inside) {
    if (e)
      out.push_back(e);
  }
  return out;
}

// The owner's script function of that name, when it has one, gets the entity first; then every
// listener of the callback receives it in a VantelBaseEntityDataObject.
void VantelTriggerBox::raise(const char* scriptEvent, VisCallback_cl& callback, VisBaseEntity_cl* entity) {
  IVScriptManager* scripts = Vision::GetScriptManager();
  IVScriptInstance* script = scripts && m_owner ? scripts->GetScriptInstance(m_owner) : nullptr;
  if (script && script->HasFunction(scriptEvent))
    script->CallFunction(scriptEvent, "*o", static_cast<VisTypedEngineObject_cl*>(entity));
  VantelBaseEntityDataObject data(&callback, entity);
  callback.TriggerCallbacks(&data);
}

// Outside multiplayer every enter passes. LastPlayerToEnter passes once m_enteredPlayerCount,
// raised whenever an entering player differs from the previous one, exceeds 1. BothPlayersInZone
// needs every player 0 and 1 that has an entity and is alive to be inside, and fails when none is
// alive or there is no player manager.
bool VantelTriggerBox::behaviourPasses() const {
  VantelStateMachine* states = VantelStateMachine::sGlobalManager;
  if (!states || !states->isStateSet(VantelStates::Multiplayer))
    return true;
  if (mTriggerBehaviour == LastPlayerToEnter)
    return m_enteredPlayerCount > 1;
  if (mTriggerBehaviour != BothPlayersInZone)
    return true;
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!manager)
    return false;
  bool anyAlive = false;
  for (int p = 0; p < 2; ++p) {
    const auto player = static_cast<PlayerNumber::Enum>(p);
    if (!manager->getPlayerEntity(player) || manager->getPlayerLevelState(player).isDead)
      continue;
    anyAlive = true;
    bool inside = false;
    for (VisBaseEntity_cl* e : m_inside) {
      const VantelPlayerProperty* property = e ? playerPropertyOf(e) : nullptr;
      if (property && property->playerNumber == player)
        inside = true;
    }
    if (!inside)
      return false;
  }
  return anyAlive;
}

// Like onStop but keeps the phantom; without registration tick is no longer called.
void VantelTriggerBox::deactivate() {
  if (!m_registered)
    return;
  m_inside.clear();
  m_active = m_registered = false;
  Vantel::VantelCallback3.DeregisterCallback(this);
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
}

// Runs on every VantelCallback3. Leaves are handled before stays and enters, and each event is
// followed by a check of m_registered, because a handler that stops the box clears m_inside.
void VantelTriggerBox::tick() {
  if (!m_phantom || !m_owner)
    return;
  // With a window set (m_windowStart not -1) and no position updates, the box watches only while
  // the players' progress lies inside it. Leaving the window empties m_inside without leave events
  // and stops listening for destroyed entities.
  if (mUpdatePositionMode == None && m_windowStart != -1.0f) {
    const float progress = VantelPlayerManager::sGlobalManager
                               ? VantelPlayerManager::sGlobalManager->getCurrentProgress()
                               : 0.0f;
    if (progress < m_windowStart || progress > m_windowEnd) {
      if (m_active) {
        VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(this);
        m_active = false;
        m_inside.clear();
      }
      return;
    }
    if (!m_active) {
      VantelBaseEntity::OnEntityDestroyed.RegisterCallback(this);
      m_active = true;
    }
  }
  if (mDebug)
    drawDebugShape();

  EntityCollector collector;
  hkpWorld* world = physicsWorld();
  // Moving the phantom and querying penetrations happen under the write lock when a world exists.
  if (world)
    world->markForWrite();
  if (mUpdatePositionMode == Update)
    m_phantom->setTransform(transformOf(m_owner));
  else if (mUpdatePositionMode == UpdateFast)
    m_phantom->setPosition(vHavokConversionUtils::VisPosToHkPos(m_owner->GetPosition()));
  m_phantom->getPenetrations(collector);
  if (world)
    world->unmarkForWrite();
  const std::vector<VisBaseEntity_cl*>& current = collector.entities;

  for (VisBaseEntity_cl*& slot : m_inside) {
    if (!slot || std::find(current.begin(), current.end(), slot) != current.end())
      continue;
    VisBaseEntity_cl* gone = slot;
    // The slot is emptied before the leave event, so handlers already see the entity as outside.
    slot = nullptr;
    if (!beingRemoved(gone))
      raise("VantelOnTriggerLeave", leaveCallback, gone);
    if (!m_registered)
      return;
  }
  for (VisBaseEntity_cl* entity : current) {
    if (std::find(m_inside.begin(), m_inside.end(), entity) != m_inside.end()) {
      raise("VantelOnTriggerStay", stayCallback, entity);
      if (!m_registered)
        return;
      continue;
    }
    if (beingRemoved(entity))
      continue;
    // The first empty slot is reused, so m_inside grows only when every slot is taken.
    auto empty = std::find(m_inside.begin(), m_inside.end(), nullptr);
    if (empty != m_inside.end())
      *empty = entity;
    else
      m_inside.push_back(entity);
    // Counts changes of the entering player: player 1 entering after player 0 raises the count,
    // while player 0 entering twice in a row raises it at most once.
    if (const VantelPlayerProperty* property = playerPropertyOf(entity);
        property && property->playerNumber != m_lastEnteredPlayer) {
      ++m_enteredPlayerCount;
      m_lastEnteredPlayer = property->playerNumber;
    }
    // An entity held back by the behaviour is still recorded as inside, so it gets stay events
    // later but no enter event while it stays.
    if (!behaviourPasses())
      continue;
    raise("VantelOnTriggerEnter", enterCallback, entity);
    // A once-only box stops watching after its first enter event and returns before touching
    // m_inside again.
    if (mTriggerOnlyOnce) {
      deactivate();
      return;
    }
    if (!m_registered)
      return;
  }
}

// Draws, in engine units around the owner's position and rotated by its rotation matrix, the same
// shape buildPhantom builds in Havok units.
void VantelTriggerBox::drawDebugShape() const {
  IVRenderInterface* renderer = Vision::Renderer.GetDebugRenderInterface();
  if (!renderer || !m_owner)
    return;
  const VSimpleRenderState_t state(VIS_TRANSP_NONE, 0);
  const hkvVec3 at = m_owner->GetPosition();
  if (mShape == Sphere) {
    renderer->RenderSphere(at, mRadius, mDebugColor, state, 0, 12);
    return;
  }
  std::vector<hkvVec3> corners;
  std::vector<std::pair<int, int>> edges;
  if (mShape == Box) {
    const float x = mShapeSizeX * 0.5f, y = mShapeSizeY * 0.5f, z = mShapeSizeZ * 0.5f;
    // Bit 0 of the corner index picks the x sign, bit 1 the y sign and bit 2 the z sign.
    for (int i = 0; i < 8; ++i)
      corners.emplace_back((i & 1) ? x : -x, (i & 2) ? y : -y, (i & 4) ? z : -z);
    // Each corner links to the corners that differ in one bit it lacks, giving 12 edges with none
    // drawn twice.
    for (int a = 0; a < 8; ++a) {
      for (int bit : {1, 2, 4}) {
        if (!(a & bit))
          edges.emplace_back(a, a | bit);
      }
    }
  } else {
    const float a = mShapeSizeX * 0.5f, b = mShapeSizeY, c = mShapeSizeZ * 0.5f;
    corners = {{0, 0, c}, {a, b, c}, {-a, b, c}, {0, 0, -c}, {a, b, -c}, {-a, b, -c}};
    edges = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
  }
  for (const auto& [from, to] : edges)
    renderer->DrawLine(m_owner->GetRotationMatrix() * corners[from] + at,
                       m_owner->GetRotationMatrix() * corners[to] + at, mDebugColor, state);
}
