/*
 * Serves reads from a borrowed or owned byte block, with a position that SetPos may move anywhere
 * from 0 up to and including the size.
 */
#include "engine/io/VMemoryInStream.h"

#include <algorithm>
#include <cstring>

// Null data is treated as an empty block.
VMemoryInStream::VMemoryInStream(const void* data, std::size_t size, const char* name)
    : m_data(static_cast<const unsigned char*>(data)), m_size(data ? size : 0), m_name(name ? name : "") {}

// m_owned is declared before m_data, so it already holds the moved bytes when m_data takes its
// data().
VMemoryInStream::VMemoryInStream(std::vector<unsigned char> bytes, const char* name)
    : m_owned(std::move(bytes)), m_data(m_owned.data()), m_size(m_owned.size()), m_name(name ? name : "") {}

std::size_t VMemoryInStream::Read(void* buffer, std::size_t size) {
  std::size_t n = std::min(size, m_size - m_pos);
  if (n > 0) {
    std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
  }
  return n;
}

bool VMemoryInStream::SetPos(std::int64_t pos) {
  if (pos < 0 || static_cast<std::size_t>(pos) > m_size)
    return false;
  m_pos = static_cast<std::size_t>(pos);
  return true;
}
