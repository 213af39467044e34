/*
 * Tests ShellOptions::parse, startSeed and, when the game plug-in is built, GameShell::seedRandom.
 * Each test builds an argument list, and parseArgs puts a program name in front of it. The test
 * then checks the parsed fields, the seed picked for a given clock reading, or the helper
 * generator's draws after seeding. A parameterized suite gives bad argument lists and expects
 * parse to fail with an error containing a given fragment. The only state shared across tests is
 * the plug-in's global seed, which its test saves and restores.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/VRandom.h"
#include "shell/GameShell.h"
#include "shell/ShellOptions.h"

#if TORVALEN_HAVE_GAME_PLUGIN
#include "framework/VantelHelper.h"
#endif

namespace {

// The list is taken by value, so putting "torvalen" in as argv[0] leaves the caller's vector
// alone: {"--seed", "42"} reaches parse as three entries with argc 3.
bool parseArgs(std::vector<const char*> args, ShellOptions& options, std::string& error) {
  args.insert(args.begin(), "torvalen");
  return ShellOptions::parse(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ShellOptions, TakesOurOptionsOutAndKeepsTheGameCommandLine) {
  ShellOptions o;
  std::string error;
  // Options are taken out in both "--opt value" and "--opt=value" forms. The words no option
  // claims ("+connect_lobby", "109775241", "-dev") stay in their order and are joined by single
  // spaces into gameCommandLine.
  ASSERT_TRUE(parseArgs({"--headless",
                         "+connect_lobby",
                         "--frames",
                         "600",
                         "109775241",
                         "--user-dir=/tmp/u",
                         "--data-dir",
                         "/d",
                         "--set",
                         "start=menu",
                         "--set=fullscreen = 0",
                         "--input",
                         "in.txt",
                         "--seed=42",
                         "--log",
                         "run.log",
                         "--online-hub",
                         "/hub",
                         "-dev",
                         "--drive",
                         "levels/test_track",
                         "--ai-driver",
                         "--difficulty",
                         "hard",
                         "--until-complete",
                         "--equip",
                         "60",
                         "--equip=9",
                         "--no-drawing"},
                        o, error))
      << error;
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.userDir, "/tmp/u");
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.inputFile, "in.txt");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.logFile, "run.log");
  EXPECT_EQ(o.onlineHub, "/hub");
  EXPECT_EQ(o.driveScene, "levels/test_track");
  EXPECT_TRUE(o.aiDriver);
  // "hard" becomes 2; the bad cases show that "2" itself is refused, so only the names are taken.
  EXPECT_EQ(o.driveDifficulty, 2);
  EXPECT_TRUE(o.untilComplete);
  // --equip may repeat, and its ids add up in the order given: "60" from the spaced form, then 9
  // from "--equip=9".
  EXPECT_EQ(o.driveEquipment, (std::vector<unsigned>{60, 9}));
  EXPECT_TRUE(o.noDrawing);
  using Setting = std::pair<std::string, std::string>;
  // --set splits at the first '=' and keeps the spaces on both sides, so "fullscreen = 0" gives
  // key "fullscreen " and value " 0".
  EXPECT_EQ(o.settings, (std::vector<Setting>{{"start", "menu"}, {"fullscreen ", " 0"}}));
  EXPECT_EQ(o.gameCommandLine, "+connect_lobby 109775241 -dev");
}

TEST(ShellOptions, DefaultsWithoutOptions) {
  ShellOptions o;
  std::string error;
  ASSERT_TRUE(parseArgs({}, o, error));
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.aiDriver);
  EXPECT_EQ(o.driveDifficulty, -1);
  EXPECT_FALSE(o.untilComplete);
  EXPECT_TRUE(o.driveEquipment.empty());
  EXPECT_FALSE(o.noDrawing);
  EXPECT_EQ(o.frames, 0);
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_TRUE(o.settings.empty());
  EXPECT_EQ(o.gameCommandLine, "");
}

TEST(ShellOptions, SeedCoversTheUnsignedRange) {
  ShellOptions o;
  std::string error;
  ASSERT_TRUE(parseArgs({"--seed", "4294967295"}, o, error));
  // 4294967295 is the largest 32-bit unsigned value; the bad cases refuse 4294967296 and -1.
  EXPECT_EQ(o.seed, 4294967295u);
  ASSERT_TRUE(parseArgs({"--seed", "0"}, o, error));
  EXPECT_EQ(o.seed, 0u);
}

// The shared generator's seed: --seed holds in every run, a headless run
// without it repeats, a windowed start takes its seed from the clock.
TEST(ShellOptions, StartSeedFollowsTheOptionsAndTheClock) {
  struct Case {
    std::vector<const char*> args;
    std::uint64_t clock;
    unsigned expected;
  };
  // With --seed the seed is used whatever the clock or --headless says. A headless run without it
  // gives 1 at clock 7 or 1'765'000'000, and also with --frames.
  const Case cases[] = {{{"--seed", "42"}, 7, 42},           {{"--headless", "--seed", "42"}, 7, 42},
                        {{"--seed", "0"}, 7, 0},             {{"--headless"}, 7, 1},
                        {{"--headless"}, 1'765'000'000, 1}, {{"--headless", "--frames", "60"}, 99, 1}};
  for (const Case& c : cases) {
    ShellOptions o;
    std::string error;
    ASSERT_TRUE(parseArgs(c.args, o, error)) << error;
    EXPECT_EQ(o.startSeed(c.clock), c.expected) << c.args.front() << " at " << c.clock;
  }

  // Windowed starts a nanosecond or a second apart: each gets its own seed,
  // and a level's three loading screens are not all picked alike.
  ShellOptions windowed;
  std::string error;
  ASSERT_TRUE(parseArgs({}, windowed, error));
  // The clock reading is in nanoseconds, as the `second` step of 1'000'000'000 shows.
  const std::uint64_t now = 1'765'600'000'000'000'000;
  std::set<unsigned> seeds;
  std::set<int> screens;
  const std::uint64_t second = 1'000'000'000;
  for (std::uint64_t reading : {now, now + 1, now + 2, now + second, now + 2 * second, now + 3 * second}) {
    const unsigned seed = windowed.startSeed(reading);
    seeds.insert(seed);
    // The seed's first draw modulo 3 picks one of three loading screens; six seeds must pick more
    // than one.
    screens.insert(VRandom(seed).next() % 3);
  }
  EXPECT_EQ(seeds.size(), 6u);
  EXPECT_GT(screens.size(), 1u);
  // A windowed seed must never land on 1, the seed that headless runs without --seed repeat.
  EXPECT_EQ(seeds.count(1u), 0u);
}

#if TORVALEN_HAVE_GAME_PLUGIN
// The game's own draws (shots' spread, fuses, what enemies leave) follow
// --seed: two seeds play two games, one seed repeats its game, and a run
// without one starts from the helper generator's fixed start.
TEST(ShellOptions, SeedReachesTheGameplayDraws) {
  // The global seed is put back at the end so later tests see it as before.
  const int saved = VantelHelper::sfrandGlobalSeed;
  const auto draws = [](std::vector<const char*> args) {
    ShellOptions o;
    std::string error;
    EXPECT_TRUE(parseArgs(args, o, error)) << error;
    // The seed is set to a different value before each seeding, so a run without --seed must still
    // reach the fixed first draws checked below.
    VantelHelper::sfrandGlobalSeed = 12345; // as an earlier run left it
    GameShell::seedRandom(o, 7);
    std::vector<float> out;
    for (int i = 0; i < 1000; ++i)
      out.push_back(VantelHelper::sfrand());
    return out;
  };
  // Both headless and windowed starts without --seed, at clock 7, must give the same first three
  // draws.
  for (auto args : {std::vector<const char*>{"--headless"}, std::vector<const char*>{}}) {
    const std::vector<float> fixedStart = draws(args);
    EXPECT_FLOAT_EQ(fixedStart[0], 0.5593932f);
    EXPECT_FLOAT_EQ(fixedStart[1], -0.2784002f);
    EXPECT_FLOAT_EQ(fixedStart[2], 0.9318151f);
  }

  const char* seeds[] = {"1", "424242", "90210", "0", "2", "2147483648", "4294967295"};
  // The set starts with the game played without a seed, so a --seed that repeats the fixed start
  // fails its insert.
  std::set<std::vector<float>> games{draws({"--headless"})};
  for (const char* seed : seeds) {
    const std::vector<float> game = draws({"--headless", "--seed", seed});
    // A given seed must give the same 1000 draws headless and windowed.
    EXPECT_EQ(draws({"--seed", seed}), game) << seed;
    EXPECT_TRUE(games.insert(game).second) << "--seed " << seed << " plays a game already played";
    // No seed leaves the generator stuck or on a short cycle.
    EXPECT_GT(std::set<float>(game.begin(), game.end()).size(), 990u) << seed;
  }
  VantelHelper::sfrandGlobalSeed = saved;
}
#endif

// The arguments of a refused command line and a fragment its error text must contain.
struct BadCase {
  std::vector<const char*> args;
  const char* message;
};

// Lets gtest name a failing case by its arguments, separated by spaces.
void PrintTo(const BadCase& c, std::ostream* os) {
  for (const char* a : c.args)
    *os << a << ' ';
}

class ShellOptionsBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(ShellOptionsBad, RefusedWithAMessage) {
  ShellOptions o;
  std::string error;
  EXPECT_FALSE(parseArgs(GetParam().args, o, error));
  // Only a substring is matched, so a fragment such as "above 0" covers several messages.
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// The cases cover missing values; --frames of 0, negative, with trailing characters or beyond int;
// --seed beyond 32 bits; a --set without a key or '='; values on flag options; unknown options;
// drive options without --drive; and --no-drawing without --headless.
INSTANTIATE_TEST_SUITE_P(
    Args, ShellOptionsBad,
    ::testing::Values(
        BadCase{{"--frames"}, "--frames needs a value"}, BadCase{{"--frames", "0"}, "above 0"},
        BadCase{{"--frames", "-5"}, "above 0"}, BadCase{{"--frames", "12x"}, "above 0"},
        BadCase{{"--frames", "99999999999"}, "above 0"}, BadCase{{"--seed", "4294967296"}, "--seed needs"},
        BadCase{{"--seed", "-1"}, "--seed needs"}, BadCase{{"--set", "novalue"}, "KEY=VALUE"},
        BadCase{{"--set", "=1"}, "KEY=VALUE"}, BadCase{{"--user-dir="}, "--user-dir needs a value"},
        BadCase{{"--headless=yes"}, "takes no value"}, BadCase{{"--fullscreen"}, "unknown option"},
        BadCase{{"--ai-driver"}, "--ai-driver needs --drive SCENE"},
        BadCase{{"--drive", "levels/test_track", "--ai-driver=1"}, "takes no value"},
        BadCase{{"--difficulty", "easy"}, "--difficulty needs --drive SCENE"},
        BadCase{{"--until-complete"}, "--until-complete needs --drive SCENE"},
        BadCase{{"--equip", "60"}, "--equip needs --drive SCENE"},
        BadCase{{"--drive", "levels/test_track", "--equip", "drones"}, "inventory item id"},
        BadCase{{"--drive", "levels/test_track", "--equip", "-1"}, "inventory item id"},
        BadCase{{"--drive", "levels/test_track", "--equip"}, "--equip needs a value"},
        BadCase{{"--no-drawing"}, "--no-drawing needs --headless"},
        BadCase{{"--drive", "levels/test_track", "--difficulty", "2"}, "easy, normal or hard, not '2'"}));

} // namespace
