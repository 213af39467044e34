#pragma once
#include <mutex>

#include "engine/core/VSmartPtr.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpTriggerVolume.h"

// The trigger volume of a breakable obstacle: records the body that entered
// it. The kit reports entries from inside the physics step, so the volume
// keeps them under its own lock until the main thread looks.
class VantelTriggerVolume : public hkpTriggerVolume {
public:
  explicit VantelTriggerVolume(hkpRigidBody* triggerBody) : hkpTriggerVolume(triggerBody) {}
  ~VantelTriggerVolume() override;

  // Only entries count; several in one step leave the last one.
  void triggerEventCallback(hkpRigidBody* body, EventType type) override;

  bool entered() const;
  void setEntered(bool entered);
  // The engine body of the last entering body (held until the volume goes).
  VSmartPtr<vHavokRigidBody> enteringComponent() const;
  hkpRigidBody* enteringBody() const;

private:
  bool m_entered = false;
  hkpRigidBody* m_enteringBody = nullptr;
  VSmartPtr<vHavokRigidBody> m_enteringComponent;
  mutable std::recursive_mutex m_lock;
};
