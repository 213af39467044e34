/*
 * Holds the world map's rules, apart from its drawing. findLevel checks a level id against the
 * level table, and walkLevelChain follows each level's following id from the starting level to
 * give the order the map shows. entryRule decides for each level whether it can be started and
 * whether it carries a lock or trophy texture. formatBestTime turns a saved time into text, and
 * scrollTargetFor turns a map position into a scroll offset.
 */
#include "screens/WorldMapRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/Vision.h"

const char* const WorldMapRules::kLockTexture = "textures/gui/worldmap/worldmap_icon_lock.dds";

const VantelLevelDescription* WorldMapRules::findLevel(const VantelLevelInfoManager& levels, int id) {
  // Id 0 ends a chain and is never a level, so only ids 1 to size-1 are found.
  if (id <= 0 || std::size_t(id) >= levels.levels.size())
    return nullptr;
  return &levels.levels[std::size_t(id)];
}

std::vector<int> WorldMapRules::walkLevelChain(const VantelLevelInfoManager& levels) {
  std::vector<int> chain;
  // seen stops a chain whose following id points back at an earlier level.
  std::set<int> seen;
  for (int id = levels.getStartingLevelID(); id != 0;) {
    if (!findLevel(levels, id)) {
      Vision::Error.Warning("Weltkarte: Level %i ist nicht in der Leveltabelle, die Levelkette endet hier",
                            id);
      break;
    }
    if (!seen.insert(id).second) {
      Vision::Error.Warning("Weltkarte: Level %i kommt in der Levelkette zweimal vor, die Kette endet hier",
                            id);
      break;
    }
    chain.push_back(id);
    id = levels.levels[std::size_t(id)].followingLevelId;
  }
  return chain;
}

// Trophies 1 and 2 share the bronze texture; 0 and any other value get none.
const char* WorldMapRules::trophyTexture(int trophy) {
  switch (trophy) {
  case 1:
  case 2:
    return "textures/gui/worldmap/worldmap_icon_trophy_bronze.dds";
  case 3:
    return "textures/gui/worldmap/worldmap_icon_trophy_silver.dds";
  case 4:
    return "textures/gui/worldmap/worldmap_icon_trophy_gold.dds";
  default:
    return nullptr;
  }
}

// Example: 61.5 seconds gives floor(61.5/60) = 1 minute and floor(fmod(61.5, 60)) = 1 second, so
// "1:01".
std::string WorldMapRules::formatBestTime(float t) {
  if (t == WorldMapScore::kNoTime)
    return "--:--";
  char text[32];
  std::snprintf(text, sizeof(text), "%i:%02i", int(std::floor(t * 0.016666668f)),
                int(std::floor(std::fmod(t, 60.0f))));
  return text;
}

// Example: screenWidth 1280 gives limit 6144-1280 = 4864. Then worldmapX 2000 gives -(2000-900) =
// -1100, and worldmapX 500 gives 0.
float WorldMapRules::scrollTargetFor(int worldmapX, int screenWidth) {
  constexpr float kMapWidth = 6144.0f;
  const float limit = std::clamp(kMapWidth - float(screenWidth), 0.0f, kMapWidth - 1024.0f);
  return -std::clamp(float(worldmapX) - 900.0f, 0.0f, limit);
}

// In story mode, the profile's current level can be started, earlier levels show their trophy and
// later levels a lock. In other modes, a level without a record is locked, and any recorded level
// can be started and shows its trophy.
WorldMapEntryRule WorldMapRules::entryRule(const VantelLevelInfoManager& levels,
                                           const VantelLevelDescription& level, const WorldMapScore& score,
                                           const WorldMapProgress& progress) {
  WorldMapEntryRule rule;
  rule.levelId = level.id;
  if (progress.mode == GameMode::Storymode) {
    if (level.id == progress.profileLevelId) {
      rule.startable = true;
    } else if (levels.whichLevelIsFirst(level.id, progress.profileLevelId) == level.id) {
      rule.overlay = trophyTexture(score.trophy);
    } else {
      rule.overlay = kLockTexture;
    }
  } else if (score.levelId == WorldMapScore::kNoRecord) {
    rule.overlay = kLockTexture;
  } else {
    rule.startable = true;
    rule.overlay = trophyTexture(score.trophy);
  }
  return rule;
}
