/*
 * Writes and reads the variable-length 32-bit integers described in the header.
 */
#include "engine/net/VCompressedInt.h"

#include "engine/io/VArchive.h"

void WriteCompressedInt(VArchive& ar, std::uint32_t value) {
  // The do-loop writes at least one byte, so 0 encodes as the single byte 00.
  do {
    std::uint8_t byte = value & 0x7Fu;
    value >>= 7;
    if (value != 0)
      byte |= 0x80u;
    ar << byte;
  } while (value != 0);
}

bool ReadCompressedInt(VArchive& ar, std::uint32_t& value) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (ar.Remaining() == 0) {
      ar.fail("compressed integer runs past the end of the data");
      return false;
    }
    std::uint8_t byte = 0;
    ar >> byte;
    // The fifth byte may carry only the top four value bits and no continuation flag: 0x0F passes,
    // while 0x10 and 0x8F both fail.
    if (shift == 28 && (byte & 0xF0u) != 0) {
      ar.fail("compressed integer does not fit into 32 bits");
      return false;
    }
    result |= static_cast<std::uint32_t>(byte & 0x7Fu) << shift;
    if ((byte & 0x80u) == 0) {
      value = result;
      return true;
    }
  }
  return false; // unreachable: the fifth byte either ends or fails above
}
