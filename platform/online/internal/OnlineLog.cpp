#include "online/internal/OnlineLog.h"
#include <cstdio>
#include <mutex>

namespace online {
namespace {
// Recursive: a hook that itself reports something does not deadlock.
std::recursive_mutex gMutex;
OnlineLog::Hook gHook;
} // namespace

void OnlineLog::write(const std::string& message) {
  std::lock_guard lock(gMutex); // one message at a time, also through the hook
  std::fprintf(stderr, "online: %s\n", message.c_str());
  if (gHook)
    gHook(message);
}

void OnlineLog::setHook(Hook hook) {
  std::lock_guard lock(gMutex);
  gHook = std::move(hook);
}

} // namespace online
