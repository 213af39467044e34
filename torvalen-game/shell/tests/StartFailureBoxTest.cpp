#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ShellTestSupport.h"
#include "os/MessageBox.h"
#include "shell/GameShell.h"
#include "shell/SdlMessageBox.h"
#include "shell/UserFolder.h"

namespace {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos)
      return lines;
    text.remove_prefix(end + 1);
  }
}

// Characters of UTF-8 text.
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (char byte : text)
    n += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
  return n;
}

// The text without its spaces and line breaks: what a layout must keep.
std::string printed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n')
      out += c;
  return out;
}

// The window library's box is as wide as its longest line: it neither wraps
// its text nor keeps to the screen. A window's start turned away by its
// display gave a box 2698 pixels wide (its text listed every video driver
// tried) and a renderer without OpenGL 3.3 one of 1272: both ran off a
// 1280 wide screen. Every box a start that fails can show holds lines that
// fit the smallest screen the game is laid out for, and the box of a
// window that did not open names it without the video's list, which stays
// on stderr and in the log.
TEST(StartFailureBoxes, EveryLineFitsTheSmallestScreen) {
  static_assert(SdlMessageBox::MaxLineLength * SdlMessageBox::WidestCharacter + 2 * SdlMessageBox::MaxMargin <=
                1024);
  // The video's reason of a start whose display turned every try away.
  const std::string refused =
      "Video could not start (sdl): no window can be opened (DISPLAY \":57\", WAYLAND_DISPLAY unset): x11: "
      "X11 driver not available: Could not open the X display \":57\" (the display turned the connection "
      "away; asked 6 times); wayland: wayland not available: no WAYLAND_DISPLAY; KMSDRM: KMSDRM not "
      "available: no card device that can be opened under /dev/dri (tried /dev/dri/card0, /dev/dri/card1)";
  const std::string longFolder = "/home/" + std::string(120, 'p') + "/.local/share/torvalen/online-hub";

  struct Box {
    const char* what;
    GameShell::StartFailure failure;
  };
  std::vector<Box> boxes = {
      {"online services switched off", GameShell::onlineServicesFailure("the online services are switched off")},
      {"hub folder refused",
       GameShell::onlineServicesFailure("the hub folder " + longFolder + " cannot be created or is not a folder")},
      {"no application", GameShell::engineFailure(false, "", "")},
      {"no window", GameShell::engineFailure(true, refused, "")},
      {"a service", GameShell::engineFailure(true, "", "sound")},
      {"an old driver", GameShell::rendererFailure("OpenGL 3.3 is needed, the driver offers 2.1 Mesa 22.3.6")},
  };
  // The documents folder's warning, as the start shows it.
  std::vector<std::string> shown;
  os::MessageBox::setPresenter([&](os::MessageIcon, const std::string& caption, const std::string& text) {
    shown.push_back(caption + "\n" + text);
  });
  UserFolder::fromDocuments({});
  os::MessageBox::setPresenter(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  boxes.push_back({"no documents folder", {"", shown[0].substr(shown[0].find('\n') + 1), {}}});
  // A plug-in that does not load: the engine's fatal error, in its box.
  {
    VMessageCapture capture(true);
    EXPECT_FALSE(GameShell::loadEnginePlugins({"ReplicaBridgePluginThatIsNotThere"}));
    ASSERT_FALSE(capture.fatals.empty());
    boxes.push_back({"a plug-in missing", {"Torvalen", capture.fatals.back(), {}}});
  }

  for (const Box& box : boxes) {
    SCOPED_TRACE(box.what);
    const std::string& text = box.failure.boxText.empty() ? box.failure.text : box.failure.boxText;
    const std::string laidOut = SdlMessageBox::layout(text);
    for (const std::string& line : linesOf(laidOut))
      EXPECT_LE(characters(line), SdlMessageBox::MaxLineLength) << line;
    EXPECT_EQ(printed(laidOut), printed(text)) << laidOut;
  }
  const GameShell::StartFailure noWindow = GameShell::engineFailure(true, refused, "");
  EXPECT_EQ(noWindow.text, "Failed to initialize the engine: the game's window could not be opened (" + refused + ").");
  EXPECT_EQ(noWindow.boxText.find("x11"), std::string::npos) << noWindow.boxText;
  EXPECT_NE(noWindow.boxText.find("the game's window could not be opened."), std::string::npos)
      << noWindow.boxText;
}

// A box's lines are broken at spaces; a word longer than a line is cut
// (between characters, never inside one); the text's own line breaks and
// blank lines stay.
TEST(StartFailureBoxes, LongLinesAreBrokenAtSpaces) {
  const std::size_t n = SdlMessageBox::MaxLineLength;
  const std::string word(n - 10, 'w');
  const std::string umlauts = [&] {
    std::string text;
    for (std::size_t i = 0; i < n + 5; ++i)
      text += "\xC3\xB6"; // o with diaeresis
    return text;
  }();
  const struct {
    const char* what;
    std::string text;
    std::string laidOut;
  } cases[] = {
      {"short", "Could not load it.", "Could not load it."},
      {"at the limit", std::string(n, 'a'), std::string(n, 'a')},
      {"two words", word + " " + word, word + "\n" + word},
      {"line breaks kept", "first\n\nsecond", "first\n\nsecond"},
      {"a long word", "see " + std::string(n + 3, 'x') + " now",
       "see\n" + std::string(n, 'x') + "\n" + "xxx now"},
      {"two-byte characters", umlauts, umlauts.substr(0, 2 * n) + "\n" + umlauts.substr(2 * n)},
      {"spaces run together", "a   b", "a b"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SdlMessageBox::layout(c.text), c.laidOut) << c.what;
}

} // namespace
