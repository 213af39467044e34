// The engine's profiling: element ids, groups, the measuring of spans and
// the roll-over of the figures at the end of every frame, and the console
// command that prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/profiling/VProfiling.h"
#include "engine/profiling/VProfilingScope.h"

namespace {

// The profiling clock of these tests: moves only when a test moves it.
std::int64_t g_now = 0;
// Installed as the tick source, so spans measure exactly the amounts the tests add to g_now.
std::int64_t testTicks() {
  return g_now;
}

class Profiling : public ::testing::Test {
protected:
  void SetUp() override {
    // Each test starts the clock at 1000; the expected figures depend only on how far it moves.
    g_now = 1000;
    profiling.setTickSource(testTicks);
    group = profiling.addGroup("Test group");
    // Two consecutive ids: first and first + 1, named First and Second in the test group below.
    first = profiling.allocateElementIds(2);
    ASSERT_TRUE(profiling.addElement(group, first, "First"));
    ASSERT_TRUE(profiling.addElement(group, first + 1, "Second"));
  }

  // Dereferences getElement without a check, so only ids known to exist are passed here.
  const VProfilingElement& element(int id) const { return *profiling.getElement(id); }

  VProfiling profiling;
  int group = -1;
  int first = -1;
};

TEST_F(Profiling, IdsAreNeverHandedOutTwice) {
  // Seeds the list with the ids already in use: the engine's frame element and the two from SetUp.
  std::vector<int> ids{VProfiling::FRAME_ELEMENT, first, first + 1};
  // Allocates blocks of 1, 3 and 1 ids; each call returns the first id of a consecutive block.
  for (int count : {1, 3, 1}) {
    const int next = profiling.allocateElementIds(count);
    for (int i = 0; i < count; ++i)
      ids.push_back(next + i);
  }
  std::vector<int> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  // On the sorted list, adjacent_find finds any id handed out twice; reaching the end means all
  // ids differ.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // Counts of zero or below are refused with -1.
  EXPECT_EQ(profiling.allocateElementIds(0), -1);
  EXPECT_EQ(profiling.allocateElementIds(-2), -1);
  // An allocated element measures before it has a name; it is not reported.
  const int unnamed = profiling.allocateElementIds(1);
  profiling.start(unnamed);
  g_now += 5;
  profiling.stop(unnamed);
  // The clock moved by 5 between start and stop, so the current frame holds 5 ticks.
  EXPECT_EQ(element(unnamed).frameTicks, 5);
  // Looking up an empty name finds nothing, so the unnamed element stays out of reach.
  EXPECT_EQ(profiling.findElement("Test group", ""), -1);
}

TEST_F(Profiling, GroupsNameTheirElements) {
  // The engine's own element.
  EXPECT_EQ(profiling.findElement("Engine", "Frame"), VProfiling::FRAME_ELEMENT);
  EXPECT_EQ(profiling.findElement("Test group", "Second"), first + 1);
  // Adding an existing group name returns its index instead of making a second group.
  EXPECT_EQ(profiling.addGroup("Test group"), group);
  // The group index is also the position of the group in getGroups.
  EXPECT_EQ(profiling.getGroups()[static_cast<std::size_t>(group)].elements,
            (std::vector<int>{first, first + 1}));
  EXPECT_EQ(element(first + 1).group, group);

  const int other = profiling.addGroup("Other group");
  const int spare = profiling.allocateElementIds(2);
  // Each row must be refused; the checks after the loop show that refusals change no names.
  const struct {
    const char* what;
    int group;
    int id;
    const char* name;
  } refused[] = {
      {"an id never allocated", other, spare + 2, "Late"},
      {"a negative id", other, -1, "Negative"},
      {"an unknown group", other + 1, spare, "Lost"},
      {"an element that has its name", other, first, "Renamed"},
      {"a name the group has", group, spare, "First"},
      {"no name", other, spare, ""},
      {"a null name", other, spare, nullptr},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(profiling.addElement(c.group, c.id, c.name)) << c.what;
  }
  // The refused rename leaves First intact, and spare stays nameless after all the refusals.
  EXPECT_EQ(element(first).name, "First");
  EXPECT_TRUE(element(spare).name.empty());
  // The same name in another group is another element.
  EXPECT_TRUE(profiling.addElement(other, spare, "First"));
  EXPECT_EQ(profiling.findElement("Other group", "First"), spare);
  EXPECT_EQ(profiling.findElement("Test group", "First"), first);
  // An unknown or null group name yields -1.
  EXPECT_EQ(profiling.findElement("No group", "First"), -1);
  EXPECT_EQ(profiling.findElement(nullptr, "First"), -1);
}

// One step of a case: start or stop an element (0 the first, 1 the second,
// 9 an id nobody allocated) after the clock moved by `advance`.
struct Step {
  bool start;
  int element;
  std::int64_t advance;
};

TEST_F(Profiling, SpansAddUpWithinAFrame) {
  // Worked nested case: the outer start is at t, the inner start at t+2, the inner stop at t+10
  // and the outer stop at t+20, giving 20 ticks and 1 call. In the last case the depth is still 1
  // at the end, so no span has closed.
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::int64_t ticks[2];
    std::int64_t calls[2];
  } cases[] = {
      {"one span", {{true, 0, 0}, {false, 0, 15}}, {15, 0}, {1, 0}},
      {"two spans", {{true, 0, 0}, {false, 0, 10}, {true, 0, 100}, {false, 0, 7}}, {17, 0}, {2, 0}},
      {"a nested start counts once, from the outermost start to its stop",
       {{true, 0, 0}, {true, 0, 2}, {false, 0, 8}, {false, 0, 10}},
       {20, 0},
       {1, 0}},
      {"a stop without a start changes nothing",
       {{false, 0, 3}, {true, 0, 0}, {false, 0, 4}},
       {4, 0},
       {1, 0}},
      {"an extra stop after the span changes nothing",
       {{true, 0, 0}, {false, 0, 4}, {false, 0, 9}},
       {4, 0},
       {1, 0}},
      {"an element inside another: each holds its own span",
       {{true, 0, 0}, {true, 1, 3}, {false, 1, 5}, {false, 0, 2}},
       {10, 5},
       {1, 1}},
      {"overlapping elements", {{true, 0, 0}, {true, 1, 3}, {false, 0, 5}, {false, 1, 2}}, {8, 7}, {1, 1}},
      {"an unknown id is ignored", {{true, 9, 0}, {false, 9, 5}, {false, 9, 1}}, {0, 0}, {0, 0}},
      {"a span still running counts nothing yet",
       {{true, 0, 0}, {true, 0, 20}, {false, 0, 20}},
       {0, 0},
       {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh VProfiling per case keeps the figures of one case out of the next.
    VProfiling p;
    p.setTickSource(testTicks);
    const int base = p.allocateElementIds(2);
    for (const Step& s : c.steps) {
      g_now += s.advance;
      // Element 9 maps to base + 100, an id outside the two allocated.
      const int id = s.element == 9 ? base + 100 : base + s.element;
      if (s.start)
        p.start(id);
      else
        p.stop(id);
    }
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(p.getElement(base + i)->frameTicks, c.ticks[i]) << "element " << i;
      EXPECT_EQ(p.getElement(base + i)->frameCalls, c.calls[i]) << "element " << i;
    }
  }
}

TEST_F(Profiling, TheFrameRollsOverOnceAFrame) {
  // Frame 1: 4 ticks in 2 calls.
  for (int i = 0; i < 2; ++i) {
    profiling.start(first);
    g_now += 2;
    profiling.stop(first);
  }
  // Nothing rolls over before update, so the last-frame figures are still zero.
  EXPECT_EQ(element(first).lastCalls, 0);
  // update moves the frame figures into the last-frame figures and the totals, then clears the
  // frame figures.
  profiling.update();
  EXPECT_EQ(element(first).lastTicks, 4);
  EXPECT_EQ(element(first).lastCalls, 2);
  EXPECT_EQ(element(first).frameTicks, 0);
  EXPECT_EQ(element(first).frameCalls, 0);

  // Frame 2: 10 ticks; a span of the second element starts here and ends
  // in frame 3, which it counts in.
  profiling.start(first);
  profiling.start(first + 1);
  g_now += 10;
  profiling.stop(first);
  // first + 1 is still running at this update, so it has no calls in frame 2.
  profiling.update();
  EXPECT_EQ(element(first).lastTicks, 10);
  EXPECT_EQ(element(first).lastCalls, 1);
  EXPECT_EQ(element(first + 1).lastCalls, 0);

  // Frame 3: nothing of the first element.
  g_now += 6;
  profiling.stop(first + 1);
  profiling.update();
  EXPECT_EQ(element(first).lastTicks, 0);
  EXPECT_EQ(element(first).lastCalls, 0);
  // Its span began before frame 2's 10 ticks and ended 6 ticks into frame 3, so all 16 ticks count
  // in frame 3.
  EXPECT_EQ(element(first + 1).lastTicks, 16);
  EXPECT_EQ(element(first + 1).lastCalls, 1);

  EXPECT_EQ(profiling.getFrameCount(), 3);
  // Totals over frames 1 to 3: 4 + 10 + 0 = 14 ticks, 2 + 1 + 0 = 3 calls, and the largest frame
  // is 10.
  EXPECT_EQ(element(first).totalTicks, 14);
  EXPECT_EQ(element(first).totalCalls, 3);
  EXPECT_EQ(element(first).maxTicks, 10);

  // A reset forgets the totals; the last frame stays, and a running span
  // counts once it ends.
  profiling.start(first);
  // The reset happens while first is running; its span survives the reset and counts when it ends.
  profiling.resetFigures();
  EXPECT_EQ(profiling.getFrameCount(), 0);
  EXPECT_EQ(element(first).totalTicks, 0);
  EXPECT_EQ(element(first).totalCalls, 0);
  EXPECT_EQ(element(first).maxTicks, 0);
  EXPECT_EQ(element(first + 1).lastTicks, 16);
  g_now += 3;
  profiling.stop(first);
  profiling.update();
  // Only the 3 ticks of the span that ended after the reset are in the total, and the frame count
  // restarts at 1.
  EXPECT_EQ(element(first).totalTicks, 3);
  EXPECT_EQ(profiling.getFrameCount(), 1);
}

TEST_F(Profiling, TheReportShowsEveryGroupInMilliseconds) {
  profiling.start(first);
  g_now += 1500000; // 1.5 ms
  profiling.stop(first);
  profiling.update();
  profiling.start(first);
  g_now += 500000;
  profiling.stop(first);
  profiling.start(first);
  g_now += 500000;
  profiling.stop(first);
  profiling.update();
  const std::vector<std::string> lines = profiling.report();
  // Frame 1 holds 1.5 ms and frame 2 two 0.5 ms spans, so the last frame is 1.000 in 2 calls, the
  // average (1.5 + 1.0) / 2 = 1.250 and the most 1.500; ticks are nanoseconds shown with three
  // decimals.
  const std::vector<std::string> expected{
      "Profiling over 2 frames (milliseconds):",
      "Engine:",
      "  Frame: last frame 0.000 in 0 calls, average 0.000, most 0.000",
      "Test group:",
      "  First: last frame 1.000 in 2 calls, average 1.250, most 1.500",
      "  Second: last frame 0.000 in 0 calls, average 0.000, most 0.000",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ProfilingClock, TheMonotonicClockNeverGoesBack) {
  // Reads the real clock repeatedly; each reading must be at least the one before.
  std::int64_t before = VProfiling::monotonicTicks();
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = VProfiling::monotonicTicks();
    ASSERT_GE(now, before);
    before = now;
  }
  // Without a source of its own the profiling reads that clock again.
  VProfiling p;
  p.setTickSource(testTicks);
  // Passing null brings back the real clock. If the test source were still used, start would read
  // g_now = -1, so startedAt >= before shows the real clock is in use.
  p.setTickSource(nullptr);
  g_now = -1;
  const int id = p.allocateElementIds(1);
  p.start(id);
  EXPECT_GE(p.getElement(id)->startedAt, before);
  p.stop(id);
  // Real elapsed time may round to zero, so only non-negative ticks and one call are required.
  EXPECT_GE(p.getElement(id)->frameTicks, 0);
  EXPECT_EQ(p.getElement(id)->frameCalls, 1);
}

// The engine's profiling, measured by the scope helper and read through the
// engine's console.
TEST(ProfilingConsole, TheCommandPrintsAndResetsTheFigures) {
  // The profiling here belongs to the engine, so the test restores the real clock and
  // deinitialises the engine at the end.
  ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  VProfiling& engine = Vision::GetProfiling();
  engine.setTickSource(testTicks);
  const int id = engine.allocateElementIds(1);
  ASSERT_TRUE(engine.addElement(engine.addGroup("Console test"), id, "Measured"));
  // The reset makes the frame count and the totals cover only this test's span.
  engine.resetFigures();
  {
    // The constructor starts the element and the destructor stops it at the closing brace, so the
    // span is the 2000000 ticks, or 2 ms, added inside.
    VProfilingScope scope(id);
    g_now += 2000000;
  }
  engine.update();
  VActionManager& console = *Vision::GetActionManager();
  console.clearOutput();
  EXPECT_TRUE(console.Execute("profiling"));
  const std::vector<std::string> printed = console.getOutput();
  EXPECT_EQ(printed, engine.report());
  // A count of 1 is printed as "call", unlike the "calls" in the fixture's report.
  const std::string measured = "  Measured: last frame 2.000 in 1 call, average 2.000, most 2.000";
  EXPECT_NE(std::find(printed.begin(), printed.end(), measured), printed.end());

  console.clearOutput();
  // The test expects the upper-case command name to be accepted, and reset is matched without
  // regard to case.
  EXPECT_TRUE(console.Execute("PROFILING reset"));
  EXPECT_EQ(console.getOutput(), (std::vector<std::string>{"profiling figures reset"}));
  EXPECT_EQ(engine.getFrameCount(), 0);
  EXPECT_EQ(engine.getElement(id)->totalTicks, 0);
  // An unknown single argument makes execute return FALSE, and Execute passes that back.
  EXPECT_FALSE(console.Execute("profiling sideways"));
  engine.setTickSource(nullptr);
  Vision::DeInit();
}

} // namespace
