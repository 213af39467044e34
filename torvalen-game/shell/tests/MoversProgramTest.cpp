// The movers of the movers test road, run headless as a player meets them:
// the start platform carrying the parked buggy, and one run at full
// throttle through the gate, the hovering crate, ice, mud, the ford, the
// flooded stretch with its buoys and patrol boat, the lift, the fence and
// the gale before the finish. The drive start's reports say what happened
// (see torvalen-game/shell/DriveMoverReport.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "ProgramRun.h"
#include "engine/math/hkvMat3.h"
#include "shell/ExitCode.h"

namespace {

bool moversRoadBuilt() {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  return std::filesystem::exists(data / "bin/torvalen") &&
         std::filesystem::exists(data / "levels/test_movers.vscene") &&
         std::filesystem::exists(data / "prefabs/buggy/buggy.vprefab");
}

struct Sample {
  float time = 0, x = 0, y = 0, z = 0;
  float yaw = 0, pitch = 0, roll = 0; // a mover's orientation, degrees
  float kmh = 0;     // the buggy's speed
  float path = -1;   // metres along a path follower's path
  float water = -99; // a floating body's water plane
};

struct Ground {
  float time = 0, metres = 0, friction = 0, damping = 0;
  std::string effect, sound, state;
};

// What the drive start reported, by line.
struct Reports {
  std::vector<Sample> buggy;
  std::map<std::string, std::vector<Sample>> movers;
  std::vector<Ground> grounds;
  std::vector<std::string> lines;

  explicit Reports(const std::string& log) {
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
      lines.push_back(line);
      Sample s;
      char key[64] = {};
      if (std::sscanf(line.c_str(), "[info] drive: buggy at %f s: position %f %f %f, %f km/h", &s.time, &s.x, &s.y,
                      &s.z, &s.kmh) == 5) {
        buggy.push_back(s);
      } else if (std::sscanf(line.c_str(),
                             "[info] drive: mover %63s at %f s: position %f %f %f, orientation %f %f %f", key,
                             &s.time, &s.x, &s.y, &s.z, &s.yaw, &s.pitch, &s.roll) == 8) {
        if (auto at = line.find(", path "); at != std::string::npos)
          std::sscanf(line.c_str() + at, ", path %f m", &s.path);
        if (auto at = line.find(", water "); at != std::string::npos)
          std::sscanf(line.c_str() + at, ", water %f", &s.water);
        movers[key].push_back(s);
      } else if (line.rfind("[info] drive: ground at ", 0) == 0) {
        Ground g;
        char effect[96] = {}, sound[96] = {}, state[16] = {};
        if (std::sscanf(line.c_str(),
                        "[info] drive: ground at %f s, %f m: friction %f, damping %f, wheel effect %95[^,], extra "
                        "sound %95s (%15[^)])",
                        &g.time, &g.metres, &g.friction, &g.damping, effect, sound, state) == 7) {
          g.effect = effect;
          g.sound = sound;
          g.state = state;
          grounds.push_back(g);
        }
      }
    }
  }

  int count(const std::string& text) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(text) != std::string::npos;
    }));
  }
  const std::string* find(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos)
        return &l;
    return nullptr;
  }
};

// The buggy's report of a second.
const Sample* at(const std::vector<Sample>& samples, float time) {
  for (const Sample& s : samples)
    if (s.time == time)
      return &s;
  return nullptr;
}

} // namespace

namespace {
// The buggy starts on a platform sunk into the road that slides 14 m to
// the left and back (a rest at both ends): the parked buggy rides along,
// its place on the platform unchanged within 0.1 m.
void theStartPlatformCarriesTheParkedBuggy(Reports& r, std::size_t seconds) {
  const std::vector<Sample>& platform = r.movers["platform_1"];
  ASSERT_EQ(platform.size(), seconds);
  ASSERT_EQ(r.buggy.size(), seconds);
  float farthest = 0.0f;
  const float dx = r.buggy[0].x - platform[0].x, dy = r.buggy[0].y - platform[0].y;
  for (std::size_t i = 0; i < platform.size(); ++i) {
    SCOPED_TRACE(platform[i].time);
    ASSERT_EQ(r.buggy[i].time, platform[i].time);
    farthest = std::max(farthest, platform[i].y - platform[0].y);
    EXPECT_NEAR(r.buggy[i].x - platform[i].x, dx, 0.1f);
    EXPECT_NEAR(r.buggy[i].y - platform[i].y, dy, 0.1f);
  }
  // It went all the way and came back.
  EXPECT_NEAR(farthest, 14.0f, 0.05f);
  EXPECT_NEAR(platform.back().y, platform[0].y, 0.05f);
}

// The drawbridge beside the start (an 8 m slab, scripts/movers/drawbridge.lua)
// lies flat for 2.5 s, swings its far edge up to 70 degrees in 3 s, stands
// there 5 s and comes down again in 3 s: its hinge edge (towards the road)
// stays where it is all the while, the far edge rises 8 sin 70 = 7.52 m.
void theDrawbridgeSwingsAboutItsHinge(Reports& r, std::size_t seconds) {
  const std::vector<Sample>& bridge = r.movers["drawbridge_1"];
  ASSERT_EQ(bridge.size(), seconds);
  struct Edges {
    hkvVec3 hinge, far;
  };
  auto edges = [](const Sample& s) {
    hkvMat3 rotation;
    rotation.setFromEulerAngles(s.yaw, s.pitch, s.roll);
    const hkvVec3 half = rotation * hkvVec3(4.0f, 0.0f, 0.0f);
    const hkvVec3 centre(s.x, s.y, s.z);
    return Edges{centre - half, centre + half};
  };
  const hkvVec3 hinge = edges(bridge.front()).hinge;
  float highest = 0.0f;
  int secondsUp = 0;
  for (const Sample& s : bridge) {
    SCOPED_TRACE(s.time);
    const Edges e = edges(s);
    EXPECT_LT((e.hinge - hinge).getLength(), 0.2f);
    const float rise = e.far.z - hinge.z;
    highest = std::max(highest, rise);
    secondsUp += rise > 7.3f;
  }
  EXPECT_NEAR(highest, 7.52f, 0.15f);
  EXPECT_GE(secondsUp, 4); // the rest at the top
  // Flat at the start and again at the end (down since 13.5 s).
  EXPECT_LT(edges(bridge.front()).far.z - hinge.z, 0.2f);
  EXPECT_LT(edges(bridge.back()).far.z - hinge.z, 0.2f);
  // Flat, it lies across the roadside: the hinge half a metre beside the
  // 14 m road (along y = 0), the far edge 8 m farther out.
  EXPECT_NEAR(std::abs(hinge.y), 7.5f, 0.2f);
  EXPECT_NEAR(std::abs(edges(bridge.front()).far.y), 15.5f, 0.2f);
}
} // namespace

// The buggy waits at the start for 15 s: the start platform carries it
// across the road and back, and the drawbridge beside it goes up and down.
TEST(MoversProgram, ParkedAtTheStartPlatformBesideTheDrawbridge) {
  if (!moversRoadBuilt())
    GTEST_SKIP() << "the game's data (database, movers road, buggy) is not built in this build";
  constexpr std::size_t kSeconds = 15;
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", std::to_string(60 * kSeconds + 30), "--drive", "levels/test_movers"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  Reports r(run.log());
  {
    SCOPED_TRACE("start platform");
    theStartPlatformCarriesTheParkedBuggy(r, kSeconds);
  }
  {
    SCOPED_TRACE("drawbridge");
    theDrawbridgeSwingsAboutItsHinge(r, kSeconds);
  }
}

// What one run at full throttle from the start to just before the finish
// shows, one check per kind of mover (each called by the test below).
namespace {
// The gate and the fence break once each as the buggy drives through,
// slowing it, and all their pieces fly.
void gateAndFenceBreakOnceSlowingTheBuggy(const Reports& r) {
  for (const char* key : {"gate_1", "fence_1"}) {
    SCOPED_TRACE(key);
    const std::string broken = std::string("[info] ") + key + " broken through at ";
    EXPECT_EQ(r.count(broken), 1);
    const std::string* line = r.find(broken);
    ASSERT_NE(line, nullptr);
    float kmh = 0, before = 0, after = 0;
    ASSERT_EQ(std::sscanf(line->c_str() + broken.size(), "%f km/h: the driver slowed from %f to %f m/s", &kmh,
                          &before, &after),
              3);
    EXPECT_GT(kmh, 60.0f);
    EXPECT_NEAR(before * 3.6f, kmh, 1.0f);
    EXPECT_LT(after, before - 0.2f);
    EXPECT_NE(r.find(std::string("drive: breakable ") + key + ": broken, pieces moved 7 of 7"), nullptr);
  }
}

// Ice, mud, the ford and the flooded stretch change the wheels' grip, the
// buggy's damping, the wheels' effect and the extra engine sound while the
// buggy is inside, and the plain road gives them back.
void groundsChangeGripEffectAndSoundInsideTheirZones(const Reports& r) {
  struct Zone {
    const char* name;
    float from, to; // metres along the road
    float friction, damping;
    const char* effect;
    const char* sound;
  };
  const Zone zones[] = {
      {"ice", 230, 270, 0.3f, 0.0f, "particles/ice_frost.xml", "audio/sfx/vehicles/drive_ice"},
      {"mud", 290, 330, 1.6f, 1.5f, "particles/mud_spray.xml", "audio/sfx/vehicles/drive_mud"},
      {"ford", 350, 390, 0.8f, 0.8f, "particles/water_splash.xml", "audio/sfx/vehicles/drive_water"},
      {"flooded stretch", 410, 520, 0.8f, 1.0f, "particles/water_splash.xml", "audio/sfx/vehicles/drive_water"},
  };
  const std::vector<Ground>& g = r.grounds;
  // Each zone: one change on entering, one back to the plain road on leaving.
  ASSERT_EQ(g.size(), 2 * std::size(zones));
  for (std::size_t i = 0; i < std::size(zones); ++i) {
    const Zone& z = zones[i];
    SCOPED_TRACE(z.name);
    const Ground& in = g[2 * i];
    const Ground& out = g[2 * i + 1];
    // The buggy's middle is reported; its wheels reach the box earlier.
    EXPECT_NEAR(in.metres, z.from, 3.0f);
    EXPECT_NEAR(out.metres, z.to, 3.0f);
    EXPECT_NEAR(in.friction, z.friction, 1e-3f);
    EXPECT_NEAR(in.damping, z.damping, 1e-3f);
    EXPECT_EQ(in.effect, z.effect);
    EXPECT_EQ(in.sound, z.sound);
    EXPECT_EQ(in.state, "playing");
    EXPECT_NEAR(out.friction, 1.0f, 1e-3f);
    EXPECT_NEAR(out.damping, 0.0f, 1e-3f);
    EXPECT_EQ(out.effect, "none");
    EXPECT_EQ(out.sound, "none");
  }
  // The mud's damping holds the buggy back hard: at full throttle it
  // comes in at top speed and crawls through.
  const Sample* beforeMud = at(r.buggy, 9.0f);
  const Sample* inMud = at(r.buggy, 11.0f);
  ASSERT_TRUE(beforeMud && inMud);
  ASSERT_LT(beforeMud->x, 290.0f);
  ASSERT_GT(inMud->x, 290.0f);
  ASSERT_LT(inMud->x, 330.0f);
  EXPECT_GT(beforeMud->kmh, 120.0f);
  EXPECT_LT(inMud->kmh, 60.0f);
}

// The gale before the finish pushes the buggy off its straight line to the
// left; until then it drove straight down the middle.
void theGalePushesTheBuggyToTheLeft(const Reports& r) {
  const Sample* beforeGale = at(r.buggy, 28.0f);
  ASSERT_NE(beforeGale, nullptr);
  ASSERT_LT(beforeGale->x, 695.0f); // not in the gale yet
  EXPECT_NEAR(beforeGale->y, 0.0f, 0.2f);
  const std::string* end = r.find("drive: track progress ");
  ASSERT_NE(end, nullptr);
  float progress = 0, metres = 0, length = 0, lateral = 0;
  ASSERT_EQ(std::sscanf(end->c_str(), "[info] drive: track progress %f (%f m of %f m), lateral %f", &progress,
                        &metres, &length, &lateral),
            4);
  EXPECT_GT(metres, 715.0f);
  EXPECT_LT(metres, 740.0f); // the finish
  EXPECT_LT(lateral, 0.45f);
}

// The crate hovers up and down and drifts after the buggy; the buoys float
// on the flooded stretch, a little sunk into it; the patrol boat goes round
// its 100 m path at 6 m/s on the water; the ferry shuttles on the paths its
// script found for it; the lift goes 4 m up and down.
void hoveringFloatingAndPatrollingMovers(Reports& r) {
  std::map<std::string, std::vector<Sample>>& m = r.movers;
  ASSERT_GE(m["hover_1"].size(), 25u);
  float low = 1e9f, high = -1e9f;
  for (const Sample& s : m["hover_1"]) {
    low = std::min(low, s.z);
    high = std::max(high, s.z);
  }
  EXPECT_GT(high - low, 0.8f);
  EXPECT_LT(high - low, 1.25f); // twice mFloatFactor
  EXPECT_GT(m["hover_1"].back().x, 500.0f); // it left its place at 150 m after the buggy

  for (const char* buoy : {"buoy_1", "buoy_2", "buoy_3"}) {
    SCOPED_TRACE(buoy);
    ASSERT_GE(m[buoy].size(), 25u);
    const Sample& last = m[buoy].back();
    EXPECT_NEAR(last.water, 0.7f, 1e-3f);
    EXPECT_LT(last.z, last.water);
    EXPECT_GT(last.z, last.water - 0.6f);
    EXPECT_NEAR(last.z, m[buoy][m[buoy].size() - 5].z, 0.03f); // at rest
  }

  const std::vector<Sample>& boat = m["boat_1"];
  ASSERT_GE(boat.size(), 25u);
  int wraps = 0;
  for (std::size_t i = 1; i < boat.size(); ++i) {
    SCOPED_TRACE(boat[i].time);
    EXPECT_NEAR(boat[i].z, 0.7f, 0.01f);
    const float step = boat[i].path - boat[i - 1].path;
    if (step < 0.0f) {
      ++wraps;
      EXPECT_NEAR(step + 100.0f, 6.0f, 0.1f);
    } else {
      EXPECT_NEAR(step, 6.0f, 0.1f);
    }
  }
  EXPECT_EQ(wraps, 1); // 29 s at 6 m/s round a 100 m loop

  // The ferry's script gave it its paths: 20 m out along the launch path,
  // then up the circuit to its far end (510 m) and back down it, on the
  // water's height beside the road.
  const std::vector<Sample>& ferry = m["ferry_1"];
  ASSERT_GE(ferry.size(), 25u);
  EXPECT_NEAR(ferry.front().x, 425.0f, 0.5f); // 1 s out at 5 m/s
  std::size_t far = 0;
  for (std::size_t i = 0; i < ferry.size(); ++i) {
    SCOPED_TRACE(ferry[i].time);
    EXPECT_NEAR(ferry[i].y, ferry.front().y, 0.01f);
    EXPECT_NEAR(ferry[i].z, 0.7f, 0.01f);
    if (ferry[i].x > ferry[far].x)
      far = i;
  }
  // The smooth circuit swings a little beyond its end node.
  EXPECT_GT(ferry[far].x, 505.0f);
  EXPECT_LT(ferry[far].x, 516.0f);
  EXPECT_GE(ferry[far].time, 17.0f); // 20 m + over 70 m at 5 m/s
  EXPECT_LE(ferry[far].time, 20.0f);
  EXPECT_LT(ferry.back().x, ferry[far].x - 40.0f);
  EXPECT_GT(ferry.back().x, 440.0f); // still on the circuit

  float top = -1e9f, bottom = 1e9f;
  for (const Sample& s : m["lift_1"]) {
    top = std::max(top, s.z);
    bottom = std::min(bottom, s.z);
  }
  EXPECT_NEAR(top - bottom, 4.0f, 0.05f);
}

} // namespace

TEST(MoversProgram, AFullThrottleRunMeetsEveryMoverOfTheRoad) {
  if (!moversRoadBuilt())
    GTEST_SKIP() << "the game's data (database, movers road, buggy) is not built in this build";
  ProgramRun run;
  writeFile(run.folder / "throttle.txt", "10 key Up down\n");
  auto args = run.standardArgs();
  // 30 s: the buggy is in the gale, short of the finish.
  args.insert(args.end(), {"--frames", "1800", "--drive", "levels/test_movers", "--input",
                           (run.folder / "throttle.txt").string()});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  Reports r(run.log());
  ASSERT_GE(r.buggy.size(), 29u) << run.log();
  {
    SCOPED_TRACE("gate and fence");
    gateAndFenceBreakOnceSlowingTheBuggy(r);
  }
  {
    SCOPED_TRACE("ice, mud and water");
    groundsChangeGripEffectAndSoundInsideTheirZones(r);
  }
  {
    SCOPED_TRACE("gale");
    theGalePushesTheBuggyToTheLeft(r);
  }
  {
    SCOPED_TRACE("hovering, floating, patrolling and lifting");
    hoveringFloatingAndPatrollingMovers(r);
  }
}

// A gunboat spawned ahead of the players on the boat road's flooded stretch
// learns the water's height and floats there, its hull a little under the
// surface, while it drives along with the AI-driven buggy.
TEST(MoversProgram, ABoatSpawnedOnTheWaterFloatsAtItsHeightAndDrives) {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  if (!moversRoadBuilt() || !std::filesystem::exists(data / "levels/test_boats.vscene"))
    GTEST_SKIP() << "the game's data (database, boat road, buggy) is not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "900", "--drive", "levels/test_boats", "--ai-driver"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  Reports r(run.log());
  EXPECT_EQ(r.count("enemies: gunboat_lvl1 floats on the water at 0.90"), 1) << run.log();
  const std::vector<Sample>& boat = r.movers["gunboat_lvl1"];
  ASSERT_GE(boat.size(), 8u) << run.log();
  for (const Sample& s : boat) {
    SCOPED_TRACE(s.time);
    EXPECT_NEAR(s.water, 0.9f, 1e-3f);
    EXPECT_LT(s.z, s.water);
    EXPECT_GT(s.z, s.water - 0.4f);
  }
  // It keeps up with the buggy along the flooded road.
  const float metresPerSecond = (boat.back().x - boat.front().x) / (boat.back().time - boat.front().time);
  EXPECT_GT(metresPerSecond, 10.0f);
}

// The riverbed act's fourth level floods its road from 70 m to 220 m: the
// two boats of its spawn point come down on the water and float there, and
// the AI-driven buggy wades through it (splashing all the way: the flood is
// a zone of several boxes) and drives on.
TEST(MoversProgram, TheStoryBoatsFloatOnTheFloodedRoadThatTheBuggyWades) {
  std::filesystem::path data = ProgramRun::builtProgram().parent_path() / "../data";
  if (!moversRoadBuilt() || !std::filesystem::exists(data / "levels/riverbed_04.vscene"))
    GTEST_SKIP() << "the game's data (database, riverbed levels, buggy) is not built in this build";
  ProgramRun run;
  auto args = run.standardArgs();
  args.insert(args.end(), {"--frames", "1200", "--drive", "levels/riverbed_04", "--ai-driver"});
  ASSERT_EQ(run.run(args), ExitNormal) << run.errors();
  Reports r(run.log());
  EXPECT_EQ(r.count("enemies: aquamotortube_lvl1 floats on the water at 0.90"), 2) << run.log();
  EXPECT_EQ(r.count("Script error"), 0) << run.log();
  // Through the water: wading slows the buggy, the road beyond the flood
  // is reached.
  const std::string* end = r.find("drive: track progress ");
  ASSERT_NE(end, nullptr) << run.log();
  float progress = 0, metres = 0;
  ASSERT_EQ(std::sscanf(end->c_str(), "[info] drive: track progress %f (%f m", &progress, &metres), 2);
  EXPECT_GT(metres, 240.0f) << run.log();
  // The flood's boxes hand the buggy on to each other: it splashes from the
  // flood's start to its end in one go and drives on on plain ground.
  std::vector<const Ground*> flood;
  for (const Ground& g : r.grounds) {
    if (g.metres > 60.0f && g.metres < 235.0f)
      flood.push_back(&g);
  }
  ASSERT_EQ(flood.size(), 2u) << run.log();
  EXPECT_EQ(flood[0]->effect, "particles/water_splash.xml");
  EXPECT_NEAR(flood[0]->metres, 70.0f, 5.0f);
  EXPECT_EQ(flood[1]->effect, "none");
  EXPECT_NEAR(flood[1]->friction, 1.0f, 1e-3f);
  EXPECT_NEAR(flood[1]->metres, 220.0f, 5.0f);
}
