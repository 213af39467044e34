#pragma once
class hkpContactPointEvent;

// Told about every new contact point of a body it was added to (see
// hkpRigidBody::addContactListener), on the thread that steps the world,
// between collision detection and the solver. Pairs with a trigger volume's
// body produce no contact points. The listener must not add or remove bodies
// from inside the call (such changes wait until the step has ended).
class hkpContactListener {
public:
  virtual ~hkpContactListener() = default;
  virtual void contactPointCallback(const hkpContactPointEvent& event) = 0;
};
