// The action console on the screen: opened and closed by its keys, typed
// lines run through the action manager, what it draws, and the game input
// that stands still while it is open.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "VirtualInputFixture.h"
#include "engine/actions/VAction.h"
#include "engine/actions/VActionConsole.h"
#include "engine/actions/VActionManager.h"
#include "engine/core/VModule.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VisKey_cl.h"
#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisMessage_cl.h"

namespace {
VModule gConsoleTestModule(0x10100, "ConsoleTestModule", "tests", "", nullptr);
int gConsoleValue = 0;

class SetConsoleValueAction : public VAction {
  VTYPE_DECLARE(SetConsoleValueAction)
public:
  VBool execute(VArgList& args) override {
    if (args.GetArgCount() < 1 || !args.IsInt(1))
      return FALSE;
    gConsoleValue = args.AsInt(1);
    Print("value is %i", gConsoleValue);
    return TRUE;
  }
};
} // namespace
VTYPE_IMPLEMENT(SetConsoleValueAction, VAction, &gConsoleTestModule)

namespace {
constexpr unsigned kGrave = VActionConsole::TOGGLE_KEY;
constexpr unsigned kEscape = VActionConsole::ESCAPE_KEY;
constexpr unsigned kEnter = VActionConsole::ENTER_KEY;
constexpr unsigned kBackspace = VActionConsole::BACKSPACE_KEY;

// Records the texts drawn and counts the quads.
struct Recorder : IVRender2DInterface {
  std::vector<std::string> texts;
  int quads = 0;
  void Draw2DBuffer(int, const VOverlayVertex*, VTextureObject*, const VSimpleRenderState_t&) override {}
  void DrawTexturedQuad(const hkvVec2&, const hkvVec2&, VTextureObject*, const hkvVec2&, const hkvVec2&,
                        VColorRef, const VSimpleRenderState_t&) override {}
  void DrawSolidQuad(const hkvVec2&, const hkvVec2&, VColorRef, const VSimpleRenderState_t&) override {
    ++quads;
  }
  void SetScissorRect(const VRectanglef*) override {}
  void drawText(VisFont_cl*, const hkvVec2&, const char* text, VColorRef, const VSimpleRenderState_t&, float,
                const VRectanglef*) override {
    texts.emplace_back(text);
  }
};

bool writeFile(const std::string& path, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// A data folder holding the engine's message font: one 8 x 8 glyph per
// character the test prints, on one page.
std::string writeMessageFont() {
  const std::string root = ::testing::TempDir() + "console_" + std::to_string(::getpid()) + "/";
  ::mkdir(root.c_str(), 0700);
  ::mkdir((root + "fonts").c_str(), 0700);
  VDdsImage page;
  page.width = 32;
  page.height = 16;
  page.rgba.assign(32 * 16 * 4, 255);
  const std::vector<std::uint8_t> bytes = page.encode();
  writeFile(root + "fonts/console_page.dds", bytes.data(), bytes.size());
  std::string fnt = "info face=\"Test\" size=16\n"
                    "common lineHeight=20 base=16 scaleW=32 scaleH=16 pages=1\n"
                    "page id=0 file=\"console_page.dds\"\n"
                    "chars count=1\n"
                    "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0 chnl=15\n";
  writeFile(root + VisMessage_cl::fontFile, fnt.data(), fnt.size());
  return root;
}

class ActionConsole : public VirtualInputFixture {
protected:
  void SetUp() override {
    VirtualInputFixture::SetUp();
    gConsoleTestModule.RegisterScriptAction("setConsoleValue", SetConsoleValueAction::GetClassTypeId());
    manager().RegisterModule(&gConsoleTestModule);
    manager().SetEnabled(true);
    manager().clearOutput();
    Vision::Console.reset();
    gConsoleValue = 0;
  }
  void TearDown() override {
    Vision::Console.reset();
    manager().SetEnabled(true);
    VirtualInputFixture::TearDown();
  }
  static VActionManager& manager() { return *Vision::GetActionManager(); }
  // One input frame with a key pressed (and released before the next), or
  // text typed.
  void tap(unsigned key, const char* typed = nullptr) {
    input.setKey(key, true);
    if (typed)
      input.typeText(typed);
    step();
    input.setKey(key, false);
  }
  void type(const char* text) {
    input.typeText(text);
    step();
  }
  void step() {
    frame();
    Vision::Console.update();
  }
  bool printed(const std::string& line) const {
    for (const std::string& out : manager().getOutput())
      if (out == line)
        return true;
    return false;
  }
};
} // namespace

// A session at the console, step by step: what each key or typed text
// leaves in the command line and whether the console is open.
TEST_F(ActionConsole, KeysAndTextEditAndRunTheCommandLine) {
  struct Step {
    const char* what;
    unsigned key; // 0: no key, only the text
    const char* typed;
    bool open;
    const char* line;
    int value;
  };
  const Step steps[] = {
      {"the toggle key's own character is not typed", kGrave, "`", true, "", 0},
      {"typed text", 0, "setConsoleValue 7", true, "setConsoleValue 7", 0},
      {"Enter runs the line and empties it", kEnter, nullptr, true, "", 7},
      {"an empty line runs nothing", kEnter, nullptr, true, "", 7},
      {"a line typed and sent in one frame", kEnter, "setConsoleValue 9", true, "", 9},
      {"refused arguments", kEnter, "setConsoleValue x", true, "", 9},
      {"an unknown command", kEnter, "nosuchcommand 1", true, "", 9},
      {"text and a character of two bytes", 0, "ab\xC3\xA9", true, "ab\xC3\xA9", 9},
      {"Backspace takes the whole character back", kBackspace, nullptr, true, "ab", 9},
      {"Backspace again", kBackspace, nullptr, true, "a", 9},
      {"tabs and line breaks are no characters", 0, "\t\n", true, "a", 9},
      {"Escape closes", kEscape, nullptr, false, "", 9},
      {"typing while closed goes nowhere", 0, "abc", false, "", 9},
      {"the toggle key opens it afresh", kGrave, "^", true, "", 9},
      {"and closes it", kGrave, "`", false, "", 9},
  };
  for (const Step& s : steps) {
    if (s.key)
      tap(s.key, s.typed);
    else
      type(s.typed);
    EXPECT_EQ(Vision::Console.isOpen(), s.open) << s.what;
    EXPECT_EQ(Vision::Console.getLine(), s.line) << s.what;
    EXPECT_EQ(gConsoleValue, s.value) << s.what;
  }
  EXPECT_TRUE(printed("> setConsoleValue 7"));
  EXPECT_TRUE(printed("value is 9"));
  EXPECT_TRUE(printed("setConsoleValue failed"));
  EXPECT_TRUE(printed("Unknown command: nosuchcommand"));
  EXPECT_FALSE(printed("nosuchcommand failed"));
}

// While the console is open the game's input stands still and the keyboard
// types; the frame that closes it still belongs to the console, so the
// Escape that closed it does not reach the game.
TEST_F(ActionConsole, GameInputStandsStillUntilTheFrameAfterClosing) {
  tap(kGrave, "`");
  EXPECT_TRUE(manager().IsConsoleActive());
  EXPECT_TRUE(Vision::Key.isTextEntry());
  tap(kEscape);
  EXPECT_FALSE(Vision::Console.isOpen());
  EXPECT_FALSE(Vision::Key.isTextEntry());
  EXPECT_TRUE(manager().IsConsoleActive()) << "the closing frame";
  step();
  EXPECT_FALSE(manager().IsConsoleActive());
}

TEST_F(ActionConsole, ADisabledManagerHasNoConsole) {
  manager().SetEnabled(false);
  tap(kGrave, "`");
  EXPECT_FALSE(Vision::Console.isOpen());
  EXPECT_FALSE(manager().IsConsoleActive());

  // Disabled while open: it closes.
  manager().SetEnabled(true);
  tap(kGrave, "`");
  ASSERT_TRUE(Vision::Console.isOpen());
  manager().SetEnabled(false);
  step();
  EXPECT_FALSE(Vision::Console.isOpen());
  step();
  EXPECT_FALSE(manager().IsConsoleActive());
}

// The line never grows past its limit and never ends in a cut character.
TEST_F(ActionConsole, TheLineKeepsWholeCharactersWithinItsLimit) {
  tap(kGrave, "`");
  type(std::string(VActionConsole::MAX_LINE_BYTES - 1, 'a').c_str());
  type("\xE2\x82\xAC"); // three bytes do not fit in the last one
  EXPECT_EQ(Vision::Console.getLine().size(), VActionConsole::MAX_LINE_BYTES - 1);
  type("b");
  EXPECT_EQ(Vision::Console.getLine().size(), VActionConsole::MAX_LINE_BYTES);
  type("c");
  EXPECT_EQ(Vision::Console.getLine().size(), VActionConsole::MAX_LINE_BYTES);
}

// Open, it draws its box, the last printed lines and the command line with
// its cursor; closed, nothing.
TEST_F(ActionConsole, DrawsTheCommandLineAndTheLastPrintedLines) {
  Recorder closed;
  Vision::Console.render(&closed);
  EXPECT_EQ(closed.quads, 0);
  EXPECT_TRUE(closed.texts.empty());

  for (int i = 0; i < VActionConsole::SHOWN_LINES + 3; ++i)
    manager().Print("line %i", i);
  manager().Print("two\nrows");
  tap(kGrave, "`");
  type("gold");
  const std::string data = writeMessageFont();
  Vision::File.AddDataDirectory(data.c_str());
  Recorder open;
  Vision::Console.render(&open);
  Vision::Console.releaseFont();
  Vision::File.RemoveDataDirectory(data.c_str());
  EXPECT_GT(open.quads, 0);
  EXPECT_EQ(open.texts.back(), "> gold_");
  ASSERT_EQ(int(open.texts.size()), VActionConsole::SHOWN_LINES + 1);
  EXPECT_EQ(open.texts[open.texts.size() - 3], "two");
  EXPECT_EQ(open.texts[open.texts.size() - 2], "rows");
}
