/*
 * Turns contacts of the owner's Havok body into queued impacts. onStart finds the
 * VantelHavokRigidBody that CanAttachToObject demands and registers the component as a contact
 * listener on its Havok body. stopListening, run from onStop, from the destructor and at every
 * onStart, unregisters it and releases the held component. Each contact point event passes through
 * contactPointCallback, which drops weak contacts, works out what was hit and hands a
 * VantelImpactInfo to HavokManager::addImpact. The archive holds only the threshold.
 */
#include "vehicles/VantelHavokImpactSensor.h"

#include <cmath>

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokStaticMesh.h"
#include "physics/kit/hkContactPoint.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "physics/kit/hkpRigidBody.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelHavokImpactSensor, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokImpactSensor)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelHavokImpactSensor::VantelHavokImpactSensor_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat(
      "mImpactThreshold", &VantelHavokImpactSensor::mImpactThreshold, "2.0",
      "Wie gross muss der Impact mindestens sein, damit er gezählt wird? (etwa 3 = kleiner Impact, 30 = "
      "heftiger impact)");
}

VantelHavokImpactSensor::~VantelHavokImpactSensor() {
  stopListening();
}

// Removes the listener only while the Havok body still exists; the held component is released
// either way.
void VantelHavokImpactSensor::stopListening() {
  if (m_rigidBody && m_rigidBody->GetHkRigidBody())
    m_rigidBody->GetHkRigidBody()->removeContactListener(this);
  m_rigidBody = nullptr;
}

BOOL VantelHavokImpactSensor::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  if (!object->Components().GetComponentOfType(VantelHavokRigidBody::GetClassTypeId())) {
    error = "VantelHavokImpactSensor needs a VantelHavokRigidBody Component on the same VantelBaseEntity.";
    return FALSE;
  }
  return TRUE;
}

void VantelHavokImpactSensor::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokImpactSensor::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mImpactThreshold;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelHavokImpactSensor",
                                        " Komponente"))
    return;
  // Read into a local and copied only after an error-free read, so a short archive keeps the
  // current threshold.
  float threshold = 2.0f;
  ar >> threshold;
  if (!ar.hasError())
    mImpactThreshold = threshold;
}

void VantelHavokImpactSensor::onStart() {
  // Clears any earlier registration first, so repeated starts never register twice.
  stopListening();
  if (!m_owner)
    return;
  m_rigidBody = m_owner->Components().GetComponentOfType<VantelHavokRigidBody>();
  if (m_rigidBody && m_rigidBody->GetHkRigidBody())
    m_rigidBody->GetHkRigidBody()->addContactListener(this);
}

void VantelHavokImpactSensor::onStop() {
  stopListening();
}

void VantelHavokImpactSensor::contactPointCallback(const hkpContactPointEvent& event) {
  // Uses the separating velocity the event carries when there is one; otherwise the event computes
  // it.
  const float separating =
      event.m_separatingVelocity ? *event.m_separatingVelocity : event.getSeparatingVelocity();
  const float strength = std::fabs(separating);
  // The sign is dropped, so approaching and parting contacts count alike. With the default
  // threshold 2, a separating velocity of -3.5 gives strength 3.5 and is queued, while -1.5 is
  // not. A strength that is not a number also fails the test.
  if (!(strength >= mImpactThreshold) || !m_owner || !event.m_contactPoint)
    return;
  // The event names which of its two bodies raised it, and the other index picks the body that was
  // hit.
  const int other = event.m_source == hkpContactPointEvent::SOURCE_A ? 1 : 0;
  const hkpRigidBody* otherBody = event.getBody(other);
  if (!otherBody)
    return;

  VantelImpactInfo impact;
  // The low two bits of the body's user data tell what kind of owner it has.
  const hkUlong tag = otherBody->getUserData() & 3u;
  if (tag == vHavokPhysicsModule::RigidBodyTag) {
    vHavokRigidBody* component = vHavokRigidBody::FromHkRigidBody(otherBody);
    // Contacts with the sensor's own body are dropped, and so are bodies whose component owner is
    // not a VantelBaseEntity.
    if (!component || component == m_rigidBody.GetPtr())
      return;
    VisTypedEngineObject_cl* owner = component->GetOwner();
    if (!owner || !owner->IsOfType(VantelBaseEntity::GetClassTypeId()))
      return;
    impact.otherEntity = static_cast<VantelBaseEntity*>(owner);
  } else if (tag == vHavokPhysicsModule::StaticGeometryTag) {
    vHavokStaticMesh* mesh = vHavokStaticMesh::FromHkRigidBody(otherBody);
    // Static geometry is reported through the first mesh the static body wraps. Without one, the
    // contact is dropped.
    impact.staticMesh = mesh ? mesh->GetWrappedStaticMesh(0) : nullptr;
    if (!impact.staticMesh)
      return;
  } else {
    // Any other owner tag yields no impact.
    return;
  }
  impact.sensorEntity = m_owner;
  impact.contactPosition = vHavokConversionUtils::HkPosToVisPos(event.m_contactPoint->getPosition());
  impact.contactNormal = vHavokConversionUtils::HkVecToVisVec(event.m_contactPoint->getNormal());
  impact.strength = strength;
  // The impact is only queued here; the callback runs inside the physics step.
  HavokManager::addImpact(impact);
}
