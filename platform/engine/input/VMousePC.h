#pragma once
#include "engine/input/VisMouse_cl.h"

// The PC mouse (Vision::Mouse): the mouse with a movement sensitivity.
class VMousePC : public VisMouse_cl {
public:
  // Factor on the reported movement (1 by default). Negative or non-finite
  // values are ignored.
  void SetSensitivity(float sensitivity);
  float GetSensitivity() const { return m_sensitivity; }
};

namespace Vision {
extern VMousePC Mouse;
}
