#pragma once
// Test helper: the names that the system gave to the local sockets of a
// process (bound without a name of their own: five hexadecimal digits in
// the abstract namespace), as any process of the machine finds them.
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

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
