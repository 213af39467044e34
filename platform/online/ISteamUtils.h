#pragma once
#include "online/SteamTypes.h"
#include <cstdint>

// The on-screen keyboard. There is none here: it never opens, so callers
// take their keyboard path, and GamepadTextInputDismissed_t never comes.
class ISteamUtils {
public:
  // Always false (did not open).
  bool ShowGamepadTextInput(EGamepadTextInputMode mode, EGamepadTextInputLineMode lineMode,
                            const char* description, std::uint32_t maxCharacters);
  // Nothing was entered: writes an empty text when there is room and answers false.
  bool GetEnteredGamepadTextInput(char* text, std::uint32_t size);
};
