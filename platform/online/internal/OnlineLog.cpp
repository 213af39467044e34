#include "online/internal/OnlineLog.h"
#include <cstdio>
#include <mutex>

namespace online {
namespace {
std::mutex gMutex;
OnlineLog::Hook gHook;
} // namespace

void OnlineLog::write(const std::string& message) {
  Hook hook;
  {
    std::lock_guard lock(gMutex);
    std::fprintf(stderr, "online: %s\n", message.c_str());
    hook = gHook;
  }
  if (hook)
    hook(message);
}

void OnlineLog::setHook(Hook hook) {
  std::lock_guard lock(gMutex);
  gHook = std::move(hook);
}

} // namespace online
