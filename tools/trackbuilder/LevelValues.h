#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The level's own values that the game reads from the scene's 'INFO' chunk:
// the reward budgets that checkpoints and enemies share out, the counts of
// enemies and score coins, and the limits of the four kinds of stars. The
// builder computes them from the track and from the level's place in the
// level chain, and writes them into the scene source as that chunk.
namespace LevelValues {

// Identifier of the chunk in the scene file.
constexpr const char* CHUNK_ID = "INFO";

// Reference speeds of the time stars (the limits for one, two, three and
// four stars), metres per second along the road: the buggy does about 30 m/s
// flat out on a straight; one star needs a run at 12 m/s on average, four
// stars 24 m/s.
constexpr float STAR_SPEEDS[4] = {12.0f, 16.0f, 20.0f, 24.0f};
// The most the level-complete screen adds to the score for a fast time.
constexpr float TIME_BONUS = 1000.0f;
// The pace (m/s) that the torvalen of a level is measured for: driving at
// it, the checkpoints alone refill what the drain takes (one unit a second).
constexpr float TORVALEN_PACE = 12.0f;
// The gold of a level is this much for each place in the chain (the first
// level 250, the second 500, ...).
constexpr int GOLD_PER_PLACE = 250;
// Part of the normal difficulty's gold budget that a score coin on the road
// pays (the game's rule, whatever gold the coin itself names).
constexpr float SCORE_COIN_GOLD = 0.0025f;
// Part of the torvalen and gold budgets the checkpoints give on the easy and
// normal difficulty of a level with enemies; the enemies' rewards share the
// rest.
constexpr float ENEMY_LEVEL_CHECKPOINT_SHARE[2] = {0.5f, 0.35f};
// Part of the score budget that the enemies pay out (a spawned enemy's
// reward takes three quarters of its spawn point's weight).
constexpr float ENEMY_SCORE_PAID = 0.75f;
// The health the checkpoints give on each difficulty, and the part of the
// damage the level's hazards can do that they give back on top of it (a
// player who meets every hazard once).
constexpr float HEALTH_BUDGET[3] = {160.0f, 130.0f, 110.0f};
constexpr float HAZARD_HEALTH_SHARE[3] = {0.5f, 0.4f, 0.3f};

// Where a level stands in the chain of the game database's level table.
struct ChainPlace {
  int position = 0; // 1 for the starting level; 0 when the scene is not on the chain
};

// Reads the level table (the SQL text that fills inventory_level) and finds
// the row whose relativeFilename is `sceneName` + ".vscene"; its position
// counts the levels that lead to it through followingLevel_id. False with a
// reason when the text has no level rows or a row cannot be read; a scene
// without a row is not an error (position 0).
bool findChainPlace(const std::string& levelTableSql, const std::string& sceneName, ChainPlace& place,
                    std::string& error);

// What the track offers, as the builder places it.
struct Track {
  float drivenLength = 0.0f; // metres from the player spawners to the finish
  int enemyCount = 0;        // enemies the spawn points ask for
  float pickupScore = 0.0f;  // score of the pick-ups on the road
  float hazardDamage = 0.0f; // damage of the hazards to a buggy that meets each once
};

// The 42 values in the chunk's order: 12 int32 and 30 float32. Triples are
// the difficulties 0, 1, 2; quadruples the four stars. The score coins placed
// in the scene add themselves to coinCount and coinValue when the level
// starts, so the chunk's counts stay 0 for them.
struct Values {
  std::int32_t enemyCount = 0;
  std::int32_t reservedInts[3] = {};
  std::int32_t coinCount = 0;
  std::int32_t coinValue = 0;
  std::int32_t scoreBudget[3] = {};
  std::int32_t goldBudget[3] = {};
  float torvalenBudget[3] = {};
  float checkpointTorvalenShare[3] = {0.5f, 0.35f, 0.25f};
  float checkpointGoldShare[3] = {0.5f, 0.35f, 0.25f};
  float healthBudget[3] = {};
  float timeStarLimits[4] = {};
  float enemyStarShares[4] = {};
  float coinStarShares[4] = {};
  float scoreStarLimits[4] = {};
  // The factors of a two-player tally on the enemy and coin star shares.
  // The results already double each player's share of what the two found,
  // so 1 asks of the pair what one player alone is asked.
  float multiplayerCoinFactor = 1.0f;
  float multiplayerEnemyFactor = 1.0f;
};

// The gold of the level's place (a scene off the chain: the first level's).
// Starting a level of the story, the game gives it as the gold budget of
// every difficulty (it replaces the scene's own), so the builder writes the
// same: a drive start shares out what the story does.
int levelGold(const ChainPlace& place);

// The gold a score coin pays (at least 1).
int coinGold(const ChainPlace& place);

Values compute(const Track& track, const ChainPlace& place);

// The chunk's payload: version 0, the 12 ints, the 30 floats (little-endian),
// then the dust-trail effect as an empty string.
std::vector<unsigned char> chunkBytes(const Values& values);

// The scene source's element for the chunk.
std::string chunkXml(const Values& values);

} // namespace LevelValues
