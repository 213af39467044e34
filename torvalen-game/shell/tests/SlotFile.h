#pragma once
// A save slot file of the game, read and changed as the game reads and
// writes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "screens/TorvalenPlayerProfile.h"
#include "screens/TorvalenPlayerProfileManager.h"

// Reads the slot file into `slot` (its head and profile); `players`, when
// given, takes the bytes after the profile (the players' state). False with
// the reason in `error`.
inline bool readSlotFile(const std::filesystem::path& file, TorvalenPlayerProfileManager::SlotContents& slot,
                         std::string& error, std::string* players = nullptr) {
  const std::string bytes = readFile(file);
  VMemoryInStream in(bytes.data(), bytes.size(), "slot");
  VArchive ar(&in, "slot");
  if (!TorvalenPlayerProfileManager::readSlotHead(ar, slot, false, error) || !slot.profile.read(ar, error))
    return false;
  if (players)
    *players = bytes.substr(bytes.size() - ar.Remaining());
  return true;
}

// The slot as the game reads it; a slot that does not read fails the test.
inline TorvalenPlayerProfileManager::SlotContents readSlot(const std::filesystem::path& file) {
  TorvalenPlayerProfileManager::SlotContents slot;
  std::string error;
  EXPECT_TRUE(readSlotFile(file, slot, error)) << file << ": " << error;
  return slot;
}

// Moves the story of a slot file to `level`, keeping its players; on
// `difficulty` (0 easy to 2 hard), or the slot's own when -1. A slot that does
// not read is a fatal failure.
inline void moveSlotToLevel(const std::filesystem::path& file, int level, int difficulty = -1) {
  TorvalenPlayerProfileManager::SlotContents slot;
  std::string error, players;
  ASSERT_TRUE(readSlotFile(file, slot, error, &players)) << file << ": " << error;
  slot.profile.levelId = level;
  VMemoryOutStream out;
  {
    VArchive w(&out);
    w << TorvalenPlayerProfileManager::SlotFileVersion << slot.saveTime << slot.description
      << std::int32_t(level) << std::int32_t(difficulty < 0 ? slot.difficulty : difficulty);
    slot.profile.write(w);
    w.Write(players.data(), players.size());
  }
  const std::vector<unsigned char>& written = out.GetData();
  writeFile(file, std::string(written.begin(), written.end()));
}

// Writes "global.sav" into the saves folder `saves` (made when missing): a
// global profile whose furthest level is `level`, as the game writes it,
// with a finished run of each of the levels `played`.
inline void writeGlobalProfileFile(const std::filesystem::path& saves, int level,
                                   const std::vector<int>& played = {}) {
  TorvalenPlayerProfile profile;
  profile.reset(1);
  profile.levelId = level;
  for (int id : played) {
    TorvalenLevelScore score;
    score.levelId = id;
    score.score = 1000;
    score.trophy = 1;
    score.bestTime = 60.0f;
    profile.setLevelScore(score);
  }
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    ar << TorvalenPlayerProfileManager::GlobalFileVersion << std::int64_t(0) << VString("")
       << std::int32_t(level) << std::int32_t(1);
    profile.write(ar);
    ar << std::uint8_t(0);
    for (int i = 0; i < 24; ++i)
      ar << std::int32_t(0);
  }
  std::filesystem::create_directories(saves);
  const std::vector<unsigned char>& bytes = out.GetData();
  writeFile(saves / "global.sav", std::string(bytes.begin(), bytes.end()));
}
