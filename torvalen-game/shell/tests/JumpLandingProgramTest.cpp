// Every jump of the story's levels, each alone on a straight as the track
// builder builds it (a run-up, the jump, a run-out to the finish), driven by
// the built program with the throttle held from the start and no steering,
// headless and undrawn: the buggy comes down at speed and still drives at
// speed a second after the landing, on to the finish. Neither the kicker's
// lip nor the road it lands on catches its chassis.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackScene.h"
#include "shell/ExitCode.h"

namespace {

namespace fs = std::filesystem;

// The straight around each jump: long enough a run-up for the buggy's top
// speed, as a player comes to a jump, and a run-out past the landing's
// second.
constexpr float JumpRunUp = 150.0f;
constexpr float JumpRunOut = 100.0f;
// A landing that drives on keeps more than this, also with the throttle let
// go before the lip; one that catches the chassis drops far below it.
constexpr float KeptKmh = 110.0f;
// A last resort: the run ends at the finish, some 10 s of game time.
constexpr int JumpRunFrames = 3000;

struct StoryJump {
  std::string act;       // "castle"
  std::string level;     // "castle_06"
  int number = 0;        // the level's first jump is 1
  std::string statement; // "jump 10.6 1.7 gap=5 rise=-1.3"
  std::string scene() const { return "levels/jump_" + level + "_" + std::to_string(number); }
};

void PrintTo(const StoryJump& jump, std::ostream* out) {
  *out << jump.level << " jump " << jump.number << " (" << jump.statement << ")";
}

fs::path storyTracks() {
  return fs::path(TORVALEN_SOURCE_DIR) / "data/tracks/levels";
}

// The jump statements of the act's ten levels, in their order.
std::vector<StoryJump> storyJumps(const std::string& act) {
  std::vector<StoryJump> jumps;
  for (int n = 1; n <= 10; ++n) {
    const std::string level = act + (n < 10 ? "_0" : "_") + std::to_string(n);
    std::ifstream in(storyTracks() / (level + ".track"));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      line = line.substr(0, line.find('#'));
      const std::size_t from = line.find_first_not_of(" \t");
      if (from == std::string::npos || line.compare(from, 5, "jump ") != 0)
        continue;
      line = line.substr(from, line.find_last_not_of(" \t\r") + 1 - from);
      jumps.push_back({act, level, ++number, line});
    }
  }
  return jumps;
}

// The description of a jump's straight.
std::string jumpTrack(const StoryJump& jump) {
  return "theme " + jump.act + "\nwidth 10.5\nstart 0 0 0 0\nenemies none\nstraight " +
         std::to_string(JumpRunUp) + "\n" + jump.statement + "\nstraight " + std::to_string(JumpRunOut) +
         "\n";
}

// The scenes of an act's jumps in a data folder of their own that mirrors
// the built one, built by the track builder and exported together on the
// first call.
struct JumpScenes {
  TempFolder folder;
  fs::path data;
  std::string error;
};

const JumpScenes& jumpScenes(const std::string& act) {
  static std::map<std::string, std::unique_ptr<JumpScenes>> built;
  std::unique_ptr<JumpScenes>& scenes = built[act];
  if (scenes)
    return *scenes;
  scenes = std::make_unique<JumpScenes>();
  scenes->data = mirroredData(scenes->folder.path(), {"levels", "meshes/tracks", "scripts/levels"});
  const fs::path sources = scenes->folder / "tracks";
  fs::create_directories(sources);
  std::vector<std::string> exportArgs{"--plugin",     "TorvalenEnginePlugin",
                                      "--plugin",     "ReplicaBridgePlugin",
                                      "--data-dir",   (fs::path(TORVALEN_SOURCE_DIR) / "data").string(),
                                      "--output-dir", scenes->data.string()};
  for (const StoryJump& jump : storyJumps(act)) {
    const std::string name = jump.level + "_" + std::to_string(jump.number);
    TrackDescription description;
    TrackGeometry geometry;
    std::string error;
    const fs::path xml = sources / (name + ".xml");
    if (!description.parse(jumpTrack(jump), name + ".track") || !geometry.build(description) ||
        !TrackScene::write(description, geometry, jump.scene(), name + ".track", scenes->data.string(),
                           xml.string(), error)) {
      for (const TrackDescription::Error& e :
           description.errors.empty() ? geometry.errors() : description.errors)
        error += "\n" + e.file + ":" + std::to_string(e.line) + ": " + e.reason;
      scenes->error = "the straight of " + name + " does not build: " + error;
      return *scenes;
    }
    exportArgs.insert(exportArgs.end(), {xml.string(), jump.scene() + ".vscene"});
  }
  ProgramRun exporter;
  exporter.program = ProgramRun::builtProgram().parent_path() / "torvalen-export";
  if (exporter.run(exportArgs) != 0)
    scenes->error = "the export of the jumps' scenes failed:\n" + exporter.errors() + exporter.output();
  return *scenes;
}

struct Landing {
  bool found = false;
  float at = 0, metres = 0, flight = 0, kmh = 0, kmhLater = 0;
};

// The first landing the drive reported.
Landing firstLanding(const std::string& log) {
  Landing l;
  const std::size_t at = log.find("drive: landing at ");
  l.found =
      at != std::string::npos &&
      std::sscanf(log.c_str() + at,
                  "drive: landing at %f s, %f m, after %f s in the air: %f km/h, %f km/h a second later",
                  &l.at, &l.metres, &l.flight, &l.kmh, &l.kmhLater) == 5;
  return l;
}

std::string jumpTestName(const ::testing::TestParamInfo<StoryJump>& info) {
  return info.param.level + "_jump" + std::to_string(info.param.number);
}

class JumpLandingProgram : public ::testing::TestWithParam<StoryJump> {};

} // namespace

TEST_P(JumpLandingProgram, WithTheThrottleHeldTheBuggyLandsAndDrivesOnAtSpeed) {
  const fs::path data = ProgramRun::builtData();
  if (!fs::exists(data / "bin/torvalen") || !fs::exists(data / "prefabs/buggy/buggy.vprefab") ||
      !fs::exists(ProgramRun::builtProgram().parent_path() / "torvalen-export"))
    GTEST_SKIP() << "the game's data (database, buggy) or the scene export is not built in this build";
  const StoryJump& jump = GetParam();
  const JumpScenes& scenes = jumpScenes(jump.act);
  ASSERT_TRUE(scenes.error.empty()) << scenes.error;

  ProgramRun run;
  writeFile(run.folder / "throttle.txt", "10 key Up down\n");
  auto args = run.standardArgs();
  args.insert(args.end(), {"--data-dir", scenes.data.string(), "--no-drawing", "--seed", "1", "--drive",
                           jump.scene(), "--input", (run.folder / "throttle.txt").string(),
                           "--until-complete", "--frames", std::to_string(JumpRunFrames)});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  const std::string log = run.log();
  const Landing landing = firstLanding(log);
  ASSERT_TRUE(landing.found) << log;
  float kicker = 0.0f;
  ASSERT_EQ(std::sscanf(jump.statement.c_str(), "jump %f", &kicker), 1);
  // Past the lip, on the road (not in the pit).
  EXPECT_GT(landing.metres, JumpRunUp + kicker) << log;
  EXPECT_GT(landing.kmh, KeptKmh) << log;
  EXPECT_GT(landing.kmhLater, KeptKmh) << log;
  EXPECT_NE(log.find("drive: level complete"), std::string::npos) << log;
}

// One suite per act: CTest runs each in a process of its own, side by side.
INSTANTIATE_TEST_SUITE_P(Riverbed, JumpLandingProgram, ::testing::ValuesIn(storyJumps("riverbed")),
                         jumpTestName);
INSTANTIATE_TEST_SUITE_P(Castle, JumpLandingProgram, ::testing::ValuesIn(storyJumps("castle")), jumpTestName);
INSTANTIATE_TEST_SUITE_P(Underground, JumpLandingProgram, ::testing::ValuesIn(storyJumps("underground")),
                         jumpTestName);
