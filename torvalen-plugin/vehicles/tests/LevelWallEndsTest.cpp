// The ends of the story's walls: a buggy that drives into one with the
// throttle held, on the road beside the wall or along the shoulder, glances
// off it and drives on. A wall's square end stopped a buggy dead, from full
// speed or from rest, and held it there with the throttle open until its
// torvalen ran out; on the shoulder, off the sector map, no put-back came.
//
// The physics and the buggy alone (StoryRoadWorld.h), with each level's
// ground as the track builder makes it: the shoulders beside the road and
// the ravines past their brinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "LevelGround.h"
#include "StoryRoadWorld.h"
#include "StoryTracks.h"

// Named, so that the unity build's batch mates keep their own helpers.
namespace level_wall_ends {
namespace {

namespace fs = std::filesystem;
using story_road::kPartTrigger;
using story_road::kUp;
using story_road::levelName;
using story_road::StoryRoadWorld;
using story_road::Throttle;

// The end of a wall `s` metres along the track, beside the road's left or
// right edge: where a wall starts, which a buggy driving along the track
// meets, or where one stops, which one driving the wrong way meets. Only
// ends with road beyond them.
struct WallEnd {
  float s;
  bool left;
  bool starts;
};

std::vector<WallEnd> wallEnds(const TrackGeometry& geometry) {
  const std::vector<TrackGeometry::Sample>& samples = geometry.samples();
  std::vector<WallEnd> ends;
  for (const bool left : {true, false}) {
    const int side = left ? TrackDescription::WallsLeft : TrackDescription::WallsRight;
    // Whether the stretch from sample i to the next has a wall on this side.
    auto walled = [&](std::size_t i) {
      return !samples[i].gap && (samples[i].walls & side) && (samples[i + 1].walls & side);
    };
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
      if (walled(i) && i > 0 && !walled(i - 1))
        ends.push_back({samples[i].s, left, true});
      if (walled(i) && i + 2 < samples.size() && !walled(i + 1))
        ends.push_back({samples[i + 1].s, left, false});
    }
  }
  return ends;
}

// Where a buggy meets a wall's end: metres out from the road's edge beside
// it (below 0 on the road), and at what angle to the road, in degrees
// (turned out towards the shoulder above 0). Head-on, half over the
// shoulder's falling side, it comes only at speed (from rest it tips into
// the ravine before it gets to the wall), and may go on into the ravine,
// where it is put back, or along the shoulder: it only may not stand.
struct Meeting {
  const char* name;
  float out;
  float angle;
  bool onShoulder;
};
constexpr Meeting kMeetings[] = {
    {"on the road, its side across the wall's line", -0.6f, 0.0f, false},
    {"with its outer wheels on the shoulder", -0.3f, 0.0f, false},
    {"turning off the road", 0.3f, 15.0f, false},
    {"head-on, its middle on the wall's line", 0.55f, 0.0f, true},
};

// How it comes: kRunUp metres before the end (in a straight line, which
// in a tight bend runs a little further out), from rest with each throttle,
// or driving at 80 km/h with the Up key held.
struct RunUp {
  const char* name;
  Throttle throttle;
  float kmh;
};
constexpr RunUp kRunUps[] = {{"from rest", kUp, 0.0f}, {"from rest", kPartTrigger, 0.0f}, {"at speed", kUp, 80.0f}};
constexpr float kRunUp = 4.0f;

// The buggy has to get kPast metres past the end, along the wall itself,
// within kWithin seconds of game time from its start, and may stand (slower
// than kStill metres a second) for no more than kStand seconds on the way
// (one that meets the flare at speed, turned out towards it, may scrape
// along its face for a moment before it turns away).
constexpr float kPast = 15.0f;
constexpr float kWithin = 6.0f;
constexpr float kStill = 1.0f;
constexpr float kStand = 2.0f;
// A buggy that fell off the shoulder instead lies this far below the road.
constexpr float kFallen = 2.0f;
// From rest a buggy drives up no steeper road than this (metres up per
// metre): where the road on the way climbs more steeply, it starts only at
// speed.
constexpr float kClimbFromRest = 0.2f;
// Whether the road from `from` metres along the track to `to` climbs more
// steeply than kClimbFromRest anywhere on the way.
bool climbsSteeply(const TrackGeometry& geometry, float from, float to) {
  const float step = to > from ? 1.0f : -1.0f;
  for (float s = from; (to - s) * step > 0.0f; s += step) {
    if (geometry.placeAt(s + step, 0.5f, 0.0f, 0.0f).z - geometry.placeAt(s, 0.5f, 0.0f, 0.0f).z > kClimbFromRest)
      return true;
  }
  return false;
}

// The lowest edge of the road within `reach` metres of `s`.
float roadBelow(const TrackGeometry& geometry, float s, float reach) {
  float lowest = std::numeric_limits<float>::max();
  for (const TrackGeometry::Sample& smp : geometry.samples()) {
    if (std::fabs(smp.s - s) <= reach)
      lowest = std::min({lowest, smp.lz, smp.rz});
  }
  return lowest;
}

class LevelWallEnds : public StoryRoadWorld, public ::testing::WithParamInterface<fs::path> {
protected:
  LevelWallEnds() : StoryRoadWorld("level wall ends test") {}

  // The level's road, walls and ground as the scene lays them: the
  // shoulders' outer band apart, with its own friction.
  void buildStoryLevel(const StoryLevel& level) {
    TrackMesh brink;
    const TrackDescription& d = level.description;
    TrackMesh ground = level.geometry.buildGround(
        d.ground.empty() ? TrackTextures::defaultGround(d.theme) : d.ground, true, &brink);
    buildLevel(level.geometry, std::move(ground), std::move(brink));
    states.resetStates(VantelGlobalStates({VantelStates::InGame, VantelStates::SinglePlayer}));
  }
};

} // namespace

// At every end of a wall with road beyond it, a buggy meets it in each way
// above, with each run-up.
TEST_P(LevelWallEnds, ABuggyDrivenIntoAWallsEndGlancesOffAndDrivesOn) {
  const StoryLevel level(GetParam());
  if (HasFailure())
    return;
  const std::vector<WallEnd> ends = wallEnds(level.geometry);
  buildStoryLevel(level);

  int runs = 0, stops = 0, steep = 0;
  std::ostringstream stopped;
  for (const WallEnd& end : ends) {
    const float onward = end.starts ? 1.0f : -1.0f;
    const bool climbs = climbsSteeply(level.geometry, end.s - onward * kRunUp, end.s + onward * kPast);
    // The end's corner on the road's edge, the way along the track there
    // (the way the buggy drives) and the way out from the edge.
    const TrackGeometry::Placement corner = level.geometry.placeAt(end.s, end.left ? 0.0f : 1.0f, 0.0f, 0.0f);
    const TrackGeometry::Placement middle = level.geometry.placeAt(end.s, 0.5f, 0.0f, 0.0f);
    const float heading = hkvMath::degToRad(corner.yaw) + (end.starts ? 0.0f : hkvMath::pi);
    const hkvVec2 along(std::cos(heading), std::sin(heading));
    hkvVec2 out(corner.x - middle.x, corner.y - middle.y);
    out.normalize();
    std::vector<std::pair<RunUp, Meeting>> cases;
    for (const RunUp& runUp : kRunUps)
      for (const Meeting& meeting : kMeetings)
        cases.emplace_back(runUp, meeting);
    for (const auto& [runUp, meeting] : cases) {
      if (runUp.kmh == 0.0f && meeting.onShoulder)
        continue;
      if (runUp.kmh == 0.0f && climbs) {
        ++steep;
        continue;
      }
      ++runs;
      // Turned out from the way along the track by the meeting's angle.
      const float turn = hkvMath::degToRad(meeting.angle) * ((along.x * out.y - along.y * out.x) > 0.0f ? 1.0f : -1.0f);
      const hkvVec2 way(along.x * std::cos(turn) - along.y * std::sin(turn),
                        along.x * std::sin(turn) + along.y * std::cos(turn));
      const hkvVec2 meet = hkvVec2(corner.x, corner.y) + out * meeting.out;
      const hkvVec2 from = meet - way * kRunUp;
      const float yaw = hkvMath::radToDeg(std::atan2(way.y, way.x)) - 90.0f;
      VantelBaseEntity* buggy =
          buggyAt(hkvVec3(from.x, from.y, corner.z + 1.0f), hkvVec3(yaw, 0.0f, 0.0f), PlayerNumber::Player1);
      if (runUp.kmh > 0.0f) {
        const hkvVec2 v = way * (runUp.kmh / 3.6f);
        buggy->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody()->setLinearVelocity(
            hkVector4(v.x, v.y, 0.0f));
      }
      holdThrottle(runUp.throttle, false, true);
      float past = -kRunUp, stood = 0.0f, longest = 0.0f;
      const float fallen = roadBelow(level.geometry, end.s, kPast + kRunUp) - kFallen;
      bool fell = false;
      hkvVec3 p = buggy->GetPosition();
      for (float t = 0.0f; t < kWithin && past < kPast && !fell; t += Frame) {
        gameFrame();
        const hkvVec3 last = p;
        p = buggy->GetPosition();
        past = (hkvVec2(p.x, p.y) - hkvVec2(corner.x, corner.y)).dot(along);
        stood = hkvVec2(p.x - last.x, p.y - last.y).getLength() < kStill * Frame ? stood + Frame : 0.0f;
        longest = std::max(longest, stood);
        fell = p.z < fallen;
      }
      holdThrottle(runUp.throttle, false, false);
      if ((longest > kStand || (!meeting.onShoulder && (past < kPast || fell))) && ++stops <= 12) {
        stopped << "\n  the " << (end.left ? "left" : "right") << " wall " << (end.starts ? "starting" : "stopping")
              << " at " << end.s << " m, " << meeting.name << ", " << runUp.name << " with "
              << runUp.throttle.name << ": " << past << " m past it after " << kWithin << " s"
              << (fell ? ", fallen" : "") << ", stood " << longest << " s";
      }
      buggy->Remove();
      frame();
    }
  }
  EXPECT_EQ(stops, 0) << "of " << runs << " buggies driven into the " << ends.size()
                        << " ends of walls (" << steep << " left out, the road too steep to start on):"
                        << stopped.str();
}

// One suite per act: CTest runs each in a process of its own, side by side.
// (The bosses' walls run from the road's start to its end.)
INSTANTIATE_TEST_SUITE_P(Riverbed, LevelWallEnds, ::testing::ValuesIn(storyTracks("riverbed_")), levelName);
INSTANTIATE_TEST_SUITE_P(Castle, LevelWallEnds, ::testing::ValuesIn(storyTracks("castle_")), levelName);
INSTANTIATE_TEST_SUITE_P(Underground, LevelWallEnds, ::testing::ValuesIn(storyTracks("underground_")),
                         levelName);

} // namespace level_wall_ends
