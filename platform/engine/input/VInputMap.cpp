/*
 * Keeps a trigger-by-alternative grid of slots and stays registered with the device manager for
 * its whole life. A slot reads its device on demand. The device manager's Update calls
 * updateSingleHits once per frame. For a single-hit slot, that call turns a rising edge into a
 * one-frame hitValue, which GetTriggerState then reads back. Other slots follow the device live.
 */
#include "engine/input/VInputMap.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/input/IVInputDevice.h"
#include "engine/input/VInputDeviceManagerPC.h"

// Negative counts clamp to 0, which gives an empty map where every slot lookup returns null.
VInputMap::VInputMap(int numTriggers, int numAlternatives)
    : m_numTriggers(std::max(0, numTriggers)), m_numAlternatives(std::max(0, numAlternatives)) {
  m_slots.resize(static_cast<size_t>(m_numTriggers) * static_cast<size_t>(m_numAlternatives));
  VInputDeviceManagerPC::addInputMap(this);
}

VInputMap::~VInputMap() {
  VInputDeviceManagerPC::removeInputMap(this);
}

const VInputMap::Mapping* VInputMap::slot(int trigger, int alternative) const {
  if (trigger < 0 || trigger >= m_numTriggers || alternative < 0 || alternative >= m_numAlternatives)
    return nullptr;
  // Trigger-major layout: with 3 alternatives, trigger 2 alternative 1 sits at index 2*3+1 = 7.
  return &m_slots[static_cast<size_t>(trigger) * m_numAlternatives + alternative];
}

int VInputMap::MapInputDeviceControlValue(int trigger, int alternative, IVInputDevice& device,
                                          unsigned control, float deadZone, const VInputOptions& options,
                                          bool digital) {
  auto* m = const_cast<Mapping*>(slot(trigger, alternative));
  if (!m) {
    Vision::Error.Warning("Input map: trigger %d / alternative %d is outside the map (%d x %d)", trigger,
                          alternative, m_numTriggers, m_numAlternatives);
    return -1;
  }
  *m = Mapping{&device, control, deadZone, options.m_bSingleHit, digital};
  // A control that is already held when it is mapped gives no hit until it
  // is released and pressed again.
  m->wasActive = valueOf(*m) > 0.0f;
  return alternative;
}

float VInputMap::valueOf(const Mapping& m) const {
  return m.device ? m.device->GetControlValue(m.control, m.deadZone) : 0.0f;
}

float VInputMap::GetTriggerState(int trigger) const {
  float best = 0.0f;
  for (int a = 0; a < m_numAlternatives; ++a) {
    const Mapping* m = slot(trigger, a);
    if (!m || !m->device)
      continue;
    // A single-hit slot reports only the value latched by updateSingleHits, so between Update
    // calls it does not follow the device.
    float v = m->singleHit ? m->hitValue : valueOf(*m);
    if (m->digital && v > 0.0f)
      v = 1.0f;
    best = std::max(best, v);
  }
  return best;
}

float VInputMap::GetRawTriggerValue(int trigger) const {
  float best = 0.0f;
  for (int a = 0; a < m_numAlternatives; ++a) {
    if (const Mapping* m = slot(trigger, a))
      best = std::max(best, valueOf(*m));
  }
  return best;
}

void VInputMap::updateSingleHits() {
  for (Mapping& m : m_slots) {
    if (!m.device || !m.singleHit)
      continue;
    float v = valueOf(m);
    bool active = v > 0.0f;
    m.hitValue = active && !m.wasActive ? v : 0.0f;
    m.wasActive = active;
  }
}
