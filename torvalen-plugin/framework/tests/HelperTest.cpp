/*
 * Tests the stand-alone helpers of VantelHelper, VantelNoiseGenerator and VantelRandom. These
 * cover field-of-view conversion, direction matrices, the sfrand generator, one-dimensional noise,
 * weighted random picks, smooth following in the XY plane, quoted-string scanning of streams and
 * data files, directory search, the host name and mouse clicks in a rectangle. Most tests are
 * table-driven: each row holds the inputs and the expected output, and a failing row prints its
 * label or inputs. Tests that change global state restore it before returning: the sfrand seed,
 * the input manager, the mouse and the data directories.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <unistd.h>

#include "TestSupport.h"
#include "engine/core/VRandom.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VMousePC.h"
#include "engine/io/VMemoryInStream.h"
#include "framework/VantelHelper.h"
#include "framework/VantelNoiseGenerator.h"
#include "framework/VantelRandom.h"
#include "vehicles/VantelInputManager.h"

TEST(Helper, FieldOfViewConversions) {
  struct Case {
    float in, aspect, vertical, horizontal;
  };
  // Worked for the second row: tan(30°) / (16/9) = 0.3248, and 2 * atan of that is 35.98°. In the
  // other direction, tan(30°) * (16/9) = 1.0264 gives 91.49°. With aspect 1 both conversions
  // return the input.
  const Case cases[] = {
      {90.0f, 1.0f, 90.0f, 90.0f},
      {60.0f, 16.0f / 9.0f, 35.98339f, 91.49285f},
      {90.0f, 4.0f / 3.0f, 73.73979f, 106.26020f},
  };
  for (const Case& c : cases) {
    // The label prints the input angle and aspect ratio of the failing row.
    EXPECT_NEAR(VantelHelper::getVerticalFOV(c.in, c.aspect), c.vertical, 1e-3f) << c.in << " " << c.aspect;
    EXPECT_NEAR(VantelHelper::getHorizontalFOV(c.in, c.aspect), c.horizontal, 1e-3f)
        << c.in << " " << c.aspect;
  }
}

TEST(Helper, DirectionMatrix) {
  hkvMat3 m;
  VantelHelper::constructDirectionMatrix(hkvVec3(0, 2, 0), m, hkvVec3(0, 0, 1));
  // Column 0 matches direction × up normalised: (0,2,0) × (0,0,1) = (2,0,0), giving (1,0,0).
  EXPECT_TRUE(m.getColumn(0).isEqual(hkvVec3(1, 0, 0)));
  EXPECT_TRUE(m.getColumn(1).isEqual(hkvVec3(0, 2, 0))); // the direction is not normalised
  EXPECT_TRUE(m.getColumn(2).isEqual(hkvVec3(0, 0, 1)));

  VantelHelper::constructDirectionMatrix(hkvVec3(1, 1, 0), m, hkvVec3(0, 0, 1));
  // (1,1,0) × (0,0,1) = (1,-1,0), which normalises to (0.7071, -0.7071, 0).
  EXPECT_TRUE(m.getColumn(0).isEqual(hkvVec3(0.70710677f, -0.70710677f, 0)));
  EXPECT_TRUE(m.getColumn(2).isEqual(hkvVec3(0, 0, 1)));

  // Looking straight up has no side axis: zero columns, never NaN.
  VantelHelper::constructDirectionMatrix(hkvVec3(0, 0, 3), m, hkvVec3(0, 0, 1));
  EXPECT_TRUE(m.getColumn(0).isZero());
  EXPECT_TRUE(m.getColumn(2).isZero());
}

TEST(Helper, SfrandUsesUnsignedArithmeticAndStaysInRange) {
  // The global seed is saved and restored at the end, so other users of sfrand see it unchanged.
  const int saved = VantelHelper::sfrandGlobalSeed;
  // The load-time seed: its first product already has bit 31 set.
  VantelHelper::sfrandGlobalSeed = 3521351;
  EXPECT_FLOAT_EQ(VantelHelper::sfrand(), 0.5593932f);
  // Read as unsigned, the seed after the first draw is above 2^31 = 2147483648, which is the case
  // the test name refers to.
  EXPECT_EQ(static_cast<unsigned>(VantelHelper::sfrandGlobalSeed), 3348771409u);
  EXPECT_FLOAT_EQ(VantelHelper::sfrand(), -0.2784002f);
  EXPECT_FLOAT_EQ(VantelHelper::sfrand(), 0.9318151f);
  // Seeds at the signed extremes and around zero; 2000 draws each must stay in [-1, 1).
  for (int seed : {1, -1, 0x7FFFFFFF, static_cast<int>(0x80000000u)}) {
    VantelHelper::sfrandGlobalSeed = seed;
    for (int i = 0; i < 2000; ++i) {
      float r = VantelHelper::sfrand();
      ASSERT_TRUE(r >= -1.0f && r < 1.0f) << seed << " draw " << i << " gave " << r;
    }
  }
  VantelHelper::sfrandGlobalSeed = saved;
}

TEST(Helper, NoiseGenerator) {
  // One octave at x = 0.5: 0.395 * (8 * 0.5 * 0.75^4 + 1 * -0.5 * 0.75^4)
  // with the gradients of perm[0] = 151 and perm[1] = 160.
  EXPECT_NEAR(VantelNoiseGenerator::noise1(0.5f), 0.395f * 3.5f * 0.31640625f, 1e-6f);
  // Lattice points give 0; negative positions wrap into the table.
  for (float x : {1.0f, 2.0f, 255.0f, 256.0f})
    EXPECT_NEAR(VantelNoiseGenerator::noise1(x), 0.0f, 1e-6f) << x;
  // For negative and zero positions only finiteness and |n| <= 1 are required, not exact values.
  for (float x : {0.0f, -0.25f, -1.0f, -300.5f}) {
    float n = VantelNoiseGenerator::noise1(x);
    EXPECT_TRUE(std::isfinite(n) && std::fabs(n) <= 1.0f) << x;
  }

  // Worked: with frequency 1, lacunarity 2 and persistence 0.5, the three octaves sample at 0.5,
  // 1.0 and 2.0 with weights 1, 0.5 and 0.25. The sum is divided by the total weight, 1.75.
  VantelNoiseGenerator g;
  g.frequency = 1.0f;
  g.persistence = 0.5f;
  g.lacunarity = 2.0f;
  g.octaves = 3;
  g.update(0.5f);
  // The generator's time starts at 0 and advances by the value passed to update.
  EXPECT_FLOAT_EQ(g.time, 0.5f);
  const float expected = (VantelNoiseGenerator::noise1(0.5f) + 0.5f * VantelNoiseGenerator::noise1(1.0f) +
                          0.25f * VantelNoiseGenerator::noise1(2.0f)) /
                         1.75f;
  EXPECT_FLOAT_EQ(g.value, expected);

  // No octaves: silent instead of NaN.
  VantelNoiseGenerator none;
  // With zero octaves the total weight would be 0; the value must come out as 0 instead.
  none.octaves = 0;
  none.update(0.3f);
  EXPECT_EQ(none.value, 0.0f);
}

TEST(Helper, WeightedIndex) {
  // A fixed seed makes the 200 draws below repeat from run to run.
  vSrand(7);
  // An empty list yields index 0.
  EXPECT_EQ(VantelRandom::getWeightedIndex({}), 0);
  std::set<int> zeros, withGap;
  for (int i = 0; i < 200; ++i) {
    zeros.insert(VantelRandom::getWeightedIndex({0, 0}));
    withGap.insert(VantelRandom::getWeightedIndex({0, 0, 7}));
  }
  EXPECT_EQ(zeros, (std::set<int>{1})); // threshold 0 is reached at once
  // Going by the returned values, indices are 1-based: with weights {0, 0, 7} only 1 and 3 ever
  // come back, never the zero-weight middle entry.
  EXPECT_EQ(withGap, (std::set<int>{1, 3}));
  // Negative weights never divide by zero.
  EXPECT_GE(VantelRandom::getWeightedIndex({-1, 0}), 1);
}

TEST(Helper, SmoothFollowXY) {
  struct Case {
    const char* what;
    hkvVec3 target, follower;
    float speed, maxLag, dt;
    hkvVec3 expected;
  };
  // Worked for row two: e = 3, so the factor is (3 - 0.1) / (5 - 0.1) = 0.5918367, and with speed
  // * dt = 1 that is the expected y. Row one's 6 is maxLag 5 plus speed 2 * dt 0.5. The z of the
  // moved point is kept in every row.
  const Case cases[] = {
      {"lagging 10 behind with maxLag 5: 5 behind plus one step",
       {10, 0, 5},
       {0, 0, 0},
       2,
       5,
       0.5f,
       {6, 0, 5}},
      {"inside the lag: eased by (e - 0.1) / (maxLag - 0.1)",
       {0, 3, 1},
       {0, 0, 0},
       1,
       5,
       1,
       {0, 0.5918367f, 1}},
      {"inside 0.1 the step eases to nothing", {0.05f, 0, 0}, {0, 0, 0}, 10, 5, 1, {0, 0, 0}},
      {"maxLag 0.1 never eases", {0.05f, 0, 0}, {0, 0, 0}, 10, 0.1f, 1, {0.05f, 0, 0}},
      {"no distance: unchanged", {2, 2, 9}, {2, 2, 0}, 1, 1, 1, {2, 2, 9}},
  };
  for (const Case& c : cases) {
    hkvVec3 t = c.target;
    VantelHelper::smoothFollowXY(t, c.follower, c.speed, c.maxLag, c.dt);
    EXPECT_TRUE(t.isEqual(c.expected, 1e-4f)) << c.what << ": " << t.x << " " << t.y << " " << t.z;
  }
}

TEST(Helper, QuotedStringScan) {
  struct Case {
    const char* what;
    const char* text;
    const char* suffix;
    std::vector<std::string> expected;
  };
  // Only quoted text that ends in the suffix is returned, in order of appearance. The rows also
  // show that an unquoted suffix, a suffix at offset 0 and an empty suffix yield nothing, and do
  // not eat the next quoted name.
  const Case cases[] = {
      {"one prefab", "SpawnPrefab(\"prefabs/a.vprefab\", 1)", ".vprefab", {"prefabs/a.vprefab"}},
      {"two names", "a = \"x.dds\" b = 'y' c = \"dir/z.dds\"", ".dds", {"x.dds", "dir/z.dds"}},
      {"nothing", "print('hello')", ".lua", {}},
      {"suffix at the very start", ".vprefab and \"b.vprefab\"", ".vprefab", {"b.vprefab"}},
      {"suffix without any quote before it", "x.vprefab y.vprefab", ".vprefab", {}},
      {"unquoted hit does not swallow the next name", "x.vprefab \"b.vprefab\"", ".vprefab", {"b.vprefab"}},
      {"suffix with enemyType near the start", "xenemyType", "enemyType", {}},
      {"empty suffix", "\"a\"", "", {}},
  };
  for (const Case& c : cases) {
    VMemoryInStream in(c.text, std::strlen(c.text));
    std::vector<std::string> got;
    for (const VString& s : VantelHelper::scanQuotedStrings(in, c.suffix))
      got.push_back(s.str());
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(Helper, SearchDirectory) {
  TempFolder dir;
  // Among these, ".hidden.lua" and "sub/e.LUA" must not be found, while "lua" with no dot is; the
  // rows show a case-sensitive match that skips dot files.
  for (const char* f : {"a.lua", "b.txt", ".hidden.lua", "sub/c.lua", "sub/deeper/d.lua", "sub/e.LUA", "lua"})
    writeTextFile(dir.file(f), "x");
  const std::string root = dir.path().string();

  std::vector<std::string> flat;
  // Without recursion only the root's own files are listed; the result is sorted before comparing,
  // since the order of the listing is not relied on.
  EXPECT_EQ(VantelHelper::SearchDirectory(flat, root, "lua", false), 0);
  std::sort(flat.begin(), flat.end());
  EXPECT_EQ(flat, (std::vector<std::string>{root + "/a.lua", root + "/lua"}));

  std::vector<std::string> deep;
  EXPECT_EQ(VantelHelper::SearchDirectory(deep, root, "lua", true), 0);
  std::sort(deep.begin(), deep.end());
  EXPECT_EQ(deep, (std::vector<std::string>{root + "/a.lua", root + "/lua", root + "/sub/c.lua",
                                            root + "/sub/deeper/d.lua"}));

  std::vector<std::string> none;
  // A missing directory still returns 0 and adds nothing.
  EXPECT_EQ(VantelHelper::SearchDirectory(none, root + "/missing", "lua", true), 0);
  EXPECT_TRUE(none.empty());
}

TEST(Helper, ComputerNameIsTheHostName) {
  char buf[256] = {};
  // One byte is held back, so the zero-filled buffer always ends in a terminator.
  ASSERT_EQ(::gethostname(buf, sizeof buf - 1), 0);
  EXPECT_STREQ(VantelHelper::getComputerName().AsChar(), buf);
}

TEST(Helper, MouseClickInRectangle) {
  struct Case {
    const char* what;
    float x, y;
    bool down, downLastFrame, blocked, expected;
  };
  // For the rectangle (10, 20, 100, 200), the rows show that x = 20 on the left edge and y = 100
  // on the bottom edge do not count, and x = 300 is outside. A click needs the button down now but
  // not last frame, with input not blocked.
  const Case cases[] = {
      {"click inside", 50, 50, true, false, false, true},
      {"on the left border line", 20, 50, true, false, false, false},
      {"on the bottom border line", 50, 100, true, false, false, false},
      {"held from the last frame", 50, 50, true, true, false, false},
      {"button up", 50, 50, false, false, false, false},
      {"input blocked by a text entry", 50, 50, true, false, true, false},
      {"outside", 300, 50, true, false, false, false},
  };
  VantelInputManager input;
  // hasMouseClickedRectangle reads inputBlocked through this global, so it points at the local
  // manager and is cleared again after the loop.
  VantelInputManager::sGlobalManager = &input;
  for (const Case& c : cases) {
    Vision::Mouse.reset();
    Vision::Mouse.setPosition(c.x, c.y);
    Vision::Mouse.setButton(31, c.down);
    // latchFrame makes the position and button state set above the current frame's state.
    Vision::Mouse.latchFrame();
    VantelHelper::LeftMouseDownLastFrame = c.downLastFrame;
    input.inputBlocked = c.blocked;
    EXPECT_EQ(VantelHelper::hasMouseClickedRectangle(10, 20, 100, 200), c.expected) << c.what;
  }
  VantelInputManager::sGlobalManager = nullptr;
  VantelHelper::LeftMouseDownLastFrame = false;
  Vision::Mouse.reset();
}

TEST(Helper, QuotedStringsFromDataFiles) {
  TempFolder data;
  writeTextFile(data.file("Scripts/Level1.lua"),
                "SpawnPrefab(\"prefabs/enemies/tank.vprefab\")\n"
                "x = \"textures/a.dds\" SpawnPrefab(\"prefabs/b.vprefab\")\n");
  Vision::File.AddDataDirectory(data.path().c_str());
  std::vector<std::string> got;
  // The file was written as "Scripts/Level1.lua" and is found through backslashes and different
  // letter case. "textures/a.dds" is skipped by the suffix.
  for (const VString& s : VantelHelper::getQuotedStringsFromFile("scripts\\level1.LUA", ".vprefab"))
    got.push_back(s.str());
  EXPECT_EQ(got, (std::vector<std::string>{"prefabs/enemies/tank.vprefab", "prefabs/b.vprefab"}));
  EXPECT_TRUE(VantelHelper::getQuotedStringsFromFile("scripts/missing.lua", ".vprefab").empty());
  // Both a missing file and a null name yield an empty list.
  EXPECT_TRUE(VantelHelper::getQuotedStringsFromFile(nullptr, ".vprefab").empty());
  Vision::File.RemoveDataDirectory(data.path().c_str());
}
