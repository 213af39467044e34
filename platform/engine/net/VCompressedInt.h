#pragma once
#include <cstdint>

class VArchive;

// A 32-bit unsigned value in one to five archive bytes: seven bits per byte,
// lowest first, the top bit of a byte saying that another follows.
void WriteCompressedInt(VArchive& ar, std::uint32_t value);
// False (and the archive failed) when the bytes run out or encode more than
// 32 bits.
bool ReadCompressedInt(VArchive& ar, std::uint32_t& value);
