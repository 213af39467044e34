// The water sections of the game's own level descriptions: boats must come
// down on water deep enough to float them, and a flooded road must stay
// drivable for the buggies wading through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "StoryTracks.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"

namespace {
// Water at least this deep over the road floats a boat; fords are shallower.
constexpr float kFloodedDepth = 0.5f;
// The deepest water a buggy still wades through.
constexpr float kWadingDepth = 1.4f;

bool isBoat(const std::string& icon) {
  for (const char* boat : {"aquamotortube_", "aquamotorboat_", "gunboat_", "poolbomber_"}) {
    if (icon.rfind(boat, 0) == 0)
      return true;
  }
  return false;
}

std::string variable(const TrackDescription::Entity& e, const std::string& name, const std::string& otherwise) {
  for (const auto& [key, value] : e.variables) {
    if (key == name)
      return value;
  }
  return otherwise;
}

// Where the boats of a spawn point appear, in metres along the track: the
// enemy script puts them 50 m per offset unit ahead of (or behind) the
// players' progress at the spawn point (1 ahead, 0.4 behind when the offset
// is 0), each further one of the point 7.5 m further back.
std::vector<float> boatPlaces(const TrackDescription::Entity& e, float at) {
  float offset = std::abs(std::strtof(variable(e, "mFrontBackOffsetScreenrelative", "0").c_str(), nullptr));
  const bool behind = variable(e, "mFrontBack", "front") == "behind";
  if (offset == 0.0f)
    offset = behind ? 0.4f : 1.0f;
  const float frontBack = behind ? -offset : offset;
  const int count = std::max(1, std::atoi(variable(e, "mEnemyCount", "1").c_str()));
  std::vector<float> places;
  for (int i = 0; i < count; ++i)
    places.push_back(at + 50.0f * (frontBack - 0.15f * static_cast<float>(i)));
  return places;
}

const TrackGeometry::PlacedWater* floodedAt(const TrackGeometry& g, float s) {
  for (const TrackGeometry::PlacedWater& w : g.waters()) {
    if (w.water->level >= kFloodedDepth && s >= w.s0 && s <= w.s1)
      return &w;
  }
  return nullptr;
}
} // namespace

TEST(LevelWater, RiverbedBoatsFloatOnFloodedRoadsTheBuggiesCanWade) {
  const std::vector<std::filesystem::path> levels = storyTracks("riverbed_");
  ASSERT_FALSE(levels.empty());
  int boats = 0;
  for (const std::filesystem::path& level : levels) {
    SCOPED_TRACE(level.filename().string());
    TrackDescription d;
    ASSERT_TRUE(d.parseFile(level.string())) << d.errors.front().text();
    TrackGeometry g;
    ASSERT_TRUE(g.build(d)) << g.errors().front().text();

    // Every boat appears over a flooded stretch, a little inside it.
    for (const TrackGeometry::PlacedEntity& placed : g.entities()) {
      const TrackDescription::Entity& e = *placed.entity;
      if (e.className != "VantelTriggerEnemyOnPlayerProgress" || !isBoat(variable(e, "mIcon", "")))
        continue;
      for (float s : boatPlaces(e, placed.s)) {
        SCOPED_TRACE("boat of line " + std::to_string(e.line) + " at " + std::to_string(s) + " m");
        ++boats;
        EXPECT_NE(floodedAt(g, s - 5.0f), nullptr);
        EXPECT_NE(floodedAt(g, s + 5.0f), nullptr);
      }
    }

    // Along a flooded stretch the road stays under water from edge to edge,
    // never deeper than a buggy wades, and has no kicker or pit in it.
    for (const TrackGeometry::PlacedWater& w : g.waters()) {
      if (w.water->level < kFloodedDepth)
        continue;
      SCOPED_TRACE("water of line " + std::to_string(w.water->line));
      for (const TrackGeometry::Sample& smp : g.samples()) {
        if (smp.s < w.s0 || smp.s > w.s1)
          continue;
        SCOPED_TRACE(std::to_string(smp.s) + " m");
        EXPECT_FALSE(smp.gap);
        EXPECT_EQ(smp.kicker, 0.0f);
        EXPECT_GE(w.z - std::max(smp.lz, smp.rz), 0.3f);
        EXPECT_LE(w.z - std::min(smp.lz, smp.rz), kWadingDepth);
      }
    }
  }
  // The act meets its boats.
  EXPECT_GE(boats, 8);
}
