/*
 * Reads and writes level records and profiles through a VArchive and merges two runs of one level
 * into a best record. Each record begins with its version byte: a newer version is refused, and an
 * older one is read by taking only the fields it carried. TorvalenPlayerProfile::read reads into
 * locals and a fresh vector and assigns its fields only after everything has been read without
 * error. A failed profile read therefore leaves the profile as it was. The score list keeps at
 * most one record per level id when it is filled through setLevelScore.
 */
#include "screens/TorvalenPlayerProfile.h"

#include <algorithm>

#include "engine/io/VArchive.h"

void TorvalenLevelScore::write(VArchive& ar) const {
  // The version goes first so that read can refuse newer records and skip the two flags when it
  // reads a version 0 record.
  ar << Version;
  ar << std::int32_t(levelId) << std::int32_t(enemiesDefeated) << std::int32_t(score)
     << std::int32_t(coinsCollected) << std::int32_t(trophy);
  ar << bestTime;
  ar << std::int32_t(allCoinsCollected) << std::int32_t(allEnemiesDefeated);
}

bool TorvalenLevelScore::read(VArchive& ar, std::string& error) {
  std::uint8_t version = 0;
  ar >> version;
  if (ar.hasError()) {
    error = "the level record ends early";
    return false;
  }
  if (version > Version) {
    error = "level record of unknown version " + std::to_string(version);
    return false;
  }
  // The five fields are read as 32-bit values to mirror the int32 casts in write, in the same
  // order.
  std::int32_t v[5] = {};
  for (std::int32_t& field : v)
    ar >> field;
  ar >> bestTime;
  levelId = v[0];
  enemiesDefeated = v[1];
  score = v[2];
  coinsCollected = v[3];
  trophy = v[4];
  // Version 0 records end after the best time, so both flags keep whatever this record held
  // before.
  if (version >= 1) {
    std::int32_t coins = 0, enemies = 0;
    ar >> coins >> enemies;
    allCoinsCollected = coins;
    allEnemiesDefeated = enemies;
  }
  if (ar.hasError()) {
    error = "the level record ends early";
    return false;
  }
  return true;
}

TorvalenLevelScore TorvalenLevelScore::best(const TorvalenLevelScore& old, const TorvalenLevelScore& run) {
  TorvalenLevelScore merged = run;
  merged.bestTime = std::min(old.bestTime, run.bestTime);
  merged.enemiesDefeated = std::max(old.enemiesDefeated, run.enemiesDefeated);
  merged.score = std::max(old.score, run.score);
  merged.coinsCollected = std::max(old.coinsCollected, run.coinsCollected);
  merged.trophy = std::max(old.trophy, run.trophy);
  // Any nonzero flag counts as set, and the result is stored as 0 or 1.
  merged.allCoinsCollected = (old.allCoinsCollected || run.allCoinsCollected) ? 1 : 0;
  merged.allEnemiesDefeated = (old.allEnemiesDefeated || run.allEnemiesDefeated) ? 1 : 0;
  return merged;
}

void TorvalenPlayerProfile::reset(int startingLevelId) {
  levelId = startingLevelId;
  scores.clear();
  playerDied = 0;
  firstShopHubFlag = 1;
  secondShopHubFlag = 1;
}

TorvalenLevelScore* TorvalenPlayerProfile::findScore(int id) {
  for (TorvalenLevelScore& s : scores)
    if (s.levelId == id)
      return &s;
  return nullptr;
}

const TorvalenLevelScore* TorvalenPlayerProfile::findScore(int id) const {
  for (const TorvalenLevelScore& s : scores)
    if (s.levelId == id)
      return &s;
  return nullptr;
}

// findScore returns the first match, so this replaces that record outright without merging.
// Keeping the best of two runs is left to the caller, through best.
void TorvalenPlayerProfile::setLevelScore(const TorvalenLevelScore& score) {
  if (TorvalenLevelScore* existing = findScore(score.levelId))
    *existing = score;
  else
    scores.push_back(score);
}

void TorvalenPlayerProfile::write(VArchive& ar) const {
  ar << Version;
  ar << std::int32_t(levelId);
  // The count is written as uint32 because read reads it that way and checks it against MaxScores.
  ar << std::uint32_t(scores.size());
  for (const TorvalenLevelScore& s : scores)
    s.write(ar);
  ar << std::int32_t(playerDied) << std::int32_t(lastSlot) << std::int32_t(firstShopHubFlag)
     << std::int32_t(secondShopHubFlag);
}

bool TorvalenPlayerProfile::read(VArchive& ar, std::string& error) {
  std::uint8_t version = 0;
  ar >> version;
  if (ar.hasError()) {
    error = "the profile ends early";
    return false;
  }
  if (version > Version) {
    error = "profile of unknown version " + std::to_string(version);
    return false;
  }
  std::int32_t level = 0;
  std::uint32_t count = 0;
  ar >> level >> count;
  if (ar.hasError()) {
    error = "the profile ends early";
    return false;
  }
  // The count is checked before the vector is sized, so a damaged count can never make read
  // allocate millions of records.
  if (count > MaxScores) {
    error = "the profile claims " + std::to_string(count) + " level records";
    return false;
  }
  std::vector<TorvalenLevelScore> read(count);
  for (TorvalenLevelScore& s : read)
    if (!s.read(ar, error))
      return false;
  // These start from the current values so that older versions keep them. Example: a version 2
  // profile reads playerDied, while lastSlot and both shop-hub flags stay as they are.
  std::int32_t died = playerDied, last = lastSlot, first = firstShopHubFlag, second = secondShopHubFlag;
  if (version > 1)
    ar >> died;
  if (version > 2)
    ar >> last;
  if (version > 3)
    ar >> first >> second;
  if (ar.hasError()) {
    error = "the profile ends early";
    return false;
  }
  levelId = level;
  scores = std::move(read);
  playerDied = died;
  lastSlot = last;
  firstShopHubFlag = first;
  secondShopHubFlag = second;
  return true;
}
