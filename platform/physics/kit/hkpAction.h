#pragma once
#include <string>
#include <vector>

#include "physics/kit/hkBaseTypes.h"
#include "physics/kit/hkReferencedObject.h"
#include "physics/kit/hkStepInfo.h"
#include "physics/kit/hkpRigidBody.h"

class hkpWorld;

// Something the world applies at the start of every step (one call per fixed
// step) to the bodies it acts on. A world holds a reference to each of its
// actions; the bodies list the actions that act on them (getAction), so an
// action can be found by its name on a body.
class hkpAction : public hkReferencedObject {
public:
  explicit hkpAction(hkUlong userData = 0) : m_userData(userData) {}

  // Runs inside the step, on the thread that steps the world.
  virtual void applyAction(const hkStepInfo& stepInfo) = 0;
  // The bodies the action acts on.
  virtual void getEntities(std::vector<hkpEntity*>& entitiesOut) = 0;
  // One of the action's bodies is being removed from the world.
  virtual void entityRemovedCallback(hkpEntity* entity) = 0;
  // Copies the action for other bodies; actions that cannot be copied return
  // null (the default).
  virtual hkpAction* clone(const std::vector<hkpEntity*>& newEntities) const;
  // The world tells the action when it has joined (its bodies already list
  // it) and just before it leaves (they still do). Actions that keep objects
  // of their own in the world add and remove them here.
  virtual void addedToWorld(hkpWorld*) {}
  virtual void removedFromWorld(hkpWorld*) {}

  hkpWorld* getWorld() const { return m_world; }
  const char* getName() const { return m_name.c_str(); }
  void setName(const char* name) { m_name = name ? name : ""; }
  hkUlong getUserData() const { return m_userData; }
  void setUserData(hkUlong data) { m_userData = data; }

private:
  friend class hkpWorld;
  hkpWorld* m_world = nullptr;
  std::vector<hkpEntity*> m_attachedEntities; // bodies whose action lists name this action
  std::string m_name;
  hkUlong m_userData;
};
