#pragma once
#include <vector>

#include "physics/kit/hkReferencedObject.h"

class hkpRigidBody;

// Turns a body into a trigger volume: the body no longer has a collision
// response (other bodies pass through it and no contact points are reported
// for it) and, after every step of its world, the volume is told which bodies
// entered and left it. Whoever creates the volume holds its reference;
// releasing the last one gives the body its collision response back. A body
// has at most one volume: a new one replaces the old.
//
// Events, on the thread that steps the world, after the step:
// - ENTERED_EVENT: the body overlaps the volume now and did not after the
//   previous step;
// - LEFT_EVENT: it did and does not any more, or it was removed from the
//   world while inside;
// - ENTERED_AND_LEFT_EVENT: it overlapped the volume as the step started (it
//   was moved there since the previous step) but not after the step;
// - TRIGGER_BODY_LEFT_EVENT: the volume's own body was removed from the world
//   (once for each body that was inside).
// Which bodies can overlap follows the collision filter, as for contacts.
class hkpTriggerVolume : public hkReferencedObject {
public:
  enum EventType {
    ENTERED_EVENT = 1,
    LEFT_EVENT = 2,
    ENTERED_AND_LEFT_EVENT = 3,
    TRIGGER_BODY_LEFT_EVENT = 6,
  };

  explicit hkpTriggerVolume(hkpRigidBody* triggerBody);
  ~hkpTriggerVolume() override;

  virtual void triggerEventCallback(hkpRigidBody* body, EventType type) = 0;

  // Null once the body has been destroyed.
  hkpRigidBody* getTriggerBody() const { return m_body; }
  // The bodies inside after the last step.
  const std::vector<hkpRigidBody*>& getOverlappingBodies() const { return m_inside; }

  // Inside the layer.
  void detachFromBody();
  void insideAtStepStart(hkpRigidBody* body);
  void updateOverlaps(const std::vector<hkpRigidBody*>& insideNow);
  void bodyLeftWorld(hkpRigidBody* body);
  void triggerBodyLeftWorld();

private:
  hkpRigidBody* m_body;
  std::vector<hkpRigidBody*> m_inside;
  std::vector<hkpRigidBody*> m_atStepStart;
};
