/*
 * Appends every write to the vector and always reports the full size.
 */
#include "engine/io/VMemoryOutStream.h"

std::size_t VMemoryOutStream::Write(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  m_data.insert(m_data.end(), p, p + size);
  return size;
}
