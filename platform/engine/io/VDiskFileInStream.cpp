/*
 * Reads a file through a C stdio handle opened in binary mode. The size is taken once from stat
 * when the file is opened, so GetSize does not follow later changes to the file. Each Read adds
 * its byte count to an optional shared counter with relaxed ordering.
 */
#include "engine/io/VDiskFileInStream.h"

#include <sys/stat.h>

std::unique_ptr<VDiskFileInStream> VDiskFileInStream::open(const char* path,
                                                           std::atomic<std::int64_t>* bytesRead) {
  if (!path)
    return nullptr;
  struct stat st {};
  // Rejects directories and other non-regular files, whose st_size is not a count of readable
  // bytes.
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
    return nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (!f)
    return nullptr;
  return std::unique_ptr<VDiskFileInStream>(new VDiskFileInStream(f, path, st.st_size, bytesRead));
}

VDiskFileInStream::VDiskFileInStream(std::FILE* f, std::string path, std::int64_t size,
                                     std::atomic<std::int64_t>* bytesRead)
    : m_file(f), m_path(std::move(path)), m_size(size), m_bytesRead(bytesRead) {}

// Closing here means the handle is released even when Close was never called.
VDiskFileInStream::~VDiskFileInStream() { Close(); }

std::size_t VDiskFileInStream::Read(void* buffer, std::size_t size) {
  const std::size_t n = m_file ? std::fread(buffer, 1, size, m_file) : 0;
  if (m_bytesRead)
    m_bytesRead->fetch_add(std::int64_t(n), std::memory_order_relaxed);
  return n;
}

bool VDiskFileInStream::SetPos(std::int64_t pos) {
  return m_file && pos >= 0 && std::fseek(m_file, static_cast<long>(pos), SEEK_SET) == 0;
}

std::int64_t VDiskFileInStream::GetPos() const { return m_file ? std::ftell(m_file) : 0; }

void VDiskFileInStream::Close() {
  if (m_file) {
    std::fclose(m_file);
    m_file = nullptr;
  }
}
