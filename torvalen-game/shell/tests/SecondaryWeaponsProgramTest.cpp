// Secondary modules equipped in turn (--equip) and used once on a drive: a
// repair kit heals the hurt buggy, the nuke and the drones hurt and kill the
// enemies ahead, the blast wave and the magnetizer push and pull them, the
// railgun, the tesla gun, the homing missiles and the sticky bombs fire;
// each time the cooldown gauge the HUD shows jumps to 1 and falls back to 0,
// where the HUD shows the weapon ready again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

bool modulesBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") && std::filesystem::exists(data / "levels/test_enemies.vscene") &&
         std::filesystem::exists(data / "levels/test_hazards.vscene") &&
         std::filesystem::exists(data / "levels/test_flyers.vscene") &&
         std::filesystem::exists(data / "prefabs/buggy/secondary/drones_1.vprefab");
}

struct Use {
  float usedAt = -1.0f, healthBefore = -1.0f, firstGauge = -1.0f;
  std::vector<float> gauges;  // every second while cooling down
  std::vector<float> healths; // with them
  float readyAt = -1.0f;
  int enemiesDied = 0;
  int hurtEnemies = 0; // enemies hurt in the last 5 s report
  // The nearest enemy's distance from the buggy and its speed away from it
  // at the use and a second later (NaN when there was none).
  float distanceBefore = NAN, distanceAfter = NAN;
  float awayBefore = NAN, awayAfter = NAN;
};

Use useOf(const std::string& log) {
  Use u;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const auto at = line.find("drive: ");
    if (at == std::string::npos)
      continue;
    const char* text = line.c_str() + at;
    float a = 0, b = 0, c = 0;
    if (u.usedAt < 0 &&
        std::sscanf(text, "drive: secondary weapon used at %f s, gauge %f, health %f", &a, &b, &c) == 3) {
      u.usedAt = a;
      u.firstGauge = b;
      u.healthBefore = c;
    } else if (u.usedAt >= 0 && u.readyAt < 0 &&
               std::sscanf(text, "drive: secondary gauge %f at %f s, health %f", &a, &b, &c) == 3) {
      u.gauges.push_back(a);
      u.healths.push_back(c);
    } else if (u.usedAt >= 0 && u.readyAt < 0 &&
               std::sscanf(text, "drive: secondary weapon ready at %f s", &a) == 1) {
      u.readyAt = a;
    } else if (line.find("drive: enemy died: ") != std::string::npos) {
      ++u.enemiesDied;
    } else if (char key[64];
               std::sscanf(text, "drive: nearest enemy %63s at %f m, moving away at %f m/s", key, &a, &b) == 3) {
      const bool later = line.find(" 1 s later") != std::string::npos;
      (later ? u.distanceAfter : u.distanceBefore) = a;
      (later ? u.awayAfter : u.awayBefore) = b;
    }
  }
  return u;
}

struct Case {
  const char* name;
  const char* item;   // inventory id
  const char* scene;
  const char* frames;
  int useFrame;       // the secondary trigger, pressed for 5 frames
  float coolDown;     // seconds
  bool heals;         // the buggy's health rises at the use
  bool kills;         // an enemy dies
  bool readyAgain;    // the drive lasts until the cooldown is over (the hazard road ends at 10 s)
  int pushes;         // 1: the nearest enemy is driven away, -1: drawn in, 0: not looked at
};

class SecondaryWeaponsProgram : public ::testing::TestWithParam<Case> {};

TEST_P(SecondaryWeaponsProgram, UsedOnceItActsAndItsGaugeFallsFromOneToZero) {
  if (!modulesBuilt())
    GTEST_SKIP() << "the game's data (modules, test levels) is not built in this build";
  const Case& c = GetParam();
  ProgramRun run;
  writeFile(run.folder / "use.txt", "10 key Up down\n" + std::to_string(c.useFrame) + " mouse button right down\n" +
                                        std::to_string(c.useFrame + 5) + " mouse button right up\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", c.frames, "--seed", "3", "--drive", c.scene, "--equip", c.item, "--input",
                           (run.folder / "use.txt").string()});
  ASSERT_EQ(run.run(args), 0) << run.errors();
  const std::string log = run.log();
  const Use u = useOf(log);

  ASSERT_GE(u.usedAt, 0.0f) << log;
  // A charged weapon fires when the trigger is let go, 5 frames later; the
  // railgun's cooldown starts when its ray of 0.3 s ends.
  EXPECT_GE(u.usedAt, c.useFrame / 60.0f - 0.05f);
  EXPECT_LE(u.usedAt, c.useFrame / 60.0f + 0.35f);
  EXPECT_NEAR(u.firstGauge, 1.0f, 0.01f);
  ASSERT_FALSE(u.gauges.empty()) << log;
  for (std::size_t i = 1; i < u.gauges.size(); ++i)
    EXPECT_LT(u.gauges[i], u.gauges[i - 1]);
  // One second into the cooldown the gauge has fallen by a second's share.
  EXPECT_NEAR(u.gauges.front(), 1.0f - 1.0f / c.coolDown, 0.02f);
  if (c.readyAgain) {
    ASSERT_GE(u.readyAt, 0.0f) << log;
    EXPECT_NEAR(u.readyAt - u.usedAt, c.coolDown, 0.1f);
    EXPECT_EQ(u.gauges.size(), std::size_t(c.coolDown - 0.5f));
  }

  if (c.heals) {
    ASSERT_LT(u.healthBefore, 0.9f) << "the buggy was not hurt before the repair\n" << log;
    EXPECT_GT(u.healths.front(), u.healthBefore + 0.15f) << log;
  }
  if (c.kills)
    EXPECT_GE(u.enemiesDied, 1) << log;
  if (c.pushes != 0) {
    ASSERT_FALSE(std::isnan(u.awayBefore) || std::isnan(u.awayAfter)) << "no enemy near the use\n" << log;
    // The racing tub keeps a few metres ahead on its own, speeding up: a
    // push throws it far ahead, a pull holds it back.
    if (c.pushes > 0)
      EXPECT_GT(u.distanceAfter - u.distanceBefore, 6.0f) << log;
    else
      EXPECT_LT(u.awayAfter - u.awayBefore, -3.0f) << log;
  }
}

// The hazard road hurts the buggy in its acid before the repair kit is used
// (and ends before the kit's cooldown does); the enemies' road has a racing
// tub a few metres ahead at 5 s; the flyer road has a hornet ahead then and
// lasts past the nuke's long cooldown (the enemies' road may end before it).
INSTANTIATE_TEST_SUITE_P(
    Modules, SecondaryWeaponsProgram,
    ::testing::Values(Case{"repairkit", "42", "levels/test_hazards", "560", 420, 15.0f, true, false, false, 0},
                      Case{"superrepairkit", "57", "levels/test_hazards", "560", 420, 20.0f, true, false, false, 0},
                      Case{"nuke", "69", "levels/test_flyers", "2400", 300, 30.0f, false, true, true, 0},
                      Case{"drones", "60", "levels/test_enemies", "1600", 300, 20.0f, false, true, true, 0},
                      Case{"blastwave", "51", "levels/test_enemies", "720", 300, 5.0f, false, false, true, 1},
                      Case{"themagnetizer", "54", "levels/test_enemies", "780", 300, 6.0f, false, false, true, -1},
                      Case{"railgun", "66", "levels/test_enemies", "600", 300, 2.5f, false, false, true, 0},
                      Case{"teslagun", "63", "levels/test_enemies", "620", 300, 3.0f, false, false, true, 0},
                      Case{"homingmissiles", "48", "levels/test_enemies", "700", 300, 4.0f, false, false, true, 0},
                      Case{"stickybombs", "45", "levels/test_enemies", "620", 300, 3.0f, false, false, true, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
