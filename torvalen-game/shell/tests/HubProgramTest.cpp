// The shop hub of a two-player game on one machine, played headless through
// the pads as two players would: the second player walks into the shop, and
// only he can walk out of it again.
#include <gtest/gtest.h>

#include <string>

#include "MenuKeyScript.h"
#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {

bool hubBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/shop_riverbed.vscene");
}

std::string press(int frame, int pad, const char* button) {
  return std::to_string(frame) + " pad " + std::to_string(pad) + " button " + button + " down\n" +
         std::to_string(frame + 3) + " pad " + std::to_string(pad) + " button " + button + " up\n";
}

// The hub as the "shop" start opens it, each step once the screen shows
// it: the shopkeeper greets (either player confirms), player 2 chooses the
// garage, the shopkeeper explains the shop after the walk (confirmed), then
// one of the pads presses back.
std::string shopVisit(int backPad) {
  std::string script = "5 pad 0 connect\n5 pad 1 connect\n";
  script += std::string("10 wait ") + shown::Greeting + "\n";
  script += press(30, 0, "a"); // the greeting
  script += std::string("40 wait ") + shown::ChillOutArea + "\n";
  script += press(60, 1, "a"); // player 2 chooses the garage
  script += std::string("70 wait ") + shown::ShopHelp + "\n";
  script += press(90, 0, "a"); // the shop help
  script += press(190, backPad, "b");
  return script;
}

struct BackCase {
  const char* name;
  int pad;
  bool leaves;
};

class HubProgram : public ::testing::TestWithParam<BackCase> {};

TEST_P(HubProgram, OnlyTheShopperLeavesTheShop) {
  if (!hubBuilt())
    GTEST_SKIP() << "the game's data (database, shop hub scene) is not built in this build";
  const BackCase& c = GetParam();
  ProgramRun run;
  writeFile(run.folder / "visit.txt", shopVisit(c.pad));
  auto args = run.standardArgs();
  args.insert(args.end(),
              {"--frames", "620", "--set", "start=shop", "--input", (run.folder / "visit.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  const std::size_t in = log.find("ShopKeeperLevelMenu: player 2 walks into the shop");
  ASSERT_NE(in, std::string::npos) << log;
  const std::size_t out = log.find("walks back to the chill-out area", in);
  EXPECT_EQ(out != std::string::npos, c.leaves) << log;
  EXPECT_EQ(log.find("player 1 walks"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Pads, HubProgram,
                         ::testing::Values(BackCase{"other_player", 0, false}, BackCase{"shopper", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
