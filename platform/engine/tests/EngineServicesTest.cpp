/*
 * Tests engine services: VString formatting and search, a pointer list and a growing array,
 * reference-counted smart pointers, parsing of argument lists, module actions run from command
 * lines, timers driven by a manual clock, and the error reporter with its sinks, fatal hook and
 * log file. Each test drives its type through public calls and compares the results with fixed
 * values, often from a table of cases. Tests that change process-wide state, such as installed
 * clocks, the action manager's enabled flag, or the stderr echo, hook, sinks and log file of
 * Vision::Error, switch it back before they end so later tests see the defaults.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/actions/VAction.h"
#include "engine/actions/VActionManager.h"
#include "engine/actions/VArgList.h"
#include "engine/core/DynArray_cl.h"
#include "engine/core/VModule.h"
#include "engine/core/VPListT.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/time/VClock.h"
#include "engine/time/VDefaultTimer.h"
#include "testing/TempFolder.h"

TEST(VStringTest, FormattingSearchAndReplace) {
  VString s;
  // "%03d" pads 7 to 007 and "%.2f" gives 1.50, so the first dash sits at index 3.
  s.Format("%s-%03d-%.2f", "lvl", 7, 1.5);
  EXPECT_STREQ(s.AsChar(), "lvl-007-1.50");
  EXPECT_EQ(s.Find("007"), 4);
  EXPECT_EQ(s.Find("xyz"), -1);
  // Searching from index 1 skips the leading l and finds the one at index 2.
  EXPECT_EQ(s.Find("l", 1), 2);
  // A start beyond the length gives -1 instead of failing.
  EXPECT_EQ(s.Find("l", 99), -1);
  EXPECT_EQ(s.FindNoCase("LVL"), 0);
  // Returns the number of replacements: both dashes become two underscores each.
  EXPECT_EQ(s.Replace("-", "__"), 2);
  EXPECT_STREQ(s.AsChar(), "lvl__007__1.50");
  // An empty search string matches nothing, so nothing is replaced and 0 is returned.
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(VString("Abc").CompareNoCase("aBC"), 0);
  EXPECT_LT(VString("abc").Compare("abd"), 0);
  EXPECT_TRUE(VString("scene.VSCENE").EndsWithNoCase(".vscene"));
  // A null pointer builds an empty string.
  EXPECT_STREQ(VString(nullptr).AsChar(), "");
  EXPECT_STREQ(VString("hello").Mid(1, 3).AsChar(), "ell");
  // A count past the end returns the whole string.
  EXPECT_STREQ(VString("hello").Left(10).AsChar(), "hello");
  // Long output is not cut.
  std::string longText(5000, 'x');
  EXPECT_EQ(VString::FormatStr("%s", longText.c_str()).GetLength(), 5000);
}

TEST(ContainersTest, PointerListKeepsItsLengthOnRemoval) {
  int a = 1, b = 2, c = 3;
  VPListT<int> list;
  list.Append(&a);
  list.Append(&b);
  // a is already at index 0, so AppendOnce returns that index and does not append.
  EXPECT_EQ(list.AppendOnce(&a), 0);
  list.Append(&c);
  // Remove empties the slot instead of shifting the entries after it, so the length stays 3, slot
  // 1 holds null and c keeps index 2; CountValid counts only the non-null slots.
  EXPECT_TRUE(list.Remove(&b));
  EXPECT_FALSE(list.Remove(&b));
  EXPECT_EQ(list.GetLength(), 3);
  EXPECT_EQ(list[1], nullptr);
  EXPECT_EQ(list.CountValid(), 2);
  EXPECT_EQ(list.Find(&c), 2);
}

TEST(ContainersTest, DynArrayGrowsWithDefaultValues) {
  DynArray_cl<int*> arr(2, nullptr);
  int x = 0;
  // Writing index 5 of a two-element array grows it to six elements; slots 2 to 4 take the nullptr
  // default given to the constructor.
  arr[5] = &x;
  EXPECT_EQ(arr.GetSize(), 6);
  EXPECT_EQ(arr.Get(3), nullptr);
  // Reading past the end returns the default without growing the array.
  EXPECT_EQ(arr.Get(100), nullptr);
  // Slot 0 was never set and still holds the default, so it is reported as free.
  EXPECT_EQ(arr.GetFreePos(), 0);
}

namespace {
// Counts live instances in alive, so a test can see when VSmartPtr deletes an object.
struct Counted : VRefCounter {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() override { --alive; }
};
} // namespace

TEST(SmartPtrTest, ReferencesAreTakenBeforeReleasing) {
  {
    Counted* raw = new Counted;
    VSmartPtr<Counted> p(raw);
    // Assigning the pointer already held must add the new reference before releasing the old one;
    // releasing first would drop the count to 0 and delete raw.
    p = raw; // self-assignment must not delete
    EXPECT_EQ(raw->GetRefCount(), 1);
    VSmartPtr<Counted> q = p;
    EXPECT_EQ(raw->GetRefCount(), 2);
    // q still holds raw, so clearing p leaves it alive.
    p = nullptr;
    EXPECT_EQ(Counted::alive, 1);
    // q held the only reference to raw, so reassigning deletes raw while the new object takes its
    // place, and alive stays 1.
    q = new Counted;
    EXPECT_EQ(Counted::alive, 1);
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST(ArgListTest, ParsingAndTypedAccess) {
  struct Case {
    const char* text;
    int count;
    int index;
    bool isInt;
    bool isFloat;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // Indexes start at 1, so querying 0 or 2 on "5" gives false, 0 and an empty string. Integers
  // also count as floats. "1.5" is a float but reads 0 as an int, and "99999999999" does not fit
  // an int and is only a float. Quotes group "two words" into one argument without the quotes, and
  // "nan" is not read as a number.
  const Case cases[] = {
      {"42", 1, 1, true, true, 42, 42.0f, "42"},
      {"  -7   x", 2, 1, true, true, -7, -7.0f, "-7"},
      {"1.5", 1, 1, false, true, 0, 1.5f, "1.5"},
      {"abc", 1, 1, false, false, 0, 0.0f, "abc"},
      {"\"two words\" 3", 2, 1, false, false, 0, 0.0f, "two words"},
      {"99999999999", 1, 1, false, true, 0, 99999999999.0f, "99999999999"},
      {"", 0, 1, false, false, 0, 0.0f, ""},
      {"5", 1, 0, false, false, 0, 0.0f, ""},
      {"5", 1, 2, false, false, 0, 0.0f, ""},
      {"nan", 1, 1, false, false, 0, 0.0f, "nan"},
  };
  for (const Case& c : cases) {
    VArgList args = VArgList::parse(c.text);
    EXPECT_EQ(args.GetArgCount(), c.count) << c.text;
    EXPECT_EQ(args.IsInt(c.index), c.isInt) << c.text;
    EXPECT_EQ(args.IsFloat(c.index), c.isFloat) << c.text;
    EXPECT_EQ(args.AsInt(c.index), c.asInt) << c.text;
    EXPECT_FLOAT_EQ(args.AsFloat(c.index), c.asFloat) << c.text;
    EXPECT_STREQ(args.AsString(c.index), c.asString) << c.text;
  }
}

namespace {
// The module that owns the test's script action; it is handed to the action manager below.
VModule gActionTestModule(0x10100, "ActionTestModule", "tests", "", nullptr);
// Set only by a successful run of the action, so a failing command leaves the previous value.
int g_lastValue = 0;

class SetValueAction : public VAction {
  VTYPE_DECLARE(SetValueAction)
public:
  // Fails when there is no argument or the first one is not an integer; otherwise stores it and
  // prints a line that ends up in the manager's output.
  VBool execute(VArgList& args) override {
    if (args.GetArgCount() < 1 || !args.IsInt(1))
      return FALSE;
    g_lastValue = args.AsInt(1);
    Print("value is %i", g_lastValue);
    return TRUE;
  }
};
} // namespace
VTYPE_IMPLEMENT(SetValueAction, VAction, &gActionTestModule)

TEST(ActionTest, ModuleActionsRunFromCommandLines) {
  // The action is registered by name on the module before the module is given to the manager.
  gActionTestModule.RegisterScriptAction("setValue", SetValueAction::GetClassTypeId());
  VActionManager* am = Vision::GetActionManager();
  am->RegisterModule(&gActionTestModule);
  am->RegisterModule(&gActionTestModule);
  // Drops earlier output, so the first line of output comes from this test.
  am->clearOutput();

  struct Case {
    const char* line;
    VBool result;
    int value;
  };
  // Command names match regardless of case and of extra spaces. A missing or non-integer argument,
  // an unknown command and an empty line return FALSE and leave 12 from the last success.
  const Case cases[] = {
      {"setValue 5", TRUE, 5},  {"SETVALUE   12", TRUE, 12}, {"setValue", FALSE, 12},
      {"setValue x", FALSE, 12}, {"unknown 3", FALSE, 12},   {"", FALSE, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(am->Execute(c.line), c.result) << c.line;
    EXPECT_EQ(g_lastValue, c.value) << c.line;
  }
  EXPECT_EQ(am->getOutput().front(), "value is 5");

  // While the manager is disabled, even a valid line is refused and the value stays 12.
  am->SetEnabled(false);
  EXPECT_EQ(am->Execute("setValue 1"), FALSE);
  EXPECT_EQ(g_lastValue, 12);
  am->SetEnabled(true);
}

TEST(TimerTest, MeasuresScalesClampsPausesAndFreezes) {
  VManualClock clock;
  // Once installed, the manual clock is the time source, so advance() moves time by exactly the
  // given amount.
  clock.install();
  VSmartPtr<VDefaultTimer> timer = new VDefaultTimer();
  timer->Init();
  // 0.12 s is the largest difference a single Update reports.
  timer->SetMaxTimeDifference(0.12f);

  struct Step {
    double advance;
    float scale;
    bool paused;
    bool frozen;
    float expectedDiff;
  };
  // Scale and flags are set before the clock advances, so each row's settings govern the
  // difference that its own Update reports.
  const Step steps[] = {
      {1.0 / 60, 1.0f, false, false, 1.0f / 60},
      {0.5, 1.0f, false, false, 0.12f},     // clamped to the maximum step
      {0.1, 0.5f, false, false, 0.05f},     // scaled
      {0.1, 1.0f, true, false, 0.0f},       // paused
      {0.1, 1.0f, false, true, 0.0f},       // frozen
      {0.02, 1.0f, false, false, 0.02f},    // time spent frozen is not caught up
  };
  for (const Step& s : steps) {
    timer->SetTimeScale(s.scale);
    timer->SetPaused(s.paused);
    timer->SetFrozen(s.frozen);
    clock.advance(s.advance);
    timer->Update();
    EXPECT_NEAR(timer->GetTimeDifference(), s.expectedDiff, 1e-6);
  }
  // Snapping writes the difference that counts for the frame.
  timer->SetTimeDifference(1.0f / 60);
  double before = timer->GetTime();
  clock.advance(0.01);
  timer->Update();
  // The clock moved only 0.01 s, but GetTime moved by the 1/60 s written before the Update.
  EXPECT_NEAR(timer->GetTime() - before, 1.0 / 60, 1e-6);
  // Restores the default clock for later tests.
  VManualClock::uninstall();
}

TEST(TimerTest, HighResolutionTimerFollowsTheClock) {
  VManualClock clock;
  clock.time = 2.5;
  clock.install();
  // Ticks divided by ticks per second gives seconds, which must equal the manual clock's 2.5.
  EXPECT_DOUBLE_EQ(double(VClock::GetHighResTicks()) / double(VClock::GetHighResResolution()), 2.5);
  VManualClock::uninstall();
}

// Waits on another machine read real time: a run's own frame clock, however
// fast it goes, does not move it; a test installs its own.
TEST(TimerTest, RealTimeIsNotTheFrameClock) {
  VManualClock frames;
  frames.install();
  const double before = VClock::realNow();
  // Moving the frame clock by an hour changes now() but not realNow(); the 600 s bound only leaves
  // room for the test's own run time.
  frames.advance(3600.0);
  EXPECT_DOUBLE_EQ(VClock::now(), 3600.0);
  EXPECT_LT(VClock::realNow() - before, 600.0);
  VManualClock real;
  real.time = 7.0;
  // Installed as real time, the second clock changes realNow() only, and now() keeps the frame
  // clock's 3600.
  real.installAsRealTime();
  EXPECT_DOUBLE_EQ(VClock::realNow(), 7.0);
  EXPECT_DOUBLE_EQ(VClock::now(), 3600.0);
  VManualClock::uninstallRealTime();
  VManualClock::uninstall();
  // With both clocks uninstalled, realNow() reads system time again, which is not earlier than
  // before.
  EXPECT_GE(VClock::realNow(), before);
}

TEST(ErrorTest, FatalHookReplacesTheExitAndSinksSeeEverything) {
  std::vector<std::pair<VisError_cl::Level, std::string>> seen;
  // Turns off the echo, so the messages reach only the sink.
  Vision::Error.setEchoToStderr(false);
  int id = Vision::Error.addSink([&](VisError_cl::Level l, const std::string& t) { seen.emplace_back(l, t); });
  std::string fatalText;
  // Keeps the previous hook so it can be put back; while this hook is set, FatalError calls it
  // instead of ending the program.
  auto old = Vision::Error.setFatalHook([&](const std::string& t) { fatalText = t; });
  Vision::Error.Warning("w %d", 1);
  Vision::Error.SystemMessage("s");
  // The hook gets the formatted text with %s filled in and the rest of the format kept character
  // for character.
  Vision::Error.FatalError("Could not load %s.dArevuz(D)", "vHavok");
  Vision::Error.setFatalHook(old);
  Vision::Error.removeSink(id);
  Vision::Error.setEchoToStderr(true);
  // Three entries: the sink also receives the fatal message, not only the warning and the system
  // message.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, VisError_cl::Level::Warning);
  EXPECT_EQ(seen[0].second, "w 1");
  EXPECT_EQ(seen[1].first, VisError_cl::Level::SystemMessage);
  EXPECT_EQ(fatalText, "Could not load vHavok.dArevuz(D)");
}

// The log file is opened once, not for every message: a file moved away
// while the program runs (as a log rotation does) keeps getting the lines,
// the program's own lines among the messages in order.
TEST(ErrorTest, TheLogFileStaysOpenAndTakesEveryLineInOrder) {
  TempFolder folder;
  const std::string log = folder.file("run.log");
  const std::string moved = folder.file("run.log.1");
  Vision::Error.setEchoToStderr(false);
  ASSERT_TRUE(Vision::Error.setLogFile(log));
  Vision::Error.Warning("first");
  // The file is renamed while open; the open handle follows it, so the lines that follow land in
  // the moved file.
  std::filesystem::rename(log, moved);
  // Written as given, without the level prefix that Warning and SystemMessage add.
  Vision::Error.appendToLogFile("online: second");
  Vision::Error.SystemMessage("third");
  // An empty path closes the log, so the next message is not written to it.
  Vision::Error.setLogFile("");
  Vision::Error.SystemMessage("not logged");
  Vision::Error.setEchoToStderr(true);
  std::ifstream in(moved);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[warning] first\nonline: second\n[info] third\n");
  // Nothing recreated the file under its old name.
  EXPECT_FALSE(std::filesystem::exists(log));
  // Returns false when the file cannot be created, here because its folder does not exist.
  EXPECT_FALSE(Vision::Error.setLogFile(folder.file("no-such-folder/run.log")));
}

TEST(ErrorDeathTest, FatalErrorWithoutHookEndsTheProgram) {
  // Without a hook, FatalError ends the process with FATAL_EXIT_CODE, and the formatted text must
  // appear on stderr.
  EXPECT_EXIT(Vision::Error.FatalError("boom %d", 3), ::testing::ExitedWithCode(VisError_cl::FATAL_EXIT_CODE),
              "boom 3");
}
