#pragma once
#include <vector>

#include "engine/input/VInputOptions.h"

class IVInputDevice;

// Maps device controls to triggers: every trigger has a fixed number of
// alternative slots, each holding at most one device control. A trigger's
// state is the largest value among its alternatives.
class VInputMap {
public:
  VInputMap(int numTriggers, int numAlternatives);
  ~VInputMap();
  VInputMap(const VInputMap&) = delete;
  VInputMap& operator=(const VInputMap&) = delete;

  int GetNumTriggers() const { return m_numTriggers; }
  int GetNumAlternatives() const { return m_numAlternatives; }

  // Puts the control of the device into the trigger's alternative slot
  // (replacing what the slot held). Values up to the dead zone read 0 (see
  // IVInputDevice::applyDeadZone). `digital` turns every value past the dead
  // zone into 1; otherwise analog controls stay continuous. Returns the
  // alternative, or -1 (with a warning, nothing mapped) for a trigger or
  // alternative outside the map.
  int MapInputDeviceControlValue(int trigger, int alternative, IVInputDevice& device, unsigned control,
                                 float deadZone = 0.0f, const VInputOptions& options = VInputOptions(),
                                 bool digital = false);

  // The trigger's value in the current input frame, 0..1: the largest of its
  // alternatives (a single-hit alternative counts only in the frame in which
  // its control became active). 0 for a trigger outside the map.
  float GetTriggerState(int trigger) const;
  // The largest value of the trigger's controls after their dead zones,
  // single hits and the digital setting left aside.
  float GetRawTriggerValue(int trigger) const;

  // Device manager, once per input frame.
  void updateSingleHits();

private:
  struct Mapping {
    IVInputDevice* device = nullptr;
    unsigned control = 0;
    float deadZone = 0.0f;
    bool singleHit = false;
    bool digital = false;
    bool wasActive = false; // single hit: active in the previous frame
    float hitValue = 0.0f;  // single hit: value in the frame it began
  };
  float valueOf(const Mapping& m) const;
  const Mapping* slot(int trigger, int alternative) const;

  int m_numTriggers;
  int m_numAlternatives;
  std::vector<Mapping> m_slots; // trigger-major
};
