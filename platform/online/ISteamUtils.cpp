/*
 * Stands in for an on-screen keyboard that never opens: both calls answer false.
 */
#include "online/ISteamUtils.h"

bool ISteamUtils::ShowGamepadTextInput(EGamepadTextInputMode, EGamepadTextInputLineMode, const char*,
                                       std::uint32_t) {
  return false;
}

// The text is cleared only when a buffer with room is given.
bool ISteamUtils::GetEnteredGamepadTextInput(char* text, std::uint32_t size) {
  if (text && size > 0)
    text[0] = '\0';
  return false;
}
