/*
 * Writes a GUID as decimal text and parses it back, refusing empty text, trailing characters and
 * values beyond 64 bits.
 */
#include "net/RakNetGUID.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace RakNet {

const RakNetGUID UNASSIGNED_RAKNET_GUID;

const char* RakNetGUID::ToString() const {
  thread_local char buffers[8][24];
  thread_local unsigned next = 0;
  // Eight rotating per-thread buffers keep up to eight results valid at once, such as several
  // GUIDs in one printf.
  char* out = buffers[next++ % 8];
  std::snprintf(out, 24, "%llu", static_cast<unsigned long long>(g));
  return out;
}

bool RakNetGUID::FromString(const char* text) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno == ERANGE) {
    return false;
  }
  g = value;
  return true;
}

} // namespace RakNet
