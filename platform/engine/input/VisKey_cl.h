#pragma once
#include <array>

#include "engine/input/IVInputDevice.h"
#include "engine/input/VInputCodeTable.h"

// The keyboard (Vision::Key). Key codes as in VInputCodeTable.
class VisKey_cl : public IVInputDevice {
public:
  // Whether the key is down in the current input frame. A key pressed and
  // released again between two frames counts as down for one frame.
  bool IsPressed(int code) const;
  float GetRawControlValue(unsigned control) const override;

  // Backends: a key went down or up.
  void setKeyDown(unsigned code, bool down);
  void latchFrame() override;
  void reset() override;

private:
  static constexpr unsigned SIZE = VInputCodeTable::MAX_KEY_CODE + 1;
  std::array<bool, SIZE> m_live{};
  std::array<bool, SIZE> m_tapped{}; // went down since the last frame
  std::array<bool, SIZE> m_frame{};
};

namespace Vision {
extern VisKey_cl Key;
}
