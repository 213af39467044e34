#pragma once
// Test helpers for local sockets that the system names (bound without a
// name of their own: five hexadecimal digits in the abstract namespace):
// binding one, names that no socket has, and the names of a process's
// sockets as any process of the machine finds them.
#include <dirent.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Binds `fd` to a name the system gives; that name ("" when it could not).
inline std::string bindToSystemName(int fd) {
  sockaddr_un own{};
  own.sun_family = AF_UNIX;
  socklen_t length = sizeof own;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof(sa_family_t)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0 ||
      length <= offsetof(sockaddr_un, sun_path) + 1)
    return "";
  return std::string(own.sun_path + 1, length - offsetof(sockaddr_un, sun_path) - 1);
}

// `count` names of that kind that no socket has now.
inline std::vector<std::string> unusedSystemNames(std::size_t count) {
  std::vector<std::string> names;
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM, 0);
  for (unsigned i = 0; probe >= 0 && i < 0x100000 && names.size() < count; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "%05x", 0xfffff - i);
    sockaddr_un there{};
    there.sun_family = AF_UNIX;
    std::memcpy(there.sun_path + 1, name, 5);
    if (::connect(probe, reinterpret_cast<sockaddr*>(&there), offsetof(sockaddr_un, sun_path) + 6) != 0 &&
        errno == ECONNREFUSED)
      names.push_back(name);
  }
  if (probe >= 0)
    ::close(probe);
  return names;
}

// The names of that kind of the sockets of the process `pid`.

inline std::set<std::string> systemNamedSockets(const std::string& pid = "self") {
  std::set<std::string> inodes;
  const std::string fds = "/proc/" + pid + "/fd";
  if (DIR* dir = ::opendir(fds.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      char target[64];
      const ssize_t n = ::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
      const std::string text(target, n > 0 ? static_cast<std::size_t>(n) : 0);
      if (text.rfind("socket:[", 0) == 0 && text.back() == ']')
        inodes.insert(text.substr(8, text.size() - 9));
    }
    ::closedir(dir);
  }
  std::set<std::string> names;
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line); // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refCount, protocol, flags, type, state, inode, path;
    fields >> num >> refCount >> protocol >> flags >> type >> state >> inode >> path;
    if (inodes.count(inode) && path.size() == 6 && path[0] == '@' &&
        path.find_first_not_of("0123456789abcdef", 1) == std::string::npos)
      names.insert(path.substr(1));
  }
  return names;
}
