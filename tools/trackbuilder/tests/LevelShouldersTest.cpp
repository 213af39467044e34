// The ground beside the road of the game's own levels: wherever a buggy
// leaves the road it comes down on a shoulder no more than a kerb below the
// road's edge, from which it drives back onto the road, or on the ravine's
// side, which takes it down into the ravine, where it is put back. Beside
// the raised edge of a banked road the ground lay up to two metres below the
// edge, in a trench along the road's side: a buggy that went over there fell
// against the road's side and lay wedged on it, hung on the edge by a wheel,
// or ran along the trench into the end of a wall, above the death height,
// for the rest of the level. Nor does the ground below the shoulder hold a
// buggy above the death height: the ravine's side drops sheer. The road's
// edge over the shoulder is one a buggy climbs at part throttle, and no
// ground rises over the road or its kerb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LevelGround.h"
#include "StoryTracks.h"
#include "TrackGeometry.h"
#include "TrackProgress.h"

namespace {
// The ground just beside the road's edge lies at most this far below it,
constexpr float kKerb = 0.5f;
constexpr float kBeside = 0.3f; // metres out from the edge
// or, from there on out, it only falls (by no more than a bump's height it
// rises again), down into the ravine: this far below the edge within
// kRavineWithin metres.
constexpr float kBump = 0.1f;
constexpr float kRavine = 10.0f;
constexpr float kRavineWithin = 15.0f;
// The road over a jump's gap and just around it, where its pit lies beside
// the road, is left out.
constexpr float kAroundGap = 1.0f;

// Ground no more than this far below the road's edge is the shoulder and the
// verges beside a banked road's raised edge, from which a buggy drives back
// onto the road. Lower down, and above the death height, the ground beside
// the road may only be a face so steep that nothing stands on it, down which
// a buggy drops below the death height at once: on the ravine's side as the
// coarse ground grid made it, 40 to 55 degrees, a buggy that left the road
// slowly came to rest, too steep for it to drive up, and slid down for up to
// 20 s before it was put back.
constexpr float kClimbsBack = 2.0f;
constexpr float kSheer = 4.0f; // metres down per metre out, about 76 degrees
constexpr float kWalkStep = 0.25f;
constexpr float kWalkReach = 60.0f;

// From the shoulder a buggy drives back over the road's edge: the ground
// within a buggy's nose of the edge (where its front wheels stand when the
// nose meets it) lies no more than an edge it climbs below the road. A
// buggy steering back onto underground_03's road after it left it slowly
// stood for good with its nose against an edge 0.25 to 0.45 m high, its
// front wheels down in a trench that the ground's coarse grid made along
// the shoulder, up to 0.55 m below the road's edge, where the road banks.
// From a level shoulder there, at a third of the throttle, a buggy steering
// back 13 to 43 frames after it left the road climbed back over an edge of
// up to 0.3 m every time (seven steer-backs), over one of 0.35 to 0.55 m
// mostly (its body's underside clears about 0.45 m), and seldom over one
// of 0.6 m.
constexpr float kClimbable = 0.3f;
constexpr float kNose = 1.0f; // metres out from the edge
// No ground rises over the road, nor over its kerb, this far out from the
// road's edges: the grid's triangles, planes across its coarse steps, came
// up through the road where it runs through a dip, and a buggy put back
// beside underground_04's first bend stood against one over the inside kerb.
constexpr float kKerbWide = 0.5f;
constexpr float kAcross = 0.25f; // metres between the places looked at

// Whether the road at `s` lies over or just around a jump's gap.
bool nearAGap(const TrackGeometry& geometry, float s) {
  for (const TrackGeometry::Jump& jump : geometry.jumps()) {
    if (jump.end > jump.lip && s > jump.lip - kAroundGap && s < jump.end + kAroundGap)
      return true;
  }
  return false;
}

// The death height in force while the players are `s` metres along the
// track: that of the last auto-reset key they passed.
float deathHeightAt(const std::vector<TrackProgress::AutoResetPlace>& keys, float s) {
  float death = keys.front().deathHeight;
  for (const TrackProgress::AutoResetPlace& key : keys) {
    if (key.s < s)
      death = key.deathHeight;
  }
  return death;
}

// How far out from `edge` a buggy could stand too low to drive back and
// above `death`: where the ground lies lower than kClimbsBack below the edge
// and falls less steeply than kSheer towards the ravine; -1 where it has
// fallen below `death` or stands high enough first.
float restingPlace(const GroundSurface& surface, const RoadEdge& edge, float death) {
  float last = edge.z;
  for (float out = kBeside; out <= kWalkReach; out += kWalkStep) {
    const float h = surface.heightAt(edge.x + edge.outX * out, edge.y + edge.outY * out);
    if (std::isnan(h) || h < death)
      return -1.0f;
    if (h < edge.z - kClimbsBack && (last - h) / kWalkStep < kSheer)
      return out;
    last = h;
  }
  return -1.0f;
}

// Whether the ground from `edge` out falls into the ravine.
bool fallsIntoTheRavine(const GroundSurface& surface, const RoadEdge& edge) {
  float last = edge.z;
  for (float out = kBeside; out <= kRavineWithin; out += 0.5f) {
    const float h = surface.heightAt(edge.x + edge.outX * out, edge.y + edge.outY * out);
    if (std::isnan(h) || h > last + kBump)
      return false;
    if (h < edge.z - kRavine)
      return true;
    last = std::min(last, h);
  }
  return false;
}

// Calls `visit` for both edges of the road of `level` every metre along it,
// but over and just around its jumps' gaps.
void forEachEdge(const StoryLevel& level, const std::function<void(float, bool, const RoadEdge&)>& visit) {
  for (float s = 0.0f; s <= level.geometry.length(); s += 1.0f) {
    if (nearAGap(level.geometry, s))
      continue;
    for (bool left : {true, false})
      visit(s, left, RoadEdge(level.geometry.samples(), s, left));
  }
}

// A level of the story's chain (or a boss's) with its ground's surface.
struct WalkedLevel {
  std::string name;
  StoryLevel level;
  GroundSurface surface;
  explicit WalkedLevel(const std::filesystem::path& file)
      : name(file.filename().string()), level(file), surface(level.ground) {}
};

// Calls `visit` for every level of the story's chain and the bosses, with
// its ground; returns how many there were. The tests of this suite walk
// the same levels: each is built once, by the first walk.
int forEachLevel(const std::function<void(const StoryLevel&, const GroundSurface&)>& visit) {
  static std::vector<std::unique_ptr<WalkedLevel>> built;
  if (built.empty()) {
    for (const char* act : {"riverbed_", "castle_", "underground_", "boss_"}) {
      for (const std::filesystem::path& file : storyTracks(act)) {
        SCOPED_TRACE(file.filename().string());
        built.push_back(std::make_unique<WalkedLevel>(file));
      }
    }
  }
  for (const std::unique_ptr<WalkedLevel>& walked : built) {
    SCOPED_TRACE(walked->name);
    visit(walked->level, walked->surface);
  }
  return static_cast<int>(built.size());
}
} // namespace

TEST(LevelShoulders, TheGroundBesideEveryEdgeOfTheRoadLiesAKerbBelowIt) {
  const int levels = forEachLevel([&](const StoryLevel& level, const GroundSurface& surface) {
    int ledges = 0;
    float deepest = 0.0f, deepestAt = 0.0f;
    const char* deepestSide = "";
    forEachEdge(level, [&](float s, bool left, const RoadEdge& edge) {
      const float h = surface.heightAt(edge.x + edge.outX * kBeside, edge.y + edge.outY * kBeside);
      ASSERT_FALSE(std::isnan(h)) << "no ground beside " << s << " m";
      const float below = edge.z - h;
      if (below <= kKerb || fallsIntoTheRavine(surface, edge))
        return;
      ++ledges;
      if (below > deepest) {
        deepest = below;
        deepestAt = s;
        deepestSide = left ? "left" : "right";
      }
    });
    EXPECT_EQ(ledges, 0) << "places where the ground beside the road lies more than " << kKerb
                         << " m below its edge and does not fall into the ravine; the deepest " << deepest
                         << " m beside the " << deepestSide << " edge at " << deepestAt << " m";
  });
  EXPECT_GT(levels, 30);
}

TEST(LevelShoulders, ABuggyThatLeavesTheRoadDrivesBackOrFallsBelowTheDeathHeightAtOnce) {
  const int levels = forEachLevel([&](const StoryLevel& level, const GroundSurface& surface) {
    const std::vector<TrackProgress::AutoResetPlace> keys = TrackProgress::autoResetPlaces(level.geometry);
    ASSERT_FALSE(keys.empty());
    int places = 0;
    float firstAt = -1.0f, firstOut = 0.0f;
    const char* firstSide = "";
    forEachEdge(level, [&](float s, bool left, const RoadEdge& edge) {
      const float out = restingPlace(surface, edge, deathHeightAt(keys, s));
      if (out < 0.0f)
        return;
      if (places++ == 0) {
        firstAt = s;
        firstOut = out;
        firstSide = left ? "left" : "right";
      }
    });
    EXPECT_EQ(places, 0)
        << "places where a buggy that leaves the road can come to rest too low to drive back "
           "and above the death height; the first "
        << firstOut << " m beside the " << firstSide << " edge at " << firstAt << " m";
  });
  EXPECT_GT(levels, 30);
}

TEST(LevelShoulders, FromTheShoulderABuggyClimbsBackOverTheRoadsEdge) {
  const int levels = forEachLevel([&](const StoryLevel& level, const GroundSurface& surface) {
    int high = 0;
    float highest = 0.0f, highestAt = 0.0f;
    const char* highestSide = "";
    forEachEdge(level, [&](float s, bool left, const RoadEdge& edge) {
      // A shoulder ending at a drop into the ravine within a nose of the
      // edge (beside the ends of the road) takes the buggy down instead.
      float lowest = edge.z;
      for (float out = 0.05f; out <= kNose + 1e-4f; out += 0.05f) {
        const float h = surface.heightAt(edge.x + edge.outX * out, edge.y + edge.outY * out);
        ASSERT_FALSE(std::isnan(h)) << "no ground beside " << s << " m";
        lowest = std::min(lowest, h);
      }
      const float height = edge.z - lowest;
      if (height <= kClimbable || height >= kRavine)
        return;
      ++high;
      if (height > highest) {
        highest = height;
        highestAt = s;
        highestSide = left ? "left" : "right";
      }
    });
    EXPECT_EQ(high, 0) << "places where the road's edge stands more than " << kClimbable
                       << " m over the ground within " << kNose << " m of it; the highest " << highest
                       << " m beside the " << highestSide << " edge at " << highestAt << " m";
  });
  EXPECT_GT(levels, 30);
}

TEST(LevelShoulders, NoGroundRisesOverTheRoadOrItsKerb) {
  const int levels = forEachLevel([&](const StoryLevel& level, const GroundSurface& surface) {
    int over = 0;
    float most = 0.0f, mostAt = 0.0f, mostAcross = 0.0f;
    for (float s = 0.0f; s <= level.geometry.length(); s += 1.0f) {
      if (nearAGap(level.geometry, s))
        continue;
      const RoadEdge left(level.geometry.samples(), s, true), right(level.geometry.samples(), s, false);
      const float width = std::hypot(right.x - left.x, right.y - left.y);
      // Metres from the left edge towards the right one; the road's surface
      // there, or beyond an edge that edge's height.
      for (float across = -kKerbWide; across <= width + kKerbWide + 1e-4f; across += kAcross) {
        const float f = std::clamp(across / width, 0.0f, 1.0f);
        const float x = left.x - left.outX * across, y = left.y - left.outY * across;
        const float road = left.z + (right.z - left.z) * f;
        const float h = surface.heightAt(x, y);
        if (std::isnan(h) || h <= road)
          continue;
        ++over;
        if (h - road > most) {
          most = h - road;
          mostAt = s;
          mostAcross = across;
        }
      }
    }
    EXPECT_EQ(over, 0) << "places where the ground rises over the road or its kerb; the highest " << most
                       << " m over it " << mostAcross << " m from the left edge at " << mostAt << " m";
  });
  EXPECT_GT(levels, 30);
}
