// How the game starts and leaves, end to end: the main program run headless
// as a child process with each start setting, the saves it leaves in the
// online hub, and a player who skips the intro and quits from the main menu.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MenuKeyScript.h"
#include "ProgramRun.h"
#include "shell/ExitCode.h"

namespace {

bool gameBuilt() {
  std::filesystem::path bin = ProgramRun::builtProgram().parent_path();
  return std::filesystem::exists(bin / "libTorvalenEnginePlugin.so") &&
         std::filesystem::exists(bin / "../data/bin/torvalen");
}

int framesRun(const std::string& log) {
  int frames = -1;
  auto pos = log.find("Frame loop ended after ");
  if (pos != std::string::npos)
    std::sscanf(log.c_str() + pos, "Frame loop ended after %d frames", &frames);
  return frames;
}

struct StartCase {
  const char* name;
  const char* start;
  bool spSlot, mpSlot;
};

void PrintTo(const StartCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgramStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ProgramStart, LeavesTheSavesOfItsStart) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in or its database is not built in this build";
  const StartCase& c = GetParam();
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "30"});
  if (*c.start)
    args.insert(args.end(), {"--set", std::string("start=") + c.start});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::filesystem::path saves = run.folder / "hub/storage/1/saves";
  EXPECT_TRUE(std::filesystem::exists(saves / "global.sav")) << run.log();
  EXPECT_EQ(std::filesystem::exists(saves / "slot0_SP.sav"), c.spSlot);
  EXPECT_EQ(std::filesystem::exists(saves / "slot0_MP.sav"), c.mpSlot);
  // No save could not be read or written.
  EXPECT_EQ(run.log().find("Savegame"), std::string::npos) << run.log();
}

INSTANTIATE_TEST_SUITE_P(Starts, ProgramStart,
                         ::testing::Values(StartCase{"intro", "", false, false},
                                           StartCase{"menu", "menu", false, false},
                                           StartCase{"level", "level", true, false},
                                           StartCase{"shop", "shop", false, true},
                                           StartCase{"cutscene", "cutscene", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Space skips the intro splash, Down moves through the main menu to Quit
// (the entries without their screens are passed over), Space asks, and
// `answer` answers at `answerFrame`.
std::string quitQuestionScript(const char* answer, int& answerFrame) {
  std::string script = MenuKeyScript::tapAt(20, "Space", 2);
  int frame = 50;
  for (int i = 0; i < 8; ++i, frame += 20)
    script += MenuKeyScript::tapAt(frame, "Down", 2);
  script += MenuKeyScript::tapAt(frame, "Space", 2);
  answerFrame = frame + 40;
  return script + MenuKeyScript::tapAt(answerFrame, answer, 2);
}

// Space answers yes: the program ends long before its frame limit. Input is
// read first in a frame, so the answer can end the program in the frame of
// its press.
TEST(ProgramFrontEnd, SkipsTheIntroAndQuitsFromTheMainMenuAfterAsking) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in or its database is not built in this build";
  ProgramRun run;
  int frame = 0;
  writeFile(run.folder / "quit.txt", quitQuestionScript("Space", frame));
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "2000", "--input", (run.folder / "quit.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const int frames = framesRun(run.log());
  EXPECT_GE(frames, frame) << run.log();
  EXPECT_LT(frames, frame + 30) << run.log();
}

// Without the answer yes the program runs on to its frame limit.
TEST(ProgramFrontEnd, AnsweringNoKeepsTheGameRunning) {
  if (!gameBuilt())
    GTEST_SKIP() << "the game plug-in or its database is not built in this build";
  ProgramRun run;
  int frame = 0;
  writeFile(run.folder / "no.txt", quitQuestionScript("Escape", frame));
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "500", "--input", (run.folder / "no.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  EXPECT_EQ(framesRun(run.log()), 500) << run.log();
}

} // namespace
