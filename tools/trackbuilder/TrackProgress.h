#pragma once
#include <array>
#include <string>

#include "LevelValues.h"
#include "TrackDescription.h"
#include "TrackGeometry.h"

// What every level gets along its road besides the described entities: the
// player spawners near the start (one for single-player games, one per
// player for two-player games), checkpoints spread evenly over its length,
// enemy spawn points, the finish (a progress trigger and a trigger box
// across the road just before the end), the object that follows the
// players' common progress, on the levels of the chain the level callbacks
// (falls off the road), and the level's script that these objects run.
namespace TrackProgress {

// Metres from the start at which the players spawn, and how high above the
// road (the buggy drops onto its wheels).
constexpr float SPAWN_AT = 8.0f;
constexpr float SPAWN_HEIGHT = 1.2f;
// Metres before the end of the described road at which the level is
// finished.
constexpr float FINISH_BEFORE_END = 20.0f;
// The road past the finish. The results screen shows a frame or two after
// the finish and stops the game 1.3 s later (RESULTS_RUN_ON in all);
// meanwhile the buggies drive on, at full speed up to FULL_SPEED (180 km/h:
// the engine's 130 km/h and a full boost). The finish goes off when the
// players' recorded progress passes it, which trails a buggy faster than
// 160 km/h by up to 8 m, and in a game of two lies at most 3 m ahead of the
// rear buggy: up to about 27 m behind a leader whom the tether (at 33 m
// apart) has not pulled back yet. So the leading buggy may be up to
// PROGRESS_BEHIND_LEADER metres past the finish when it goes off.
constexpr float RESULTS_RUN_ON = 1.35f;
constexpr float FULL_SPEED = 50.0f;
constexpr float PROGRESS_BEHIND_LEADER = 35.0f;
constexpr float ROAD_PAST_FINISH = FULL_SPEED * RESULTS_RUN_ON + PROGRESS_BEHIND_LEADER;
static_assert(FINISH_BEFORE_END + TrackGeometry::RUN_OUT >= ROAD_PAST_FINISH,
              "a buggy at full speed leaves the road behind the results screen");
// Roughly one checkpoint per this many metres (at least one, at most eight).
constexpr float CHECKPOINT_SPACING = 150.0f;

// Keys of the generated objects (the game's HUD ends its progress bar at
// the object keyed FINISH_KEY).
constexpr const char* SPAWNER_KEY = "player";
constexpr const char* CHECKPOINT_KEY = "checkpoint";
constexpr const char* ENEMY_SPAWN_KEY = "enemy_spawn";
constexpr const char* FINISH_KEY = "level_end";
constexpr const char* FINISH_ZONE_KEY = "finish_zone";
constexpr const char* PROGRESS_KEY = "progress_position";
// The entity of the level callbacks (levels of the chain).
constexpr const char* LEVEL_CALLBACKS_KEY = "level_callbacks";
// A boss level's trigger across the road where the fight starts (its boss
// script, scripts/bosses/NAME.lua, brings the boss); such a level has no
// finish.
constexpr const char* BOSS_SPAWN_KEY = "boss_spawn";
std::string bossScriptName(const std::string& boss);
// The intro's entity (the game removes it when the intro ends) and where its
// view lies: behind and above the spawn point, looking down the road.
constexpr const char* INTRO_KEY = "cutsceneManager";
constexpr float INTRO_VIEW_BACK = 16.0f;
constexpr float INTRO_VIEW_UP = 9.0f;
constexpr float INTRO_VIEW_PITCH = 25.0f;
// How fast (metres a second) the intro's camera flies to its view.
constexpr float INTRO_FLIGHT_SPEED = 12.0f;

// Pick-ups on the road of the levels of the chain (test roads, shops and
// cut-scenes have none): a large torvalen crystal about every this many
// metres (so that a buggy at a moderate pace never runs dry, on every
// difficulty), and a score coin about every this many metres between them.
constexpr float TORVALEN_SPACING = 200.0f;
constexpr float COIN_SPACING = 25.0f;
// The prefabs the checkpoints hand out and what one road crystal gives.
constexpr const char* TORVALEN_PICKUP_PREFAB = "prefabs/collectables/torvalen_fromEnemy.vprefab";
constexpr float ROAD_CRYSTAL_TORVALEN = 15.0f;
constexpr float ROAD_CRYSTAL_SCORE = 50.0f;

// Auto-reset keys of the levels of the chain (whose ground falls away beside
// the road): one about every this many metres; the death height lies this
// far below the lowest road around the key, the respawn height this far
// above the highest road it covers, and a fall costs this much health.
constexpr float AUTO_RESET_SPACING = 40.0f;
constexpr float DEATH_BELOW_ROAD = 6.0f;
constexpr float RESPAWN_ABOVE_ROAD = 1.5f;
constexpr float AUTO_RESET_FALL_PENALTY = 25.0f;
// The scene chunk that carries the auto-reset nodes.
constexpr const char* AUTO_RESET_CHUNK_ID = "ARKN";

struct AutoResetPlace {
  float s = 0.0f; // metres along the track
  float x = 0.0f, y = 0.0f;
  float deathHeight = 0.0f;
  float respawnHeight = 0.0f;
};
std::vector<AutoResetPlace> autoResetPlaces(const TrackGeometry& geometry);
// The chunk's XML: byte version 0, int32 count, then per node its position
// (x, y, death height), the marker 10000, the respawn offset and the fall
// penalty, as little-endian 32-bit values.
std::string autoResetChunkXml(const std::vector<AutoResetPlace>& places);

// Metres along the track of the checkpoints (in order; never in a jump's gap).
std::vector<float> checkpointPlaces(const TrackGeometry& geometry);

// Metres along the track of the enemy spawn points.
std::vector<float> enemySpawnPlaces(const TrackGeometry& geometry);
// The builder's own spawn points of a description: those above, unless the
// description says "enemies none" or places spawn points itself (spawn points
// of boats, for its water sections, do not count).
std::vector<float> builderEnemySpawnPlaces(const TrackDescription& description,
                                           const TrackGeometry& geometry);
// The level's enemies on each difficulty (easy, normal, hard): one per
// builder spawn point and mEnemyCount (1 when not given) per active spawn
// point the description places that fires on that difficulty.
std::array<int, 3> enemyCounts(const TrackDescription& description, const TrackGeometry& geometry);
// The enemies of the normal difficulty: the level values' enemy count (the
// level script adds the difference on the others).
int enemyCount(const TrackDescription& description, const TrackGeometry& geometry);

// Metres along the track of the road's torvalen crystals and score coins
// (on the road, between the spawners and the finish, never at the same place).
std::vector<float> crystalPlaces(const TrackGeometry& geometry);
std::vector<float> coinPlaces(const TrackGeometry& geometry);

// The damage the track's hazards do to a buggy that meets each of them once:
// a barrel's or a mine's blast, and HAZARD_ZONE_TICKS of an acid or fire
// zone's damage (a buggy crossing one at speed is in it for about a second).
constexpr float HAZARD_ZONE_TICKS = 2.0f;
float hazardDamage(const TrackGeometry& geometry);

// The level's values for this track at its place in the level chain;
// `enemies` is the level's enemy count (below 0: one for each spawn point
// of enemySpawnPlaces).
LevelValues::Values levelValues(const TrackGeometry& geometry, const LevelValues::ChainPlace& place,
                                int enemies = -1);

// The level script's file (data-relative) for a scene name such as
// "levels/castle_03": "scripts/levels/castle_03.lua".
std::string scriptName(const std::string& sceneName);

// The scene source's objects (XML elements, one per line group).
// `place` is the level's place in the level chain (budgets and the coins'
// gold); the objects end with the level values' chunk.
std::string sceneObjects(const TrackDescription& description, const TrackGeometry& geometry,
                         const std::string& sceneName, const LevelValues::ChainPlace& place = {});

// A water surface as the level script knows it: from and to as shares of
// the track (the players' progress), the height of its plane.
struct WaterSection {
  float from = 0.0f, to = 0.0f;
  float z = 0.0f;
};
std::vector<WaterSection> waterSections(const TrackGeometry& geometry);

// The level script's text. With `drainsTorvalen` (the levels of the chain)
// the players' torvalen starts to drain when their buggies are spawned. The
// water sections go to the enemy script, which floats the boats it spawns
// on them. When player 1's buggy is spawned the script adds the difference
// between the difficulty's and the normal difficulty's `enemyCounts` to the
// level's enemy counter.
std::string scriptText(const std::string& sceneName, const std::string& sourceFile, bool drainsTorvalen,
                       const std::vector<WaterSection>& waters = {}, const std::array<int, 3>& enemyCounts = {});

// The intro script's file for a scene name: "scripts/levels/<name>_intro.lua".
std::string introScriptName(const std::string& sceneName);

// The intro's script: on its first frame the camera starts its flight to the
// intro entity's view; after `seconds` of game time the intro ends
// ("EndOfIntro") and the buggies are spawned. A level that already runs (its
// buggy spawned, as on a restart) skips it.
std::string introScriptText(const std::string& sceneName, const std::string& sourceFile, float seconds);

// Writes the level script (and, with `introSeconds` > 0, the intro script)
// below `dataDir`; false with a reason.
bool writeScript(const std::string& sceneName, const std::string& sourceFile, const std::string& dataDir,
                 std::string& error, bool drainsTorvalen, const std::vector<WaterSection>& waters = {},
                 float introSeconds = 0.0f, const std::array<int, 3>& enemyCounts = {});

} // namespace TrackProgress
