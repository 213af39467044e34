#include "os/MessageBox.h"
#include <cstdio>
#include <mutex>

namespace os {
namespace {

std::mutex gMutex;
MessageBox::Hook gLogHook;
MessageBox::Hook gPresenter;

const char* iconName(MessageIcon icon) {
  switch (icon) {
  case MessageIcon::Information:
    return "information";
  case MessageIcon::Warning:
    return "warning";
  case MessageIcon::Error:
    return "error";
  }
  return "message";
}

} // namespace

void MessageBox::show(const std::string& caption, const std::string& text, MessageIcon icon,
                      const std::string& boxText) {
  Hook log, presenter;
  {
    std::lock_guard lock(gMutex);
    std::fprintf(stderr, "%s: %s: %s\n", iconName(icon), caption.c_str(), text.c_str());
    std::fflush(stderr);
    log = gLogHook;
    presenter = gPresenter;
  }
  // Called outside the lock: a presenter waits for the user.
  if (log)
    log(icon, caption, text);
  if (presenter)
    presenter(icon, caption, boxText.empty() ? text : boxText);
}

void MessageBox::setLogHook(Hook hook) {
  std::lock_guard lock(gMutex);
  gLogHook = std::move(hook);
}

void MessageBox::setPresenter(Hook presenter) {
  std::lock_guard lock(gMutex);
  gPresenter = std::move(presenter);
}

} // namespace os
