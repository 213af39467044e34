#pragma once
#include <string>
#include <vector>

#include "players/GameMode.h"

class VantelLevelInfoManager;
struct VantelLevelDescription;

// One level's saved results as the world map shows them (the fields of a
// profile's level score that the map reads). Level id 999 means no record.
struct WorldMapScore {
  static constexpr int kNoRecord = 999;
  static constexpr float kNoTime = 999.0f;
  int levelId = kNoRecord;
  int enemiesDefeated = 0;
  int score = 0;
  int coinsCollected = 0;
  int trophy = 0; // 1 and 2 bronze, 3 silver, 4 gold
  float bestTime = kNoTime;
};

// What decides which levels of the map can be chosen.
struct WorldMapProgress {
  GameMode::Enum mode = GameMode::Storymode;
  int currentLevelId = 0; // the player manager's current level
  int profileLevelId = 0; // story: the current profile's level
  int globalLevelId = 0;  // the global profile's furthest level
};

// How one level of the chain appears on the map.
struct WorldMapEntryRule {
  int levelId = 0;
  int column = 0;                // position among the levels shown
  bool enabled = true;           // may be highlighted
  bool startable = false;        // can be started from its entry
  bool selected = false;         // the map opens on it
  const char* overlay = nullptr; // lock or trophy texture, or none
};

// The world map's rules, apart from its drawing.
namespace WorldMapRules {

// Free play opens every level once the global profile reached this number.
constexpr int kAllLevelsOpen = 33;

// The description of a level id, or null for an id outside the table.
const VantelLevelDescription* findLevel(const VantelLevelInfoManager& levels, int id);

// The level ids from the starting level along each description's following
// level, until 0. The walk stops (with a warning) at an id outside the level
// table and at a level met a second time, so a broken chain never loops.
std::vector<int> walkLevelChain(const VantelLevelInfoManager& levels);

// "textures/gui/worldmap/worldmap_icon_trophy_*.dds" of a trophy, or null.
const char* trophyTexture(int trophy);
extern const char* const kLockTexture;

// "--:--" for no time, else minutes and seconds ("1:01").
std::string formatBestTime(float seconds);

// Horizontal map offset (0 or negative) that brings a map x into view: the
// spot 900 pixels from the left edge, but the map's right end never left of
// the screen's right edge (on a screen `screenWidth` wide; 1024 or less, or
// 0 while there is no video, keeps the map's last 1024 pixels in view).
float scrollTargetFor(int worldmapX, int screenWidth);

// The entries of the map in chain order: levels without a scene file are
// left out. `findScore` gives the record of a level id from the profile the
// mode reads (story: the current profile, free play: the global one).
template <class FindScore>
std::vector<WorldMapEntryRule> buildEntries(const VantelLevelInfoManager& levels,
                                            const WorldMapProgress& progress, FindScore findScore);

// One entry's rule (column and selection left to buildEntries).
WorldMapEntryRule entryRule(const VantelLevelInfoManager& levels, const VantelLevelDescription& level,
                            const WorldMapScore& score, const WorldMapProgress& progress);

} // namespace WorldMapRules

#include "screens/WorldMapRules.inl"
