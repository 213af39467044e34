// The ground beside the road of the game's own levels: wherever a buggy
// leaves the road it comes down on a shoulder no more than a kerb below the
// road's edge, from which it drives back onto the road, or on the ravine's
// side, which takes it down into the ravine, where it is put back. Beside
// the raised edge of a banked road the ground lay up to two metres below the
// edge, in a trench along the road's side: a buggy that went over there fell
// against the road's side and lay wedged on it, hung on the edge by a wheel,
// or ran along the trench into the end of a wall, above the death height,
// for the rest of the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "LevelGround.h"
#include "StoryTracks.h"
#include "TrackGeometry.h"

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
} // namespace

TEST(LevelShoulders, TheGroundBesideEveryEdgeOfTheRoadLiesAKerbBelowIt) {
  int levels = 0;
  for (const char* act : {"riverbed_", "castle_", "underground_", "boss_"}) {
    for (const std::filesystem::path& file : storyTracks(act)) {
      SCOPED_TRACE(file.filename().string());
      ++levels;
      const StoryLevel level(file);
      const GroundSurface surface(level.ground);
      const std::vector<TrackGeometry::Sample>& samples = level.geometry.samples();
      int ledges = 0;
      float deepest = 0.0f, deepestAt = 0.0f;
      const char* deepestSide = "";
      for (float s = 0.0f; s <= level.geometry.length(); s += 1.0f) {
        bool nearGap = false;
        for (const TrackGeometry::Jump& jump : level.geometry.jumps())
          nearGap =
              nearGap || (jump.end > jump.lip && s > jump.lip - kAroundGap && s < jump.end + kAroundGap);
        if (nearGap)
          continue;
        for (bool left : {true, false}) {
          const RoadEdge edge(samples, s, left);
          const float h = surface.heightAt(edge.x + edge.outX * kBeside, edge.y + edge.outY * kBeside);
          ASSERT_FALSE(std::isnan(h)) << "no ground beside " << s << " m";
          const float below = edge.z - h;
          if (below <= kKerb || fallsIntoTheRavine(surface, edge))
            continue;
          ++ledges;
          if (below > deepest) {
            deepest = below;
            deepestAt = s;
            deepestSide = left ? "left" : "right";
          }
        }
      }
      EXPECT_EQ(ledges, 0) << "places where the ground beside the road lies more than " << kKerb
                           << " m below its edge and does not fall into the ravine; the deepest " << deepest
                           << " m beside the " << deepestSide << " edge at " << deepestAt << " m";
    }
  }
  EXPECT_GT(levels, 30);
}
