#pragma once
// Test helper: an X display number that no server on this machine serves
// (neither its lock file nor its socket exists), for runs whose display
// must fail to open; -1 when there is none.
#include <string>

#include <unistd.h>

inline int unservedDisplay() {
  for (int n = 500; n < 1000; ++n) {
    const std::string number = std::to_string(n);
    if (::access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0 &&
        ::access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0)
      return n;
  }
  return -1;
}
