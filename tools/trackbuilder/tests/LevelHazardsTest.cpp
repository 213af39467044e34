// The hazards of the game's own story levels: each act has its kinds, and
// every hazard lies on solid road where a buggy meets it driving, not in a
// jump's gap, on a kicker, on its run-up or where the buggy lands, nor under
// a flood.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "StoryTracks.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"

namespace {
// The hazard kind an entity was made from, by the key its statement gives
// it; empty for other entities.
std::string hazardKind(const TrackDescription::Entity& e) {
  static const std::pair<const char*, const char*> keys[] = {
      {"explosive_barrel", "barrel"}, {"mine", "mine"}, {"acid_zone", "acid"}, {"fire_zone", "fire"}};
  for (const auto& [key, kind] : keys) {
    if (e.key == key)
      return kind;
  }
  return "";
}

struct Act {
  const char* prefix;
  std::set<std::string> kinds;
};
} // namespace

TEST(LevelHazards, EveryStoryLevelHasItsActsHazardsOnSolidRoad) {
  const Act acts[] = {{"riverbed_", {"barrel", "mine"}}, {"castle_", {"fire"}}, {"underground_", {"acid"}}};
  for (const Act& act : acts) {
    const std::vector<std::filesystem::path> levels = storyTracks(act.prefix);
    ASSERT_EQ(levels.size(), 10u) << act.prefix;
    std::set<std::string> seenInAct;
    for (const std::filesystem::path& level : levels) {
      SCOPED_TRACE(level.filename().string());
      TrackDescription d;
      ASSERT_TRUE(d.parseFile(level.string())) << d.errors.front().text();
      TrackGeometry g;
      ASSERT_TRUE(g.build(d)) << g.errors().front().text();
      int hazards = 0;
      for (const TrackGeometry::PlacedEntity& placed : g.entities()) {
        const std::string kind = hazardKind(*placed.entity);
        if (kind.empty())
          continue;
        ++hazards;
        seenInAct.insert(kind);
        EXPECT_TRUE(act.kinds.count(kind)) << kind << " at " << placed.s << " m";
        // Off the run-up to a jump and the road where the buggies land.
        const float reach = placed.entity->hazardReach;
        for (const TrackGeometry::Jump& jump : g.jumps()) {
          EXPECT_FALSE(placed.s + reach > jump.kicker - TrackGeometry::HAZARD_CLEAR_APPROACH + 0.01f &&
                       placed.s - reach < jump.end + TrackGeometry::HAZARD_CLEAR_LANDING - 0.01f)
              << kind << " at " << placed.s << " m is too near the jump at " << jump.kicker << " m";
        }
        float water = 0.0f;
        EXPECT_FALSE(g.waterAt(placed.s, water)) << kind << " at " << placed.s << " m lies under water";
      }
      EXPECT_GT(hazards, 0);
    }
    EXPECT_EQ(seenInAct, act.kinds) << act.prefix;
  }
}
