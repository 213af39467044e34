/*
 * Implements the rigid-body component: its variables (shape, motion, material, collision filter)
 * describe a kit body, and createBody builds that body and adds it to the module's world. The
 * shape comes from an explicitly set shape (m_pShape, set by the Init*Rb calls) or, when there is
 * none, is built from the variables. Setters store the value and forward it to the body when one
 * exists, so values survive each rebuild. Poses flow both ways: the module copies moved bodies
 * onto owners through syncOwnerFromPhysics, and transform messages push the owner's pose into the
 * body, except while physics itself moves the owner. Serialize writes a versioned record of the
 * variables.
 */
#include "physics/binding/vHavokRigidBody.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/math/hkvEulerUtil.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshManager.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisObject3D_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokPlugin.h"
#include "physics/kit/hkpBoxShape.h"
#include "physics/kit/hkpCapsuleShape.h"
#include "physics/kit/hkpCylinderShape.h"
#include "physics/kit/hkpGroupFilter.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpSphereShape.h"
#include "physics/kit/hkpWorld.h"

VTYPE_IMPLEMENT(vHavokRigidBody, IVObjectComponent, &g_vHavokModule)

void vHavokRigidBody::vHavokRigidBody_BuildVarList(VisVariableList_cl* vars) {
  // Changes made through these variables arrive in OnVariableValueChanged, which drops any
  // explicitly set shape and rebuilds the body from the variables.
  vars->AddEnum(
      "Shape_Type", &vHavokRigidBody::m_iShapeType, "Box/Sphere/Capsule/Cylinder/ConvexHull/Mesh/File", "Box",
      "Shape of the body (along the owner's z axis for capsules and cylinders; ConvexHull and Mesh from "
      "the owner's mesh; File from Shape_File)");
  vars->AddVector("Shape_BoxSize", &vHavokRigidBody::m_vBoxSize, "1/1/1", "Edge lengths of a box");
  vars->AddFloat("Shape_Radius", &vHavokRigidBody::m_fRadius, "0.5",
                 "Radius of a sphere, capsule or cylinder");
  vars->AddFloat("Shape_Height", &vHavokRigidBody::m_fHeight, "1.0", "Full height of a capsule or cylinder");
  vars->AddString("Shape_File", &vHavokRigidBody::m_sShapeFile, "", "Mesh file of the File shape",
                  "filepicker(.obj)");
  vars->AddEnum("Havok_MotionType", &vHavokRigidBody::m_iMotionType,
                "Invalid/Dynamic/SphereInertia/BoxInertia/Keyframed/Fixed", "Dynamic", "How the body moves");
  vars->AddFloat("Havok_Mass", &vHavokRigidBody::m_fMass, "1.0", "Mass in kg (dynamic bodies)");
  vars->AddFloat("Havok_Friction", &vHavokRigidBody::m_fFriction, "0.5", "Friction");
  vars->AddFloat("Havok_Restitution", &vHavokRigidBody::m_fRestitution, "0.4", "Restitution (bounciness)");
  vars->AddFloat("Havok_LinearDamping", &vHavokRigidBody::m_fLinearDamping, "0.0",
                 "Linear damping per second");
  vars->AddFloat("Havok_AngularDamping", &vHavokRigidBody::m_fAngularDamping, "0.05",
                 "Angular damping per second");
  vars->AddInt("Havok_CollisionLayer", &vHavokRigidBody::m_iCollisionLayer, "0", "Collision layer (0..31)");
  vars->AddInt("Havok_CollisionGroup", &vHavokRigidBody::m_iCollisionGroup, "0", "System group (0: none)");
  vars->AddInt("Havok_SubSystemId", &vHavokRigidBody::m_iSubSystemId, "0", "Sub-system id within the group");
  vars->AddInt("Havok_SubSystemDontCollideWith", &vHavokRigidBody::m_iSubSystemDontCollideWith, "0",
               "Sub-system id of the group not to collide with");
  vars->AddBool("Debug_Render", &vHavokRigidBody::m_bDebugRendering, "FALSE", "Show the shape for debugging");
}
V_REGISTER_VARIABLES(vHavokRigidBody)

namespace {

// On load, Serialize fails the archive for any other value, so the record layout and this number
// go together.
constexpr std::uint8_t ArchiveVersion = 1;
// FromHkRigidBody masks off the two low bits, so a component pointer stored with this tag must
// have those bits free (alignment of at least 4).
constexpr hkUlong RigidBodyTag = vHavokPhysicsModule::RigidBodyTag;

// Accepts the inclusive range from dynamic to fixed; the invalid value below it and anything above
// are refused.
bool validMotionType(int t) {
  return t >= hkpMotion::MOTION_DYNAMIC && t <= hkpMotion::MOTION_FIXED;
}

hkVector4 toKit(const hkvVec3& v) {
  return vHavokConversionUtils::VisVecToHkVec(v);
}

// A box whose surface has exactly the given edge lengths (engine units): the
// convex radius is taken off the core.
hkpShape* exactBox(const hkvVec3& size) {
  // Half extents in physics units, e.g. size (2,2,2) at scale 1 gives (1,1,1).
  const hkVector4 half = toKit(size * (0.5f * vHavokConversionUtils::GetVision2HavokScale()));
  // The radius is the default convex radius, limited to half the smallest half extent and clamped
  // at 0. Core plus radius then equals the half extent, so the surface matches the size. For a
  // zero edge, r is 0.
  const float r =
      std::max(0.0f, std::min(hkpShape::DefaultConvexRadius, 0.5f * std::min({half.x, half.y, half.z})));
  return new hkpBoxShape(hkVector4(half.x - r, half.y - r, half.z - r), r);
}

} // namespace

vHavokRigidBody::vHavokRigidBody() = default;

// The kit body leaves the world before the module forgets the component. The component's reference
// to an explicit shape is dropped last; the body held its own.
vHavokRigidBody::~vHavokRigidBody() {
  destroyBody();
  if (vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance())
    module->removeRigidBody(this);
  if (m_pShape)
    m_pShape->removeReference();
}

// --- kit body lifetime ---

hkpShape* vHavokRigidBody::createShapeFromVariables(VisTypedEngineObject_cl* owner) const {
  // Primitive sizes are engine units, scaled here to physics units.
  const float s = vHavokConversionUtils::GetVision2HavokScale();
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  // Dynamic and the two inertia types are the moving kinds. Their mesh shapes are always made
  // convex below.
  const bool dynamic =
      m_iMotionType >= hkpMotion::MOTION_DYNAMIC && m_iMotionType <= hkpMotion::MOTION_BOX_INERTIA;
  switch (m_iShapeType) {
  case ShapeType_CONVEX:
  case ShapeType_MESH:
  // File loads its mesh by name; Convex and Mesh take the owner entity's mesh. Without a mesh,
  // without a module, or when getMeshShape gives null, the component warns and falls back to the
  // variables' box.
  case ShapeType_FILE: {
    const VBaseMesh* mesh = nullptr;
    if (m_iShapeType == ShapeType_FILE)
      mesh = m_sShapeFile.IsEmpty() ? nullptr : VMeshManager::GlobalManager().LoadDynamicMesh(m_sShapeFile);
    else if (auto* entity = dynamic_cast<VisBaseEntity_cl*>(owner))
      mesh = entity->GetMesh();
    const bool convex = m_iShapeType == ShapeType_CONVEX || dynamic;
    // getMeshShape gives a new reference, which createBody hands to the body and then drops.
    if (hkpShape* shape = mesh && module ? module->getMeshShape(mesh, convex) : nullptr)
      return shape;
    Vision::Error.Warning("vHavokRigidBody: no mesh to shape the body from; a box is used");
    return exactBox(m_vBoxSize);
  }
  case ShapeType_SPHERE:
    return new hkpSphereShape(m_fRadius * s);
  case ShapeType_CAPSULE: {
    // Shape_Height is the full height including both caps, so the segment's half length is
    // height/2 minus the radius, clamped at 0. Example: height 2, radius 0.5 gives a segment from
    // z -0.5 to 0.5 and a total height of 2. Height 1, radius 0.5 gives a sphere.
    const float half = std::max(0.0f, 0.5f * m_fHeight - m_fRadius) * s;
    return new hkpCapsuleShape(hkVector4(0, 0, -half), hkVector4(0, 0, half), m_fRadius * s);
  }
  case ShapeType_CYLINDER:
    // For a cylinder the height is the axis length; the radius adds only sideways.
    return new hkpCylinderShape(hkVector4(0, 0, -0.5f * m_fHeight * s), hkVector4(0, 0, 0.5f * m_fHeight * s),
                                m_fRadius * s);
  case ShapeType_BOX:
    return exactBox(m_vBoxSize);
  default:
    Vision::Error.Warning("vHavokRigidBody: unknown shape type %d; a box is used", m_iShapeType);
    return exactBox(m_vBoxSize);
  }
}

void vHavokRigidBody::createBody(VisTypedEngineObject_cl* owner) {
  // Any old body goes first, so a component has at most one body. Without a module, without a
  // world, or for an owner that is not a 3D object, no body is made; onWorldCreated builds it
  // later.
  destroyBody();
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  auto* object = dynamic_cast<VisObject3D_cl*>(owner);
  if (!module || !module->GetPhysicsWorld() || !object)
    return;
  if (!validMotionType(m_iMotionType)) {
    Vision::Error.Warning("vHavokRigidBody: motion type %d is not valid; the body is dynamic", m_iMotionType);
    // The correction is stored, so later rebuilds and Serialize see the dynamic type.
    m_iMotionType = hkpMotion::MOTION_DYNAMIC;
  }
  hkpShape* shape = m_pShape;
  // An explicit shape gets an extra reference, which the removeReference after construction
  // balances. A new shape's creation reference is dropped there, leaving the body's own reference.
  if (shape)
    shape->addReference();
  else
    shape = createShapeFromVariables(owner);

  hkpRigidBodyCinfo info;
  info.m_shape = shape;
  info.m_motionType = static_cast<hkpMotion::MotionType>(m_iMotionType);
  info.m_mass = m_fMass;
  info.m_position = vHavokConversionUtils::VisPosToHkPos(object->GetPosition());
  info.m_rotation = vHavokConversionUtils::VisMatToHkQuat(object->GetRotationMatrix());
  info.m_friction = m_fFriction;
  info.m_restitution = m_fRestitution;
  info.m_linearDamping = m_fLinearDamping;
  info.m_angularDamping = m_fAngularDamping;
  info.m_collisionFilterInfo = GetCollisionFilterInfo();
  info.m_qualityType = m_iQualityType;
  m_pBody = new hkpRigidBody(info);
  shape->removeReference();
  // Tags the user data with this component (see FromHkRigidBody) so queries on kit bodies can find
  // it.
  m_pBody->setUserData(reinterpret_cast<hkUlong>(this) | RigidBodyTag);

  hkpWorld* world = module->GetPhysicsWorld();
  // The world is marked for write around addEntity, as the module's other world changes are.
  world->markForWrite();
  world->addEntity(m_pBody);
  world->unmarkForWrite();
}

void vHavokRigidBody::destroyBody() {
  if (!m_pBody)
    return;
  hkpRigidBody* body = m_pBody;
  // The member is cleared before the release, so any call back into the component during it finds
  // no body.
  m_pBody = nullptr;
  vHavokPhysicsModule::releaseBody(body);
}

void vHavokRigidBody::onWorldCreated() {
  if (m_pOwner)
    createBody(m_pOwner);
}

void vHavokRigidBody::onWorldGone() {
  destroyBody();
}

void vHavokRigidBody::onModuleGone() {
  destroyBody();
}

// Only user data whose two low bits equal RigidBodyTag is taken. Static geometry (tag 2) and other
// user data give null. Example: data addr|1 gives addr.
vHavokRigidBody* vHavokRigidBody::FromHkRigidBody(const hkpRigidBody* body) {
  if (!body)
    return nullptr;
  const hkUlong data = body->getUserData();
  if ((data & 3u) != RigidBodyTag)
    return nullptr;
  return reinterpret_cast<vHavokRigidBody*>(data & ~hkUlong(3));
}

// Disposed after DisposeObject, after an owner was once set and is gone, or while the owner is
// being removed. A component never attached is not disposed.
bool vHavokRigidBody::IsDisposed() const {
  if (m_bDisposed || (m_bHadOwner && !m_pOwner))
    return true;
  return m_pOwner && m_pOwner->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
}

// --- shape set-up ---

bool vHavokRigidBody::applyTemplate(const InitTemplate& templ) {
  // Zero means keep the current motion type, a negative quality type keeps the current one, and
  // only a positive finite mass is taken.
  if (templ.m_iMotionType != 0) {
    if (!validMotionType(templ.m_iMotionType)) {
      Vision::Error.Warning("vHavokRigidBody: motion type %d is not valid; the component's is kept",
                            templ.m_iMotionType);
    } else {
      m_iMotionType = templ.m_iMotionType;
    }
  }
  if (templ.m_iQualityType >= 0)
    m_iQualityType = templ.m_iQualityType;
  if (templ.m_fMass > 0.0f && std::isfinite(templ.m_fMass))
    m_fMass = templ.m_fMass;
  return true;
}

bool vHavokRigidBody::setShape(hkpShape* shape) {
  // Takes over the caller's reference. An empty shape is still stored and used; only the result
  // reports it.
  const bool ok = !shape->isEmpty();
  if (m_pShape)
    m_pShape->removeReference();
  m_pShape = shape;
  if (m_pOwner)
    createBody(m_pOwner);
  return ok;
}

bool vHavokRigidBody::setMeshShape(const VBaseMesh* mesh, bool convex, const hkvVec3& scale) {
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  const bool dynamic =
      m_iMotionType >= hkpMotion::MOTION_DYNAMIC && m_iMotionType <= hkpMotion::MOTION_BOX_INERTIA;
  // A triangle mesh is switched to its convex hull for the moving motion types. On failure, false
  // is returned and the current shape is kept.
  if (!convex && dynamic) {
    Vision::Error.Warning(
        "vHavokRigidBody: a dynamic body cannot collide as a triangle mesh; its convex hull is used");
    convex = true;
  }
  hkpShape* shape = mesh && module ? module->getMeshShape(mesh, convex, scale) : nullptr;
  if (!shape)
    return false;
  return setShape(shape);
}

bool vHavokRigidBody::InitConvexRb(VDynamicMesh* mesh, const hkvVec3& scale, const InitTemplate& templ) {
  // The template is applied even when the shape fails. The shape type changes only on success, so
  // a failed init leaves the former type.
  applyTemplate(templ);
  if (!setMeshShape(mesh, true, scale))
    return false;
  m_iShapeType = ShapeType_CONVEX;
  return true;
}

bool vHavokRigidBody::InitMeshRb(VDynamicMesh* mesh, const hkvVec3& scale, const InitTemplate& templ) {
  applyTemplate(templ);
  if (!setMeshShape(mesh, false, scale))
    return false;
  m_iShapeType = ShapeType_MESH;
  return true;
}

bool vHavokRigidBody::InitRbFromFile(const char* fileName, int convex, float scale,
                                     const InitTemplate* templ) {
  // The name is kept in Shape_File so the variables describe the same mesh. The scale is uniform.
  if (!fileName || !*fileName)
    return false;
  VDynamicMesh* mesh = VMeshManager::GlobalManager().LoadDynamicMesh(fileName);
  if (!mesh)
    return false;
  if (templ)
    applyTemplate(*templ);
  if (!setMeshShape(mesh, convex != 0, hkvVec3(scale, scale, scale)))
    return false;
  m_iShapeType = ShapeType_FILE;
  m_sShapeFile = fileName;
  return true;
}

bool vHavokRigidBody::InitBoxRb(const hkvVec3& size, const hkvVec3& scale, const InitTemplate& templ) {
  applyTemplate(templ);
  m_iShapeType = ShapeType_BOX;
  // Stores the scaled size so a rebuild from the variables gives the same box, e.g. size (1,2,3)
  // at scale (2,2,2) gives (2,4,6).
  m_vBoxSize = hkvVec3(size.x * scale.x, size.y * scale.y, size.z * scale.z);
  return setShape(exactBox(m_vBoxSize));
}

bool vHavokRigidBody::InitSphereRb(float radius, float scale, const InitTemplate& templ) {
  applyTemplate(templ);
  m_iShapeType = ShapeType_SPHERE;
  m_fRadius = radius * scale;
  return setShape(new hkpSphereShape(m_fRadius * vHavokConversionUtils::GetVision2HavokScale()));
}

bool vHavokRigidBody::InitCapsuleRb(const hkvVec3& a, const hkvVec3& b, float radius, float scale,
                                    const InitTemplate& templ) {
  applyTemplate(templ);
  m_iShapeType = ShapeType_CAPSULE;
  const float s = scale * vHavokConversionUtils::GetVision2HavokScale();
  m_fRadius = radius * scale;
  // Stores the full height (segment length plus both caps) to match createShapeFromVariables.
  // Example: a (0,0,-0.5), b (0,0,0.5), radius 0.5, scale 1 gives height 2, and the rebuild gives
  // half length 0.5 again.
  m_fHeight = a.getDistanceTo(b) * scale + 2.0f * m_fRadius;
  return setShape(new hkpCapsuleShape(toKit(a * s), toKit(b * s), radius * s));
}

bool vHavokRigidBody::InitCylinderRb(const hkvVec3& a, const hkvVec3& b, float radius, float scale,
                                     const InitTemplate& templ) {
  applyTemplate(templ);
  m_iShapeType = ShapeType_CYLINDER;
  const float s = scale * vHavokConversionUtils::GetVision2HavokScale();
  m_fRadius = radius * scale;
  // A cylinder's height is only the segment length, without caps.
  m_fHeight = a.getDistanceTo(b) * scale;
  return setShape(new hkpCylinderShape(toKit(a * s), toKit(b * s), radius * s));
}

// --- pose ---

hkvVec3 vHavokRigidBody::GetPosition() const {
  // Prefers the body's pose, then the owner's; without either it gives the zero vector.
  if (m_pBody)
    return vHavokConversionUtils::HkPosToVisPos(m_pBody->getPosition());
  if (auto* object = dynamic_cast<VisObject3D_cl*>(m_pOwner))
    return object->GetPosition();
  return {};
}

void vHavokRigidBody::moveOwner(const hkvVec3* position, const hkvMat3* rotation) {
  auto* object = dynamic_cast<VisObject3D_cl*>(m_pOwner);
  if (!object)
    return;
  // While set, MessageFunction does not push the owner's new pose back into the body.
  m_bMovingOwner = true;
  if (position)
    object->SetPosition(*position);
  if (rotation)
    object->SetRotationMatrix(*rotation);
  m_bMovingOwner = false;
}

void vHavokRigidBody::SetPosition(const hkvVec3& position) {
  if (!position.isFinite()) {
    Vision::Error.Warning("vHavokRigidBody: a position that is not finite is ignored");
    return;
  }
  if (m_pBody)
    m_pBody->setPosition(vHavokConversionUtils::VisPosToHkPos(position));
  moveOwner(&position, nullptr);
}

void vHavokRigidBody::SetOrientation(const hkvVec3& yawPitchRoll) {
  if (!yawPitchRoll.isFinite()) {
    Vision::Error.Warning("vHavokRigidBody: an orientation that is not finite is ignored");
    return;
  }
  // Degrees are turned into radians and passed in reverse component order, z first.
  const hkvMat3 rotation = hkvEulerUtil::ConvertEulerToMat3_Rad(hkvMath::degToRad(yawPitchRoll.z),
                                                                hkvMath::degToRad(yawPitchRoll.y),
                                                                hkvMath::degToRad(yawPitchRoll.x));
  if (m_pBody)
    m_pBody->setRotation(vHavokConversionUtils::VisMatToHkQuat(rotation));
  moveOwner(nullptr, &rotation);
}

// --- motion ---

void vHavokRigidBody::SetMotionType(int motionType) {
  // Stored even without a body, so the next createBody uses it.
  if (!validMotionType(motionType)) {
    Vision::Error.Warning("vHavokRigidBody: motion type %d is not valid; ignored", motionType);
    return;
  }
  m_iMotionType = motionType;
  if (m_pBody)
    m_pBody->setMotionType(static_cast<hkpMotion::MotionType>(motionType));
}

void vHavokRigidBody::SetMass(float mass) {
  // NaN fails the test because it compares false, so it is refused along with infinite, zero and
  // negative masses.
  if (!(std::isfinite(mass) && mass > 0.0f)) {
    Vision::Error.Warning("vHavokRigidBody: a mass of %g is refused", mass);
    return;
  }
  m_fMass = mass;
  if (m_pBody)
    m_pBody->setMass(mass);
}

void vHavokRigidBody::SetFriction(float friction) {
  m_fFriction = friction;
  if (m_pBody)
    m_pBody->setFriction(friction);
}

void vHavokRigidBody::SetRestitution(float restitution) {
  m_fRestitution = restitution;
  if (m_pBody)
    m_pBody->setRestitution(restitution);
}

void vHavokRigidBody::SetLinearDamping(float damping) {
  m_fLinearDamping = damping;
  if (m_pBody)
    m_pBody->setLinearDamping(damping);
}

float vHavokRigidBody::GetLinearDamping() const {
  // With a body, the body's value is read; otherwise the stored one.
  return m_pBody ? m_pBody->getLinearDamping() : m_fLinearDamping;
}

void vHavokRigidBody::SetAngularDamping(float damping) {
  m_fAngularDamping = damping;
  if (m_pBody)
    m_pBody->setAngularDamping(damping);
}

float vHavokRigidBody::GetAngularDamping() const {
  return m_pBody ? m_pBody->getAngularDamping() : m_fAngularDamping;
}

hkvVec3 vHavokRigidBody::GetLinearVelocity() const {
  // Linear velocity uses the position conversion (length per second). Angular velocity uses the
  // plain vector conversion, with no length scale.
  return m_pBody ? vHavokConversionUtils::HkPosToVisPos(m_pBody->getLinearVelocity()) : hkvVec3();
}

void vHavokRigidBody::SetLinearVelocity(const hkvVec3& velocity) {
  if (m_pBody)
    m_pBody->setLinearVelocity(vHavokConversionUtils::VisPosToHkPos(velocity));
}

hkvVec3 vHavokRigidBody::GetAngularVelocity() const {
  return m_pBody ? vHavokConversionUtils::HkVecToVisVec(m_pBody->getAngularVelocity()) : hkvVec3();
}

void vHavokRigidBody::SetAngularVelocity(const hkvVec3& velocity) {
  if (m_pBody)
    m_pBody->setAngularVelocity(vHavokConversionUtils::VisVecToHkVec(velocity));
}

void vHavokRigidBody::ApplyForce(const hkvVec3& value, float deltaT) {
  // Applies the force at once over deltaT. A non-finite deltaT is ignored.
  if (m_pBody && std::isfinite(deltaT))
    m_pBody->applyForce(deltaT, vHavokConversionUtils::VisPosToHkPos(value));
}

void vHavokRigidBody::ApplyForce(const hkvVec3& value) {
  // Accumulates non-finite-free forces for applyPendingForce.
  if (value.isFinite())
    m_vPendingForce += value;
}

void vHavokRigidBody::applyPendingForce(float stepTime) {
  // An exactly zero sum is skipped. The sum is cleared even without a body, so forces gathered
  // then are dropped.
  if (m_vPendingForce.isZero(0.0f))
    return;
  ApplyForce(m_vPendingForce, stepTime);
  m_vPendingForce.setZero();
}

void vHavokRigidBody::ApplyLinearImpulse(const hkvVec3& value) {
  if (m_pBody)
    m_pBody->applyLinearImpulse(vHavokConversionUtils::VisPosToHkPos(value));
}

void vHavokRigidBody::ApplyAngularImpulse(const hkvVec3& value) {
  // Angular impulses carry length squared.
  const float s = vHavokConversionUtils::GetVision2HavokScale();
  if (m_pBody)
    m_pBody->applyAngularImpulse(vHavokConversionUtils::VisVecToHkVec(value * (s * s)));
}

void vHavokRigidBody::ApplyImpulse(const hkvVec3& value, const hkvVec3& point) {
  // Both the impulse and the point go through the position conversion, so the point is taken in
  // world coordinates.
  if (m_pBody)
    m_pBody->applyPointImpulse(vHavokConversionUtils::VisPosToHkPos(value),
                               vHavokConversionUtils::VisPosToHkPos(point));
}

void vHavokRigidBody::Activate() {
  if (m_pBody)
    m_pBody->activate();
}

void vHavokRigidBody::Deactivate() {
  if (m_pBody)
    m_pBody->requestDeactivation();
}

bool vHavokRigidBody::IsActive() const {
  return m_pBody && m_pBody->isActive();
}

void vHavokRigidBody::SetDeactivationEnabled(bool enabled) {
  if (m_pBody)
    m_pBody->enableDeactivation(enabled);
}

// --- collision filter ---

hkUint32 vHavokRigidBody::GetCollisionFilterInfo() const {
  // Packs layer (0..31), system group and the two sub-system ids into the group filter's single
  // filter word.
  return hkpGroupFilter::calcFilterInfo(m_iCollisionLayer, m_iCollisionGroup, m_iSubSystemId,
                                        m_iSubSystemDontCollideWith);
}

void vHavokRigidBody::SetCollisionInfo(int layer, int group, int subSystemId, int subSystemDontCollideWith) {
  m_iCollisionLayer = layer;
  m_iCollisionGroup = group;
  m_iSubSystemId = subSystemId;
  m_iSubSystemDontCollideWith = subSystemDontCollideWith;
  // Stored values apply to every later rebuild as well as to the current body.
  if (m_pBody)
    m_pBody->setCollisionFilterInfo(GetCollisionFilterInfo());
}

// --- component ---

BOOL vHavokRigidBody::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  // Only 3D objects are accepted, since createBody needs a position and rotation.
  if (!dynamic_cast<VisObject3D_cl*>(object)) {
    error = "vHavokRigidBody can only be attached to 3D objects";
    return FALSE;
  }
  return TRUE;
}

void vHavokRigidBody::SetOwner(VisTypedEngineObject_cl* owner) {
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (owner) {
    // Remembers that an owner existed, so IsDisposed can tell when it is lost.
    m_bHadOwner = true;
    if (module)
      module->addRigidBody(this);
    // The base SetOwner runs last, so m_pOwner still holds the previous owner here; createBody
    // therefore takes the new owner as its argument.
    createBody(owner);
  } else {
    destroyBody();
    if (module)
      module->removeRigidBody(this);
  }
  IVObjectComponent::SetOwner(owner);
}

void vHavokRigidBody::DisposeObject() {
  m_bDisposed = true;
  IVObjectComponent::DisposeObject();
}

void vHavokRigidBody::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  // Only outside moves reach the body. Moves made by moveOwner or by the module's sync are
  // skipped, or physics results would be written straight back each frame.
  if (id == VisObject3D_cl::MSG_TRANSFORM_CHANGED && m_pBody && !m_bMovingOwner &&
      !vHavokPhysicsModule::isSyncingFromPhysics()) {
    if (auto* object = dynamic_cast<VisObject3D_cl*>(m_pOwner)) {
      m_pBody->setPositionAndRotation(vHavokConversionUtils::VisPosToHkPos(object->GetPosition()),
                                      vHavokConversionUtils::VisMatToHkQuat(object->GetRotationMatrix()));
    }
  }
  IVObjectComponent::MessageFunction(id, paramA, paramB);
}

bool vHavokRigidBody::needsSyncFromPhysics() const {
  // Fixed and sleeping bodies do not move, so their owners are skipped.
  return m_pBody && m_pOwner && !m_pBody->isFixed() && m_pBody->isActive();
}

void vHavokRigidBody::syncOwnerFromPhysics() {
  // Needs a body; callers check needsSyncFromPhysics first.
  const hkvVec3 position = vHavokConversionUtils::HkPosToVisPos(m_pBody->getPosition());
  const hkvMat3 rotation = vHavokConversionUtils::HkQuatToVisMat(m_pBody->getRotation());
  moveOwner(&position, &rotation);
}

void vHavokRigidBody::OnVariableValueChanged(VisVariable_cl* variable, const char* value) {
  IVObjectComponent::OnVariableValueChanged(variable, value);
  // The variables describe the shape again.
  if (m_pShape) {
    m_pShape->removeReference();
    m_pShape = nullptr;
  }
  if (m_pOwner)
    createBody(m_pOwner);
}

void vHavokRigidBody::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Integers and the debug flag are written as 32-bit values, after the version byte.
    ar << ArchiveVersion << static_cast<std::int32_t>(m_iShapeType) << m_vBoxSize << m_fRadius << m_fHeight
       << m_sShapeFile << static_cast<std::int32_t>(m_iMotionType) << m_fMass << m_fFriction << m_fRestitution
       << m_fLinearDamping << m_fAngularDamping << static_cast<std::int32_t>(m_iCollisionLayer)
       << static_cast<std::int32_t>(m_iCollisionGroup) << static_cast<std::int32_t>(m_iSubSystemId)
       << static_cast<std::int32_t>(m_iSubSystemDontCollideWith)
       << static_cast<std::int32_t>(m_bDebugRendering);
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  // The version is checked only when it was read. A read error is left for the next check.
  if (!ar.hasError() && version != ArchiveVersion) {
    ar.fail("vHavokRigidBody: unknown archive version %u", version);
    return;
  }
  std::int32_t shape = 0, motion = 0, layer = 0, group = 0, sub = 0, dont = 0, debug = 0;
  hkvVec3 boxSize;
  float radius = 0, height = 0, mass = 0, friction = 0, restitution = 0, linear = 0, angular = 0;
  VString shapeFile;
  // Everything is read into locals first and taken only when the whole record read without error,
  // so a short archive leaves the component unchanged.
  ar >> shape >> boxSize >> radius >> height >> shapeFile >> motion >> mass >> friction >> restitution >>
      linear >> angular >> layer >> group >> sub >> dont >> debug;
  if (ar.hasError())
    return;
  // Numbers that are not finite keep the component's value.
  auto take = [](float& member, float value, const char* name) {
    if (std::isfinite(value))
      member = value;
    else
      Vision::Error.Warning("vHavokRigidBody: the archived %s is not a number; %g is kept", name, member);
  };
  // Integers are taken unchecked. An invalid motion type is corrected when the body is next built,
  // and nothing here rebuilds the body.
  m_iShapeType = shape;
  if (boxSize.isFinite())
    m_vBoxSize = boxSize;
  else
    Vision::Error.Warning("vHavokRigidBody: the archived box size is not finite; the old size is kept");
  take(m_fRadius, radius, "radius");
  take(m_fHeight, height, "height");
  m_sShapeFile = shapeFile;
  m_iMotionType = motion;
  take(m_fMass, mass, "mass");
  take(m_fFriction, friction, "friction");
  take(m_fRestitution, restitution, "restitution");
  take(m_fLinearDamping, linear, "linear damping");
  take(m_fAngularDamping, angular, "angular damping");
  m_iCollisionLayer = layer;
  m_iCollisionGroup = group;
  m_iSubSystemId = sub;
  m_iSubSystemDontCollideWith = dont;
  m_bDebugRendering = debug ? TRUE : FALSE;
}
