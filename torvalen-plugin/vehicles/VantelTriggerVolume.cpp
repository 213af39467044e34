/*
 * Stores the last body to enter the volume, with its engine component, under a recursive mutex:
 * the physics step writes it through triggerEventCallback, and the main thread reads it through
 * the getters and clears the flag with setEntered(false).
 */
#include "vehicles/VantelTriggerVolume.h"

VantelTriggerVolume::~VantelTriggerVolume() {
  // The held component is released under the lock, so no getter can copy it while it goes.
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_enteringComponent = nullptr;
  m_enteringBody = nullptr;
}

void VantelTriggerVolume::triggerEventCallback(hkpRigidBody* body, EventType type) {
  if (type != ENTERED_EVENT)
    return;
  // The new component's count goes up before the old one's goes down.
  VSmartPtr<vHavokRigidBody> component = vHavokRigidBody::FromHkRigidBody(body);
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_entered = true;
  m_enteringBody = body;
  m_enteringComponent = component;
}

bool VantelTriggerVolume::entered() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_entered;
}

void VantelTriggerVolume::setEntered(bool entered) {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  m_entered = entered;
}

VSmartPtr<vHavokRigidBody> VantelTriggerVolume::enteringComponent() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_enteringComponent;
}

hkpRigidBody* VantelTriggerVolume::enteringBody() const {
  std::lock_guard<std::recursive_mutex> lock(m_lock);
  return m_enteringBody;
}
