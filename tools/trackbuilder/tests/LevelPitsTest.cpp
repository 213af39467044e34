// The pits under the jumps' gaps of the game's own levels: a buggy that comes
// up short of a gap's far side falls into its pit, wherever it drops in, and
// the pit must take it below the death height that holds there, so that the
// buggy counts as fallen and is put back on the road after the gap. A pit
// that stopped above it held the buggy wedged at its bottom for the rest of
// the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "StoryTracks.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"
#include "TrackProgress.h"
#include "TrackTextures.h"

namespace {
// A buggy standing on the ground: its centre is this far above it, at most.
constexpr float kBuggyHeight = 1.5f;

// The ground's height under (x, y): the ground mesh's triangle over it.
struct GroundPatch {
  std::vector<const TrackMesh::Vertex*> triangles; // three vertices each

  GroundPatch(const TrackMesh& ground, float x0, float y0, float x1, float y1) {
    for (std::size_t i = 0; i + 2 < ground.indices.size(); i += 3) {
      const TrackMesh::Vertex* v[3] = {&ground.vertices[ground.indices[i]],
                                       &ground.vertices[ground.indices[i + 1]],
                                       &ground.vertices[ground.indices[i + 2]]};
      if (std::max({v[0]->x, v[1]->x, v[2]->x}) < x0 || std::min({v[0]->x, v[1]->x, v[2]->x}) > x1 ||
          std::max({v[0]->y, v[1]->y, v[2]->y}) < y0 || std::min({v[0]->y, v[1]->y, v[2]->y}) > y1)
        continue;
      triangles.insert(triangles.end(), v, v + 3);
    }
  }

  float heightAt(float x, float y) const {
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
      const TrackMesh::Vertex &a = *triangles[i], &b = *triangles[i + 1], &c = *triangles[i + 2];
      const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
      if (std::fabs(d) < 1e-9f)
        continue;
      const float u = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
      const float v = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
      if (u < -1e-4f || v < -1e-4f || u + v > 1.0f + 1e-4f)
        continue;
      return u * a.z + v * b.z + (1.0f - u - v) * c.z;
    }
    return std::numeric_limits<float>::quiet_NaN();
  }
};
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
      const TrackMesh ground = g.buildGround(style, true);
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
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (std::size_t k = i; k <= end; ++k) {
          x0 = std::min({x0, samples[k].lx, samples[k].rx});
          x1 = std::max({x1, samples[k].lx, samples[k].rx});
          y0 = std::min({y0, samples[k].ly, samples[k].ry});
          y1 = std::max({y1, samples[k].ly, samples[k].ry});
        }
        const GroundPatch patch(ground, x0, y0, x1, y1);
        float highest = std::numeric_limits<float>::lowest();
        for (float s = s0; s <= s1; s += 0.25f) {
          for (float lateral = 0.05f; lateral < 1.0f; lateral += 0.05f) {
            const TrackGeometry::Placement at = g.placeAt(s, lateral, 0.0f, 0.0f);
            const float h = patch.heightAt(at.x, at.y);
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
