/*
 * Implements atomic replacement. create makes a unique temporary file beside the target, Write
 * loops over partial writes, and Close syncs, closes and renames the temporary over the target.
 * Any failure along the way, or destruction before Close, unlinks the temporary so the target
 * stays untouched.
 */
#include "engine/io/VDiskFileOutStream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<VDiskFileOutStream> VDiskFileOutStream::create(const char* path) {
  if (!path || !*path)
    return nullptr;
  std::string temp = std::string(path) + ".tmpXXXXXX";
  // mkstemp rewrites the trailing XXXXXX in place, which is why it is given the mutable data() of
  // temp.
  int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return nullptr;
  // mkstemp creates the file readable by its owner only: keep the mode of
  // the file being replaced, or give a new file the usual 0644.
  struct stat st {};
  ::fchmod(fd, ::stat(path, &st) == 0 ? (st.st_mode & 07777) : 0644);
  return std::unique_ptr<VDiskFileOutStream>(new VDiskFileOutStream(fd, path, temp));
}

VDiskFileOutStream::VDiskFileOutStream(int fd, std::string path, std::string tempPath)
    : m_fd(fd), m_path(std::move(path)), m_tempPath(std::move(tempPath)) {}

VDiskFileOutStream::~VDiskFileOutStream() {
  if (m_fd >= 0) {
    // Never closed: abandon the write.
    ::close(m_fd);
    ::unlink(m_tempPath.c_str());
  }
}

std::size_t VDiskFileOutStream::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed)
    return 0;
  const char* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    ssize_t n = ::write(m_fd, p, left);
    if (n < 0) {
      // Interrupted writes are retried; any other error sets m_failed, so every later Write
      // returns 0.
      if (errno == EINTR)
        continue;
      m_failed = true;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return size - left;
}

bool VDiskFileOutStream::Flush() { return m_fd >= 0 && !m_failed; }

bool VDiskFileOutStream::Close() {
  if (m_fd < 0)
    return false;
  // fsync runs before the rename so the new bytes are on disk before they replace the old file.
  // close runs even when fsync fails, so the descriptor is always released.
  bool ok = !m_failed && ::fsync(m_fd) == 0;
  ok = (::close(m_fd) == 0) && ok;
  m_fd = -1;
  if (ok)
    ok = std::rename(m_tempPath.c_str(), m_path.c_str()) == 0;
  if (!ok)
    ::unlink(m_tempPath.c_str());
  return ok;
}
