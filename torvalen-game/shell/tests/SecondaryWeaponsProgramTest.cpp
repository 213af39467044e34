// Secondary modules equipped in turn (--equip) and used once on a drive: a
// repair kit heals the hurt buggy, the nuke and the drones hurt and kill the
// enemies ahead, the blast wave and the magnetizer push and pull them; each
// time the cooldown gauge the HUD shows jumps to 1 and falls back to 0.
#include <gtest/gtest.h>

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
  EXPECT_NEAR(u.usedAt, c.useFrame / 60.0f, 0.1f);
  EXPECT_FLOAT_EQ(u.firstGauge, 1.0f);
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
}

// The hazard road hurts the buggy in its acid before the repair kit is used
// (and ends before the kit's cooldown does); the enemies' road has a racing
// tub a few metres ahead at 5 s; the flyer road has a hornet ahead then and
// lasts past the nuke's long cooldown (the enemies' road may end before it).
INSTANTIATE_TEST_SUITE_P(
    Modules, SecondaryWeaponsProgram,
    ::testing::Values(Case{"repairkit", "42", "levels/test_hazards", "560", 420, 15.0f, true, false, false},
                      Case{"superrepairkit", "57", "levels/test_hazards", "560", 420, 20.0f, true, false, false},
                      Case{"nuke", "69", "levels/test_flyers", "2400", 300, 30.0f, false, true, true},
                      Case{"drones", "60", "levels/test_enemies", "1600", 300, 20.0f, false, true, true},
                      Case{"blastwave", "51", "levels/test_enemies", "720", 300, 5.0f, false, false, true},
                      Case{"themagnetizer", "54", "levels/test_enemies", "780", 300, 6.0f, false, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
