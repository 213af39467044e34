/*
 * Extends the engine's Havok rigid body component with editor settings for auto-initialisation,
 * interpolation, a collision layer and a gravity factor, and archives them at version 4.
 * attachToCompound fetches or creates the compound's VantelPhysicalProperty. onStart subscribes to
 * the after-Havok-update callback and applies the gravity factor, the velocity limits and the
 * collision layer to the Havok body. Each callback then copies the body's rotation and velocity
 * into that property while it is requested. onStop unsubscribes and removes a VantelNetworkPhysics
 * component from the owner.
 */
#include "vehicles/VantelHavokRigidBody.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelResourceManager.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "players/VantelPhysicalProperty.h"
#include "vehicles/HavokManager.h"

VTYPE_IMPLEMENT(VantelHavokRigidBody, vHavokRigidBody, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokRigidBody)

namespace {
constexpr std::uint8_t kArchiveVersion = 4;
constexpr int kShapeFileSizeHint = 11264;

} // namespace

void VantelHavokRigidBody::VantelHavokRigidBody_BuildVarList(VisVariableList_cl* vars) {
  vars->AddBool("bInitialise", &VantelHavokRigidBody::bInitialise, "TRUE",
                "Soll die Komponente automatisch Initialisiert werden ?");
  vars->AddBool("mInterpolate", &VantelHavokRigidBody::mInterpolate, "FALSE",
                "Soll interpoliert werden? (Für Netzwerk)");
  vars->AddEnum("mCollisionLayer", &VantelHavokRigidBody::mCollisionLayer, CollisionLayer::EditorList, "All",
                "Welcher Collision Layer soll benutzt werden?\nAll: Kollidiert mit Allem (Default)\nCustom: Setzt "
                "die Collision Info einzeln");
  vars->AddFloat("mGravityFactor", &VantelHavokRigidBody::mGravityFactor, "1.0",
                 "1 = standard gravity; 0 = keine gravity etc.");
}

VantelHavokRigidBody::~VantelHavokRigidBody() {
  // Unsubscribes here too, so a component destroyed without onStop gets no further callbacks.
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
}

BOOL VantelHavokRigidBody::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!vHavokRigidBody::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelHavokRigidBody::SetOwner(VisTypedEngineObject_cl* owner) {
  // The body exists before the component starts and goes after it stopped.
  if (owner) {
    vHavokRigidBody::SetOwner(owner);
    VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  } else {
    VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
    vHavokRigidBody::SetOwner(owner);
  }
}

void VantelHavokRigidBody::Serialize(VArchive& ar) {
  vHavokRigidBody::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The two BOOLs are written as fixed-width 32-bit integers, ahead of the layer and gravity
    // factor.
    ar << kArchiveVersion << static_cast<std::int32_t>(bInitialise) << static_cast<std::int32_t>(mInterpolate)
       << mCollisionLayer << mGravityFactor;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelHavokRigidBody", " Komponente"))
    return;
  std::int32_t initialise = 0, interpolate = 0, layer = 0;
  float gravity = 1.0f;
  // Read in the order written above into locals, which are copied only after an error-free read,
  // so a short archive keeps the current settings.
  ar >> initialise >> interpolate >> layer >> gravity;
  if (ar.hasError())
    return;
  bInitialise = initialise;
  mInterpolate = interpolate;
  mCollisionLayer = layer;
  mGravityFactor = gravity;
}

void VantelHavokRigidBody::GetDependencies(VResourceSnapshot& snapshot) {
  vHavokRigidBody::GetDependencies(snapshot);
  const char* file = GetShapeFile();
  // A body without a shape file adds no file dependency beyond the base class's.
  if (!file || !*file)
    return;
  snapshot.AddFileDependency(this, file, kShapeFileSizeHint);
  if (VantelResourceManager::sGlobalManager) {
    VResourceSnapshot& exportSnapshot = VantelResourceManager::sGlobalManager->getExportSnapshot();
    // The shape file also goes into the resource manager's export snapshot, unless that is the
    // snapshot being filled, so it is not added there twice.
    if (&exportSnapshot != &snapshot)
      exportSnapshot.AddFileDependency(this, file, kShapeFileSizeHint);
  }
}

void VantelHavokRigidBody::attachToCompound(VantelCompoundInterface* compound) {
  // The property is fetched or created on each compound attach and kept for publishMotion.
  m_physical = VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(compound);
}

void VantelHavokRigidBody::SetCollisionLayer(const char* name) {
  const int group = HavokManager::getCollisionGroupFromName(name);
  // The layer is stored relative to CollisionLayer::GroupOffset: group G is kept as G minus the
  // offset, and applyCollisionLayer adds the offset back. Only the layer changes; the collision
  // group and subsystem values are passed on as they are.
  mCollisionLayer = group - CollisionLayer::GroupOffset;
  SetCollisionInfo(group, GetCollisionGroup(), GetSubSystemId(), GetSubSystemDontCollideWith());
}

void VantelHavokRigidBody::applyCollisionLayer() {
  SetCollisionInfo(mCollisionLayer + CollisionLayer::GroupOffset, GetCollisionGroup(), GetSubSystemId(),
                   GetSubSystemDontCollideWith());
}

VantelHavokRigidBody* VantelHavokRigidBody::VantelFromHkRigidBody(const hkpRigidBody* body) {
  // Null when the Havok body belongs to a component of another type.
  return dynamic_cast<VantelHavokRigidBody*>(vHavokRigidBody::FromHkRigidBody(body));
}

void VantelHavokRigidBody::onStart() {
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
  // The gravity factor and velocity limits reach Havok only if the body already exists at start.
  if (hkpRigidBody* body = GetHkRigidBody()) {
    body->setGravityFactor(mGravityFactor);
    body->setMaxLinearVelocity(MaxLinearVelocity);
    body->setMaxAngularVelocity(MaxAngularVelocity);
  }
  // The collision layer is applied on every start, even when there is no Havok body.
  applyCollisionLayer();
}

void VantelHavokRigidBody::onStop() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  // A networked copy of the body goes with it.
  if (m_ownerEntity) {
    if (IVObjectComponent* network = m_ownerEntity->Components().GetComponentOfType("VantelNetworkPhysics"))
      m_ownerEntity->RemoveComponent(network);
  }
}

void VantelHavokRigidBody::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the after-Havok-update callback triggers publishing.
  if (data && data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback)
    publishMotion();
}

void VantelHavokRigidBody::publishMotion() {
  hkpRigidBody* body = GetHkRigidBody();
  // Nothing is published until the property is requested, nor without a property or a Havok body.
  if (!m_physical || !m_physical->requested || !body)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  // Reading the body is bracketed by a read mark on the physics world, released at the end.
  if (module)
    module->MarkForRead();
  const hkVector4 velocity = body->getLinearVelocity();
  m_physical->rotation = vHavokConversionUtils::HkQuatToVisMat(body->getRotation());
  // The velocity is converted to engine axes and scaled from Havok to engine units. The speed is
  // the length of the unconverted Havok velocity.
  m_physical->linearVelocity = vHavokConversionUtils::HkVecToVisVec(velocity) * vHavokConversionUtils::GetHavok2VisionScale();
  m_physical->speed = velocity.length3();
  // A standing body keeps no direction.
  m_physical->velocityDirection =
      m_physical->speed > 0.0f ? m_physical->linearVelocity / m_physical->speed : hkvVec3(0.0f, 0.0f, 0.0f);
  if (module)
    module->UnmarkForRead();
}
