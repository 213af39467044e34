#pragma once
#include <cstdint>
#include <string>
#include <vector>

class VArchive;

// One level's results.
struct TorvalenLevelScore {
  static constexpr std::uint8_t Version = 1;
  static constexpr int NoLevel = 999;
  static constexpr float NoTime = 999.0f;

  int levelId = NoLevel;
  int enemiesDefeated = 0;
  int score = 0;
  int coinsCollected = 0;
  int trophy = 0; // 0 none, 1 and 2 bronze, 3 silver, 4 gold
  float bestTime = NoTime;
  int allCoinsCollected = 0;
  int allEnemiesDefeated = 0;

  // Version byte 1; level id, enemies, score, coins, trophy; best time; both
  // flags.
  void write(VArchive& ar) const;
  // Reads into this record; false with the reason when the bytes are not a
  // record of a known version (the record may then hold part of them).
  bool read(VArchive& ar, std::string& error);

  // The best of two runs of one level: the smaller time, the larger counts
  // and trophy, either run's completion flags.
  static TorvalenLevelScore best(const TorvalenLevelScore& old, const TorvalenLevelScore& run);

  bool operator==(const TorvalenLevelScore&) const = default;
};

// A playthrough's progress (a save slot), or what spans all playthroughs
// (the global profile).
struct TorvalenPlayerProfile {
  static constexpr std::uint8_t Version = 4;
  // No game has more levels than this; a longer list is damage.
  static constexpr std::uint32_t MaxScores = 1000;

  int levelId = 0;   // current level (global profile: furthest reached)
  int lastSlot = -1; // global profile: last single-player slot used
  int playerDied = 0;
  int firstShopHubFlag = 1;
  int secondShopHubFlag = 1;
  std::vector<TorvalenLevelScore> scores; // in the order first recorded

  // Back to the start of a playthrough; the last slot stays.
  void reset(int startingLevelId);
  TorvalenLevelScore* findScore(int levelId);
  const TorvalenLevelScore* findScore(int levelId) const;
  // Overwrites (or appends) the record of the level with these values.
  void setLevelScore(const TorvalenLevelScore& score);

  // Version byte 4; level id; count; the records; player died; last slot;
  // both shop-hub flags.
  void write(VArchive& ar) const;
  // Reads a record of version 0 to 4 into this profile (older versions
  // leave the later fields as they are); false with the reason for any
  // other version, a count beyond MaxScores or bytes that end early.
  bool read(VArchive& ar, std::string& error);

  bool operator==(const TorvalenPlayerProfile&) const = default;
};
