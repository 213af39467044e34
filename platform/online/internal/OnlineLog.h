#pragma once
#include <functional>
#include <string>

namespace online {

// Messages of the online services: one line on stderr ("online: ...") and,
// when set, the program's hook (its log). Any thread; messages (and the
// hook calls) come one at a time.
class OnlineLog {
public:
  using Hook = std::function<void(const std::string&)>;

  static void write(const std::string& message);
  static void setHook(Hook hook);
};

} // namespace online
