#pragma once
#include <functional>
#include <string>

namespace os {

enum class MessageIcon { Information, Warning, Error };

// Messages the program must show the user (start-up failures and the like).
// Each goes to stderr, then to the log hook, then to the presenter: the
// windowed program installs one that opens a window and returns when the
// user closes it. Any thread. A message whose whole text is too long for a
// window (a list of what was tried, say) gives the window a short text of
// its own: the whole one stays on stderr and in the log.
class MessageBox {
public:
  using Hook = std::function<void(MessageIcon icon, const std::string& caption, const std::string& text)>;

  // `boxText` is what the presenter shows; empty: the text.
  static void show(const std::string& caption, const std::string& text,
                   MessageIcon icon = MessageIcon::Warning, const std::string& boxText = {});
  static void setLogHook(Hook hook);
  static void setPresenter(Hook presenter);
};

} // namespace os
