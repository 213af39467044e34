/*
 * Checks the path a message box message takes. show writes "icon: caption: text" to stderr, then
 * calls the log hook, then the presenter, and the icon defaults to Warning. An optional fourth
 * argument gives the presenter a shorter text, while stderr and the log keep the full one.
 */
#include "os/MessageBox.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(MessageBox, GoesToStderrThenTheLogThenThePresenter) {
  std::vector<std::string> seen;
  // The hooks record their calls in order into seen, so the order of log and box can be checked.
  os::MessageBox::setLogHook([&](os::MessageIcon icon, const std::string& caption, const std::string& text) {
    EXPECT_EQ(icon, os::MessageIcon::Warning);
    seen.push_back("log " + caption + "|" + text);
  });
  os::MessageBox::setPresenter([&](os::MessageIcon, const std::string& caption, const std::string& text) {
    seen.push_back("box " + caption + "|" + text);
  });

  // stderr is captured around each call because show writes its line there whether or not hooks
  // are set.
  testing::internal::CaptureStderr();
  os::MessageBox::show("Couldn't init Steam API",
                       "The online services did not start: the online services are switched off.");
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_NE(err.find("warning: Couldn't init Steam API: The online services did not start:"),
            std::string::npos);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(
      seen[0],
      "log Couldn't init Steam API|The online services did not start: the online services are switched off.");
  EXPECT_EQ(
      seen[1],
      "box Couldn't init Steam API|The online services did not start: the online services are switched off.");

  // A short text for the window: the whole one goes to stderr and the log.
  seen.clear();
  testing::internal::CaptureStderr();
  // The fourth argument is the shorter text; only the box entry must use it.
  os::MessageBox::show("Error", "the window could not be opened (x11: refused, asked 6 times)",
                       os::MessageIcon::Warning, "the window could not be opened");
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("warning: Error: the window could not be opened (x11: refused, asked 6 times)"),
            std::string::npos);
  EXPECT_EQ(seen, (std::vector<std::string>{"log Error|the window could not be opened (x11: refused, asked 6 times)",
                                            "box Error|the window could not be opened"}));

  // With both hooks cleared, show still writes to stderr, and seen stays at its two earlier
  // entries.
  os::MessageBox::setLogHook(nullptr);
  os::MessageBox::setPresenter(nullptr);
  testing::internal::CaptureStderr();
  os::MessageBox::show("Error", "no hooks", os::MessageIcon::Error);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("error: Error: no hooks"), std::string::npos);
  EXPECT_EQ(seen.size(), 2u);
}

} // namespace
