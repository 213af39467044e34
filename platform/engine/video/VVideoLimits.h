#pragma once
#include <string>

// Sizes every video backend accepts.
namespace VVideoLimits {
inline constexpr int maxSize = 16384;

// False with a reason for a size no backend can show.
bool isValidSize(int width, int height, std::string& error);
} // namespace VVideoLimits
