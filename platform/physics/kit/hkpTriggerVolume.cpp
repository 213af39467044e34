/*
 * Keeps a trigger volume's record of which bodies overlap it and turns changes in that record into
 * events. During a step the world layer reports bodies that overlap as the step starts through
 * insideAtStepStart; after the step it hands the whole overlapping set to updateOverlaps, which
 * compares it with the set from the step before. bodyLeftWorld and triggerBodyLeftWorld report
 * removals between steps. Each path that raises events holds an extra reference while it calls
 * triggerEventCallback, because a callback may drop the last outside reference.
 */
#include "physics/kit/hkpTriggerVolume.h"

#include <algorithm>

#include "physics/kit/hkpRigidBody.h"

namespace {

bool contains(const std::vector<hkpRigidBody*>& list, const hkpRigidBody* body) {
  return std::find(list.begin(), list.end(), body) != list.end();
}

} // namespace

hkpTriggerVolume::hkpTriggerVolume(hkpRigidBody* triggerBody) : m_body(triggerBody) {
  if (!m_body)
    return;
  // The body's previous volume is detached first (its body pointer nulled, its lists emptied), so
  // that it raises no more events and its destructor leaves this volume in place.
  if (hkpTriggerVolume* old = m_body->getTriggerVolume())
    old->detachFromBody();
  m_body->setTriggerVolume(this);
}

hkpTriggerVolume::~hkpTriggerVolume() {
  // A detached volume skips this, so destroying it does not unhook the volume that replaced it.
  if (m_body)
    m_body->setTriggerVolume(nullptr);
}

void hkpTriggerVolume::detachFromBody() {
  m_body = nullptr;
  m_inside.clear();
  m_atStepStart.clear();
}

void hkpTriggerVolume::insideAtStepStart(hkpRigidBody* body) {
  if (!contains(m_atStepStart, body))
    m_atStepStart.push_back(body);
}

void hkpTriggerVolume::updateOverlaps(const std::vector<hkpRigidBody*>& insideNow) {
  // Events may release this volume: it stays alive until the end.
  addReference();
  std::vector<hkpRigidBody*> before = std::move(m_inside);
  std::vector<hkpRigidBody*> atStart = std::move(m_atStepStart);
  // m_inside already holds the new set while the callbacks run, so getOverlappingBodies inside a
  // callback returns the state after the step.
  m_inside = insideNow;
  m_atStepStart.clear();
  // m_body is checked before each event because a callback may detach the volume; once it does, no
  // further events are raised.
  for (hkpRigidBody* b : insideNow)
    if (!contains(before, b) && m_body)
      triggerEventCallback(b, ENTERED_EVENT);
  for (hkpRigidBody* b : before)
    if (!contains(insideNow, b) && m_body)
      triggerEventCallback(b, LEFT_EVENT);
  // A body already in `before` or in `insideNow` has had ENTERED or LEFT, so only a body that was
  // inside at neither check gets ENTERED_AND_LEFT_EVENT.
  for (hkpRigidBody* b : atStart)
    if (!contains(before, b) && !contains(insideNow, b) && m_body)
      triggerEventCallback(b, ENTERED_AND_LEFT_EVENT);
  removeReference();
}

void hkpTriggerVolume::bodyLeftWorld(hkpRigidBody* body) {
  // A LEFT_EVENT is raised only for a body that was in the last reported set.
  std::erase(m_atStepStart, body);
  if (!contains(m_inside, body))
    return;
  std::erase(m_inside, body);
  addReference();
  triggerEventCallback(body, LEFT_EVENT);
  removeReference();
}

void hkpTriggerVolume::triggerBodyLeftWorld() {
  std::vector<hkpRigidBody*> before = std::move(m_inside);
  m_inside.clear();
  m_atStepStart.clear();
  addReference();
  // Each body that was inside gets TRIGGER_BODY_LEFT_EVENT instead of LEFT_EVENT.
  for (hkpRigidBody* b : before)
    triggerEventCallback(b, TRIGGER_BODY_LEFT_EVENT);
  removeReference();
}
