/*
 * Builds and drops the fixed kit body that stands for one static mesh instance. The constructor
 * builds it and the destructor releases it, and onWorldCreated and onWorldGone do the same as the
 * physics world comes and goes. createBody releases any old body first, so calling it twice still
 * leaves one body. The body's user data holds this object's address with the static geometry tag
 * in its two low bits, which FromHkRigidBody checks and then strips.
 */
#include "physics/binding/vHavokStaticMesh.h"

#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpGroupFilter.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpShape.h"
#include "physics/kit/hkpWorld.h"

vHavokStaticMesh::vHavokStaticMesh(VisStaticMeshInstance_cl* instance) : m_spInstance(instance) {
  createBody();
}

vHavokStaticMesh::~vHavokStaticMesh() {
  destroyBody();
}

VisStaticMeshInstance_cl* vHavokStaticMesh::GetWrappedStaticMesh(int index) const {
  return index == 0 ? m_spInstance.GetPtr() : nullptr;
}

vHavokStaticMesh* vHavokStaticMesh::FromHkRigidBody(const hkpRigidBody* body) {
  if (!body)
    return nullptr;
  const hkUlong data = body->getUserData();
  // Only the static geometry tag is accepted; user data with any other low bits gives null.
  if ((data & 3u) != vHavokPhysicsModule::StaticGeometryTag)
    return nullptr;
  // Clearing the two tag bits gives back the address stored by createBody, which needs this object
  // to be aligned to at least 4 bytes.
  return reinterpret_cast<vHavokStaticMesh*>(data & ~hkUlong(3));
}

void vHavokStaticMesh::createBody() {
  destroyBody();
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  hkpWorld* world = module ? module->GetPhysicsWorld() : nullptr;
  // With no world, no mesh or a mesh of zero triangles, m_pBody stays null, and that is what
  // GetHkRigidBody then returns.
  if (!world || !m_spInstance || !m_spInstance->GetMesh() || m_spInstance->GetMesh()->GetTriangleCount() == 0)
    return;
  hkpShape* shape = module->getMeshShape(m_spInstance->GetMesh(), false);
  if (!shape)
    return;
  hkpRigidBodyCinfo info;
  info.m_shape = shape;
  info.m_motionType = hkpMotion::MOTION_FIXED;
  info.m_friction = m_spInstance->GetFriction();
  info.m_position = vHavokConversionUtils::VisPosToHkPos(m_spInstance->GetPosition());
  info.m_rotation = vHavokConversionUtils::VisMatToHkQuat(m_spInstance->GetRotationMatrix());
  info.m_collisionFilterInfo = hkpGroupFilter::calcFilterInfo(vHavokPhysicsModule::StaticGeometryLayer);
  m_pBody = new hkpRigidBody(info);
  // The body now has the shape, so the reference that came with getMeshShape is given up here.
  shape->removeReference();
  // The tag goes into the low bits of the pointer so that FromHkRigidBody can tell this kind of
  // body apart.
  m_pBody->setUserData(reinterpret_cast<hkUlong>(this) | vHavokPhysicsModule::StaticGeometryTag);
  // The entity is added between markForWrite and unmarkForWrite, so the world is marked for
  // writing while it changes.
  world->markForWrite();
  world->addEntity(m_pBody);
  world->unmarkForWrite();
}

void vHavokStaticMesh::destroyBody() {
  if (!m_pBody)
    return;
  hkpRigidBody* body = m_pBody;
  // The member is cleared before the release, so it never points at a body that has been released.
  m_pBody = nullptr;
  vHavokPhysicsModule::releaseBody(body);
}

void vHavokStaticMesh::onWorldCreated() {
  createBody();
}

void vHavokStaticMesh::onWorldGone() {
  destroyBody();
}
