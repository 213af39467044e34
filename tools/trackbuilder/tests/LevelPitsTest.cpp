// The pits under the jumps' gaps of the game's own levels: a buggy that comes
// up short of a gap's far side falls into its pit, wherever it drops in, and
// the pit must take it below the death height that holds there, so that the
// buggy counts as fallen and is put back on the road after the gap. A pit
// that stopped above it held the buggy wedged at its bottom for the rest of
// the level. Beside the ramp and the landing the ground stays the shoulder
// it is along the rest of the road, where a buggy that takes a jump a little
// wide comes down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "LevelGround.h"
#include "StoryTracks.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackProgress.h"
#include "TrackTextures.h"

namespace {
// A buggy standing on the ground: its centre is this far above it, at most.
constexpr float kBuggyHeight = 1.5f;
// The shoulder beside the road: this far out from the road's edge the ground
// lies no lower than this below the edge.
constexpr float kShoulderWidth = 2.0f;
constexpr float kShoulderSag = 2.0f;
} // namespace

TEST(LevelPits, EveryGapsPitTakesABuggyBelowTheDeathHeightThere) {
  int gaps = 0;
  for (const char* act : {"riverbed_", "castle_", "underground_"}) {
    for (const std::filesystem::path& level : storyTracks(act)) {
      SCOPED_TRACE(level.filename().string());
      TrackDescription d;
      ASSERT_TRUE(d.parseFile(level.string())) << d.errors.front().text();
      TrackGeometry g;
      ASSERT_TRUE(g.build(d)) << g.errors().front().text();
      // The levels of the story's chain: their ground falls away beside the
      // road, and auto-reset keys set the death height along it.
      const std::string style = d.ground.empty() ? TrackTextures::defaultGround(d.theme) : d.ground;
      const GroundSurface surface(g.buildGround(style, true));
      const std::vector<TrackProgress::AutoResetPlace> keys = TrackProgress::autoResetPlaces(g);
      ASSERT_FALSE(keys.empty());

      const std::vector<TrackGeometry::Sample>& samples = g.samples();
      for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i].gap || (i > 0 && samples[i - 1].gap))
          continue;
        std::size_t end = i;
        while (end + 1 < samples.size() && samples[end].gap)
          ++end;
        const float s0 = samples[i].s, s1 = samples[end].s;
        SCOPED_TRACE("the gap at " + std::to_string(static_cast<int>(s0)) + " m");
        ++gaps;
        // The highest death height that holds while a buggy is over the gap.
        float death = std::numeric_limits<float>::lowest();
        for (const TrackProgress::AutoResetPlace& k : keys) {
          if (k.s < s1)
            death = k.s < s0 ? k.deathHeight : std::max(death, k.deathHeight);
        }
        // The highest ground under the road's width over the gap.
        float highest = std::numeric_limits<float>::lowest();
        for (float s = s0; s <= s1; s += 0.25f) {
          for (float lateral = 0.05f; lateral < 1.0f; lateral += 0.05f) {
            const TrackGeometry::Placement at = g.placeAt(s, lateral, 0.0f, 0.0f);
            const float h = surface.heightAt(at.x, at.y);
            ASSERT_FALSE(std::isnan(h)) << "no ground under " << s << " m, " << lateral;
            highest = std::max(highest, h);
          }
        }
        EXPECT_LT(highest + kBuggyHeight, death) << "the ground under the gap reaches up to " << highest
                                                 << ", the death height there is " << death;
      }
    }
  }
  EXPECT_GT(gaps, 30);
}

TEST(LevelPits, TheGroundBesideARampAndALandingIsTheShoulder) {
  int gaps = 0;
  for (const char* act : {"riverbed_", "castle_", "underground_"}) {
    for (const std::filesystem::path& file : storyTracks(act)) {
      SCOPED_TRACE(file.filename().string());
      const StoryLevel level(file);
      const GroundSurface surface(level.ground);
      const std::vector<TrackGeometry::Sample>& samples = level.geometry.samples();
      for (const TrackGeometry::Jump& jump : level.geometry.jumps()) {
        if (jump.end <= jump.lip)
          continue;
        ++gaps;
        SCOPED_TRACE("the gap at " + std::to_string(static_cast<int>(jump.lip)) + " m");
        // Beside the kicker and the road before it, and beside the road
        // where a buggy that clears the gap comes down.
        const struct {
          const char* name;
          float from, to;
        } stretches[] = {{"the ramp", jump.lip - 20.0f, jump.lip - 0.25f},
                         {"the landing", jump.end + 0.25f, jump.end + TrackGeometry::HAZARD_CLEAR_LANDING}};
        for (const auto& stretch : stretches) {
          // Points 0.5 to 2 m out from either edge, every half metre.
          struct Point {
            float s, x, y, edgeZ;
          };
          std::vector<Point> points;
          for (float s = stretch.from; s <= stretch.to; s += 0.5f) {
            for (bool left : {true, false}) {
              const RoadEdge edge(samples, s, left);
              for (float out = 0.5f; out <= kShoulderWidth; out += 0.5f) {
                const Point p{s, edge.x + edge.outX * out, edge.y + edge.outY * out, edge.z};
                points.push_back(p);
              }
            }
          }
          float lowest = std::numeric_limits<float>::max(), lowestAt = 0.0f;
          for (const Point& p : points) {
            const float h = surface.heightAt(p.x, p.y);
            ASSERT_FALSE(std::isnan(h)) << "no ground beside " << p.s << " m";
            if (h - p.edgeZ < lowest) {
              lowest = h - p.edgeZ;
              lowestAt = p.s;
            }
          }
          EXPECT_GT(lowest, -kShoulderSag) << "beside " << stretch.name << " the ground lies " << -lowest
                                           << " m below the road's edge at " << lowestAt << " m";
        }
      }
    }
  }
  EXPECT_GT(gaps, 30);
}
