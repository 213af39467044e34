#include "os/WriteTemporary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>

namespace os {
namespace {

// The writes this process has begun, for the next temporary's name.
std::atomic<unsigned> gCount{0};
// The writes of this process under way: a temporary named with this
// process's id that none of them made is a leftover.
std::atomic<int> gUnderWay{0};
// Names held by something that is no plain file are passed over; a folder
// full of them gets no temporary at all.
constexpr int MaxNamesTried = 16;

std::string temporaryName(std::string_view prefix, pid_t writer, unsigned count) {
  std::string name(prefix);
  name += ".tmp.";
  name += std::to_string(writer);
  name += '.';
  name += std::to_string(count);
  return name;
}

bool isPlainFile(int dir, const std::string& name) {
  struct stat st {};
  return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

int createExclusive(int dir, const std::string& name, mode_t mode) {
  return ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

} // namespace

WriteTemporary::WriteTemporary(int dir, std::string_view prefix, mode_t mode) : m_dir(dir) {
  ++gUnderWay;
  const pid_t self = ::getpid();
  for (int tried = 0; tried < MaxNamesTried; ++tried) {
    m_name = temporaryName(prefix, self, gCount++);
    m_fd = createExclusive(dir, m_name, mode);
    if (m_fd >= 0 || errno != EEXIST)
      break;
    // No write of this process made it: an earlier process with this id
    // was cut off while writing. unlinkat never follows a link.
    if (isPlainFile(dir, m_name) && ::unlinkat(dir, m_name.c_str(), 0) == 0) {
      m_removed = m_name;
      m_fd = createExclusive(dir, m_name, mode);
      if (m_fd >= 0 || errno != EEXIST)
        break;
    }
    errno = EEXIST;
  }
  if (m_fd < 0) {
    const int error = errno;
    m_name.clear();
    errno = error;
  }
}

WriteTemporary::~WriteTemporary() {
  const int error = errno;
  close();
  if (!m_name.empty() && !m_renamed)
    ::unlinkat(m_dir, m_name.c_str(), 0);
  --gUnderWay;
  errno = error;
}

bool WriteTemporary::close() {
  if (m_fd < 0)
    return true;
  const int fd = m_fd;
  m_fd = -1;
  return ::close(fd) == 0;
}

bool WriteTemporary::renameTo(const char* leaf) {
  if (m_name.empty() || m_renamed) {
    errno = ENOENT;
    return false;
  }
  if (::renameat(m_dir, m_name.c_str(), m_dir, leaf) != 0)
    return false;
  m_renamed = true;
  return true;
}

pid_t WriteTemporary::writer(std::string_view name, std::string_view prefix) {
  constexpr std::string_view marker = ".tmp.";
  if (!name.starts_with(prefix) || !name.substr(prefix.size()).starts_with(marker))
    return 0;
  const std::string_view rest = name.substr(prefix.size() + marker.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos)
    return 0;
  pid_t writer = 0;
  unsigned count = 0;
  const char* first = rest.data();
  const char* middle = rest.data() + dot;
  const char* last = rest.data() + rest.size();
  if (std::from_chars(first, middle, writer).ptr != middle ||
      std::from_chars(middle + 1, last, count).ptr != last || writer <= 0 ||
      name != temporaryName(prefix, writer, count))
    return 0;
  return writer;
}

bool WriteTemporary::removeLeftover(int dir, const std::string& name, std::string_view prefix, pid_t& writer) {
  const pid_t found = WriteTemporary::writer(name, prefix);
  if (found <= 0 || !isPlainFile(dir, name))
    return false;
  if (found == ::getpid()) {
    if (gUnderWay.load() > 0)
      return false;
  } else if (::kill(found, 0) == 0 || errno != ESRCH) {
    // A process that runs, under this user or another, may still be writing.
    return false;
  }
  if (::unlinkat(dir, name.c_str(), 0) != 0)
    return false;
  writer = found;
  return true;
}

} // namespace os
