#include "engine/input/VisKey_cl.h"

namespace Vision {
VisKey_cl Key;
}

bool VisKey_cl::IsPressed(int code) const {
  return code >= 0 && code < static_cast<int>(SIZE) && m_frame[code];
}

float VisKey_cl::GetRawControlValue(unsigned control) const {
  return control < SIZE && m_frame[control] ? 1.0f : 0.0f;
}

void VisKey_cl::setKeyDown(unsigned code, bool down) {
  if (code >= SIZE)
    return;
  m_live[code] = down;
  if (down)
    m_tapped[code] = true;
}

void VisKey_cl::latchFrame() {
  for (unsigned i = 0; i < SIZE; ++i) {
    m_frame[i] = m_live[i] || m_tapped[i];
    m_tapped[i] = false;
  }
}

void VisKey_cl::reset() {
  m_live.fill(false);
  m_tapped.fill(false);
  m_frame.fill(false);
}
