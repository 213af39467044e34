// Save slots and the global profile: records round trip, damaged files are
// refused without changing anything, and completed levels are kept by the
// merge rules.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ProfileTestSupport.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"

namespace {

using S = VantelStates;

// The archive sits in its own block so it is destroyed before the stream's bytes are taken.
template <class Record> std::vector<unsigned char> bytesOf(const Record& r) {
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    r.write(ar);
  }
  return out.GetData();
}

// Returns the record's own read result; on failure `error` holds the reason. An empty vector gives
// a stream of size 0, which the damaged-record test relies on.
template <class Record>
bool readBytes(const std::vector<unsigned char>& bytes, Record& r, std::string& error) {
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  return r.read(ar, error);
}

// The last two arguments are allCoinsCollected and then allEnemiesDefeated.
TorvalenLevelScore score(int id, int enemies, int points, int coins, int trophy, float time, int all1,
                         int all2) {
  TorvalenLevelScore s;
  s.levelId = id;
  s.enemiesDefeated = enemies;
  s.score = points;
  s.coinsCollected = coins;
  s.trophy = trophy;
  s.bestTime = time;
  s.allCoinsCollected = all1;
  s.allEnemiesDefeated = all2;
  return s;
}

TEST(ProfileRecords, RoundTripEveryField) {
  // A default record, an ordinary one, and extremes: a negative id and count, the largest int
  // score and a zero time.
  const TorvalenLevelScore scores[] = {TorvalenLevelScore(), score(3, 12, 4500, 40, 4, 61.25f, 1, 0),
                                       score(-7, -1, 2147483647, 0, 2, 0.0f, 0, 1)};
  for (const TorvalenLevelScore& s : scores) {
    TorvalenLevelScore back;
    // The target is pre-set, so a read that skipped levelId would fail the equality.
    back.levelId = 42;
    std::string error;
    ASSERT_TRUE(readBytes(bytesOf(s), back, error)) << error;
    EXPECT_EQ(back, s);
  }
  TorvalenPlayerProfile empty, full;
  full.levelId = 4;
  full.lastSlot = 3;
  full.playerDied = 1;
  full.firstShopHubFlag = 0;
  full.secondShopHubFlag = 1;
  full.scores = {scores[1], scores[2]};
  for (const TorvalenPlayerProfile& p : {empty, full}) {
    TorvalenPlayerProfile back;
    // The target already holds one score, so a read that appended instead of replacing would leave
    // it behind, even for the empty profile.
    back.scores = {scores[0]};
    std::string error;
    ASSERT_TRUE(readBytes(bytesOf(p), back, error)) << error;
    EXPECT_EQ(back, p);
  }
}

// A profile record as written by an older version.
std::vector<unsigned char> oldProfile(std::uint8_t version) {
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    // Version byte, levelId 3, then a record count of 1.
    ar << version << std::int32_t(3) << std::uint32_t(1);
    ar << std::uint8_t(0) << std::int32_t(2) << std::int32_t(5) << std::int32_t(100) << std::int32_t(9)
       << std::int32_t(1) << 50.0f; // a level record of version 0: no flags
    // Each version adds a field: version 2 playerDied (1), version 3 lastSlot (4), version 4 the
    // two shop hub flags (both 0).
    if (version > 1)
      ar << std::int32_t(1);
    if (version > 2)
      ar << std::int32_t(4);
    if (version > 3)
      ar << std::int32_t(0) << std::int32_t(0);
  }
  return out.GetData();
}

TEST(ProfileRecords, OlderVersionsKeepTheFieldsTheyLack) {
  struct Case {
    std::uint8_t version;
    int died, lastSlot, firstFlag;
  };
  // Version 1 keeps the new profile's values (died 0, lastSlot -1, first flag 1). Each later
  // version reads one more field; for example, version 3 gets died 1 and lastSlot 4, but the first
  // flag stays 1.
  for (const Case& c : {Case{1, 0, -1, 1}, Case{2, 1, -1, 1}, Case{3, 1, 4, 1}, Case{4, 1, 4, 0}}) {
    TorvalenPlayerProfile p;
    std::string error;
    ASSERT_TRUE(readBytes(oldProfile(c.version), p, error)) << int(c.version) << ": " << error;
    EXPECT_EQ(p.levelId, 3);
    ASSERT_EQ(p.scores.size(), 1u);
    EXPECT_EQ(p.scores[0].score, 100);
    // A version-0 level record has no flags, so the read leaves allCoinsCollected at 0.
    EXPECT_EQ(p.scores[0].allCoinsCollected, 0);
    EXPECT_EQ(p.playerDied, c.died) << int(c.version);
    EXPECT_EQ(p.lastSlot, c.lastSlot) << int(c.version);
    EXPECT_EQ(p.firstShopHubFlag, c.firstFlag) << int(c.version);
  }
}

TEST(ProfileRecords, DamagedRecordsAreRefusedAndLeaveTheProfileAlone) {
  TorvalenPlayerProfile original;
  original.levelId = 2;
  original.scores = {score(1, 1, 1, 1, 1, 10.0f, 0, 0)};
  std::vector<unsigned char> good = bytesOf(original);

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  std::vector<unsigned char> newer = good;
  // Byte 0 is the profile version; 5 is past 4, the newest version oldProfile builds.
  newer[0] = 5;
  std::vector<unsigned char> huge = good;
  // After the version byte (0) and levelId (1-4), bytes 5-8 hold the count; all 0xff makes it
  // 0xffffffff.
  huge[5] = huge[6] = huge[7] = huge[8] = 0xff; // the record count
  // Dropping the last three bytes cuts into the level record's final field.
  std::vector<unsigned char> truncated(good.begin(), good.end() - 3);
  std::vector<unsigned char> badScore = good;
  // Byte 9 is the first level record's version byte, right after the count.
  badScore[9] = 7; // the level record's version
  const Case cases[] = {{"unknown version", newer},
                        {"huge count", huge},
                        {"truncated", truncated},
                        {"unknown level record version", badScore},
                        {"empty", {}}};
  for (const Case& c : cases) {
    TorvalenPlayerProfile p;
    p.levelId = 77;
    std::string error;
    EXPECT_FALSE(readBytes(c.bytes, p, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // A refused read must leave levelId at 77 and the score list as it was (empty).
    EXPECT_EQ(p.levelId, 77) << c.what;
    EXPECT_TRUE(p.scores.empty()) << c.what;
  }
}

TEST(ProfileRecords, BestOfTwoRuns) {
  struct Case {
    const char* what;
    TorvalenLevelScore old, run, best;
  };
  // Field by field, the lower time and the larger other values are kept, and the flags are ORed.
  // In the first case that gives enemies 5, score 300, coins 10, trophy 2, time 50 and flags
  // 1|0=1, 0|1=1. A default old record yields the run unchanged.
  const Case cases[] = {
      {"worse time, better score", score(2, 5, 100, 10, 2, 50.0f, 1, 0), score(2, 4, 300, 8, 1, 70.0f, 0, 1),
       score(2, 5, 300, 10, 2, 50.0f, 1, 1)},
      {"no record yet", TorvalenLevelScore(), score(2, 4, 300, 8, 3, 70.0f, 0, 0),
       score(2, 4, 300, 8, 3, 70.0f, 0, 0)},
      {"better in everything", score(2, 1, 1, 1, 1, 99.0f, 0, 0), score(2, 9, 900, 9, 4, 30.0f, 1, 1),
       score(2, 9, 900, 9, 4, 30.0f, 1, 1)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TorvalenLevelScore::best(c.old, c.run), c.best) << c.what;
}

// Names the suite; ProfileTest supplies the setup.
class Profiles : public ProfileTest {};

TEST_F(Profiles, FirstStartWritesTheDefaultGlobalProfile) {
  TorvalenPlayerProfileManager& m = makeManager();
  EXPECT_TRUE(m.isGlobalLoaded());
  EXPECT_TRUE(exists("saves/global.sav"));
  EXPECT_EQ(m.globalProfile.levelId, 1);
  EXPECT_EQ(m.globalProfile.lastSlot, -1);
  EXPECT_FALSE(m.lastSlotExists());
  // The written file reads back as the same profile.
  destroy(gProfileManager);
  TorvalenPlayerProfileManager& again = makeManager();
  EXPECT_EQ(again.globalProfile, TorvalenPlayerProfile{.levelId = 1});
}

TEST_F(Profiles, SlotRoundTripRestoresProfileDifficultyAndPlayers) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer});
  TorvalenPlayerProfileManager& m = makeManager();
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  m.newSlot(2, false);
  m.currentProfile.levelId = 3;
  m.currentProfile.playerDied = 1;
  m.currentProfile.scores = {score(1, 2, 3, 4, 3, 55.5f, 1, 0)};
  players.setDifficulty(Difficulty::Hard);
  PlayerGlobalState rich = players.getPlayerGlobalState(PlayerNumber::Player1);
  rich.gold = 1234;
  players.setPlayerGlobalState(PlayerNumber::Player1, rich);
  ASSERT_TRUE(m.saveSlot(m.slotFileName(2, true).AsChar()));
  const TorvalenPlayerProfile saved = m.currentProfile;

  // Memory, difficulty and players are wiped, so every value checked next must come from the file.
  m.currentProfile.reset(1);
  players.setDifficulty(Difficulty::Easy);
  players.resetGlobalState();
  ASSERT_TRUE(m.loadSlot(2, true));
  EXPECT_EQ(m.currentProfile, saved);
  EXPECT_EQ(players.getDifficulty(), Difficulty::Hard);
  EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player1).gold, 1234);
  EXPECT_EQ(players.getCurrentLevelID(), 3);
  // Loading a slot records it as the last slot in the global profile.
  EXPECT_EQ(m.globalProfile.lastSlot, 2);

  // Slot 0 was never saved, so its entry reads EMPTY.
  m.readSlotList();
  EXPECT_EQ(m.getSlotInfo(2).levelId, 3);
  EXPECT_EQ(m.getSlotInfo(2).difficulty, int(Difficulty::Hard));
  EXPECT_EQ(m.getSlotInfo(2).fileName, m.slotFileName(2, true));
  EXPECT_EQ(m.getSlotInfo(0).description, "EMPTY");
}

TEST_F(Profiles, DamagedSlotFilesChangeNothing) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer});
  TorvalenPlayerProfileManager& m = makeManager();
  VantelPlayerManager& players = VantelPlayerManager::GlobalManager();
  m.newSlot(1, false);
  m.currentProfile.levelId = 2;
  ASSERT_TRUE(m.saveSlot(m.slotFileName(1, true).AsChar()));
  // The good file is kept for patching, and global.sav for checking that a refused load writes
  // nothing.
  const std::vector<unsigned char> good = readStored("saves/slot1_SP.sav");
  const std::vector<unsigned char> global = readStored("saves/global.sav");
  // Offsets: version 0, time 1-8, description length 9-12 and its bytes,
  // then level and difficulty, then the profile.
  const std::size_t description = 4 + std::size_t(good[9]) + 256 * good[10];
  const std::size_t difficultyAt = 9 + description + 4;
  const std::size_t profileAt = difficultyAt + 4;

  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // Copies the good file and overwrites bytes from `at` with `with`.
  auto patched = [&](std::size_t at, std::vector<unsigned char> with) {
    std::vector<unsigned char> b = good;
    for (std::size_t i = 0; i < with.size(); ++i)
      b[at + i] = with[i];
    return b;
  };
  // The patches cover the file version, difficulty 3, a profile version past 4, level 99 (not
  // among 1-5), and a count of 0x7fffffff written low byte first. The short files stop inside the
  // player block or inside the time field (bytes 1-8).
  const Case cases[] = {
      {"unknown file version", patched(0, {9})},
      {"difficulty 3", patched(difficultyAt, {3, 0, 0, 0})},
      {"profile of a newer version", patched(profileAt, {5})},
      {"level not on the chain", patched(profileAt + 1, {99, 0, 0, 0})},
      {"huge record count", patched(profileAt + 5, {0xff, 0xff, 0xff, 0x7f})},
      {"truncated in the player block", std::vector<unsigned char>(good.begin(), good.end() - 5)},
      {"truncated in the header", std::vector<unsigned char>(good.begin(), good.begin() + 6)},
  };
  for (const Case& c : cases) {
    store("saves/slot1_SP.sav", c.bytes);
    // Live state is set to known values before each load, so any part of a refused file that got
    // applied would show.
    m.currentProfile.reset(1);
    m.currentProfile.levelId = 4;
    players.setDifficulty(Difficulty::Normal);
    players.setCurrentLevelID(4);
    PlayerGlobalState live = players.getPlayerGlobalState(PlayerNumber::Player1);
    live.gold = 77;
    players.setPlayerGlobalState(PlayerNumber::Player1, live);
    m.globalProfile.lastSlot = 0;

    EXPECT_FALSE(m.canLoadSlot(1, true)) << c.what;
    EXPECT_FALSE(m.loadSlot(1, true)) << c.what;
    EXPECT_EQ(m.currentProfile.levelId, 4) << c.what;
    EXPECT_EQ(players.getDifficulty(), Difficulty::Normal) << c.what;
    EXPECT_EQ(players.getCurrentLevelID(), 4) << c.what;
    EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player1).gold, 77) << c.what;
    EXPECT_EQ(m.globalProfile.lastSlot, 0) << c.what;
    // The global file must match byte for byte; a refused load must not record a last slot.
    EXPECT_EQ(readStored("saves/global.sav"), global) << c.what;
  }
  // With the good bytes back the slot loads again, so each refusal came from its patch.
  store("saves/slot1_SP.sav", good);
  EXPECT_TRUE(m.canLoadSlot(1, true));
}

// An unusable global.sav gives way to the defaults. A plain file is kept
// aside whole under global.sav.damaged, whatever its size (one larger than
// a save can be is never read into memory); what is not a plain file is left
// as it is, and the game says so.
TEST_F(Profiles, UnusableGlobalProfileKeepsTheDefaultsAndTheFile) {
  {
    TorvalenPlayerProfileManager& m = makeManager();
    // Saves a global profile with levelId 3 to get a valid file whose first bytes the plain cases
    // reuse.
    m.globalProfile.levelId = 3;
    ASSERT_TRUE(m.saveGlobal());
    destroy(gProfileManager);
  }
  const std::vector<unsigned char> good = readStored("saves/global.sav");
  // The file on disk behind the stored name saves/global.sav, so the test can replace it with a
  // pipe or link.
  const std::filesystem::path folder = hub.path() / "storage" / "1" / "saves";
  const std::filesystem::path global = folder / "global.sav";
  TempFolder outside;
  // A file outside the saves folder, used as the link's target.
  const std::filesystem::path secret = outside.path() / "secret.sav";
  enum class Kind { Plain, Pipe, Link };
  const struct {
    const char* what;
    Kind kind;
    std::uintmax_t size; // of a plain file; its first bytes are the good file's
  } cases[] = {
      {"truncated", Kind::Plain, good.size() - 10},
      {"empty", Kind::Plain, 0},
      {"larger than a save", Kind::Plain, 2 * 1024 * 1024},
      {"sparse 2 GiB", Kind::Plain, 0x7fffffff},
      {"sparse 3 GiB", Kind::Plain, std::uintmax_t(3) << 30},
      {"a named pipe", Kind::Pipe, 0},
      {"a link to a file outside", Kind::Link, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left, including its damaged copy.
    std::filesystem::remove(global);
    std::filesystem::remove(folder / "global.sav.damaged");
    std::vector<std::string> online;
    // The hook captures `online` by reference, so it is removed at 320 once the manager is built,
    // before `online` goes out of scope.
    OnlineSettings::setMessageHook([&](const std::string& m) { online.push_back(m); });
    if (c.kind == Kind::Plain) {
      {
        // Writes up to the good file's length, then resize_file cuts or pads with zeros to exactly
        // c.size; the 2 GiB and 3 GiB files are made without writing their bytes.
        std::ofstream out(global, std::ios::binary);
        out.write(reinterpret_cast<const char*>(good.data()),
                  std::streamsize(std::min<std::uintmax_t>(good.size(), c.size)));
      }
      std::filesystem::resize_file(global, c.size);
    } else if (c.kind == Kind::Pipe) {
      // A named pipe: opening it for reading waits for a writer.
      ASSERT_EQ(::mkfifo(global.c_str(), 0600), 0);
    } else {
      std::ofstream(secret) << "outside";
      std::filesystem::create_symlink(secret, global);
    }
    // Cleared so saw() finds only what this manager logged.
    capture->warnings.clear();
    TorvalenPlayerProfileManager& m = makeManager();
    OnlineSettings::setMessageHook(nullptr);
    EXPECT_TRUE(m.isGlobalLoaded());
    EXPECT_EQ(m.globalProfile.levelId, 1);
    if (c.kind == Kind::Plain) {
      // The damaged copy keeps the whole file at its size. Its contents are compared only when
      // shorter than the good file; longer ones end in zeros.
      EXPECT_EQ(std::filesystem::file_size(folder / "global.sav.damaged"), c.size);
      EXPECT_TRUE(capture->saw("global.sav.damaged"));
      if (c.size < good.size())
        EXPECT_EQ(readStored("saves/global.sav.damaged"),
                  std::vector<unsigned char>(good.begin(), good.begin() + std::ptrdiff_t(c.size)));
      EXPECT_GT(readStored("saves/global.sav").size(), 0u); // the defaults, written anew
    } else {
      // The pipe or link must still be in place, and nothing may be copied aside.
      EXPECT_EQ(c.kind == Kind::Pipe, std::filesystem::is_fifo(std::filesystem::symlink_status(global)));
      EXPECT_EQ(c.kind == Kind::Link, std::filesystem::is_symlink(global));
      EXPECT_FALSE(std::filesystem::exists(folder / "global.sav.damaged"));
      EXPECT_TRUE(std::any_of(online.begin(), online.end(),
                              [](const std::string& m) { return m.find("left alone") != std::string::npos; }));
      EXPECT_TRUE(capture->saw("saves/global.sav"));
    }
    destroy(gProfileManager);
  }
  // The link's target still holds its 7 bytes ("outside"), so nothing was written through the
  // link.
  EXPECT_EQ(std::filesystem::file_size(secret), 7u);
}

// Starting a new playthrough in a slot whose file cannot be read keeps that
// file aside before the new one replaces it.
TEST_F(Profiles, ANewSlotKeepsAnUnreadableFileAside) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer});
  TorvalenPlayerProfileManager& m = makeManager();
  // Three bytes, too short to read as a slot.
  const std::vector<unsigned char> damaged = {0, 1, 2};
  store("saves/slot2_SP.sav", damaged);
  m.newSlot(2, false);
  EXPECT_EQ(readStored("saves/slot2_SP.sav.damaged"), damaged);
  EXPECT_TRUE(m.canLoadSlot(2, true));
  m.newSlot(2, false); // a readable playthrough is simply replaced
  // Replacing a readable slot puts no second damaged copy (.damaged.1) aside.
  EXPECT_FALSE(exists("saves/slot2_SP.sav.damaged.1"));
}

TEST_F(Profiles, StartingANewSlotReplacesTheOldFile) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer});
  TorvalenPlayerProfileManager& m = makeManager();
  m.newSlot(0, false);
  m.currentProfile.levelId = 4;
  ASSERT_TRUE(m.saveSlot(m.slotFileName(0, true).AsChar()));
  // newSlot writes the new slot at once: loading then gives level 1, neither the saved 4 nor the
  // in-memory 2.
  m.newSlot(0, false);
  m.currentProfile.levelId = 2; // changed only in memory
  ASSERT_TRUE(m.loadSlot(0, true));
  EXPECT_EQ(m.currentProfile.levelId, 1);
}

TEST_F(Profiles, CompletedLevelsAreSavedAndMergedIntoTheGlobalProfile) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer, S::Storymode});
  TorvalenPlayerProfileManager& m = makeManager();
  VantelPlayerManager::GlobalManager().setGameMode(GameMode::Storymode);
  m.newSlot(0, false);

  // Level 1 in 50 seconds, score 100, trophy 2; the furthest level moves on to 2.
  complete(1, 50.0f, 100, 2);
  ASSERT_NE(m.globalProfile.findScore(1), nullptr);
  EXPECT_EQ(m.globalProfile.levelId, 2);
  // Again, slower but with a better score: the global profile keeps the
  // time and takes the score; the slot holds the latest run.
  complete(1, 70.0f, 300, 1);
  EXPECT_EQ(m.globalProfile.findScore(1)->bestTime, 50.0f);
  EXPECT_EQ(m.globalProfile.findScore(1)->score, 300);
  EXPECT_EQ(m.globalProfile.findScore(1)->trophy, 2);
  EXPECT_EQ(m.currentProfile.findScore(1)->bestTime, 70.0f);
  EXPECT_TRUE(m.canLoadSlot(0, true));

  // A level beyond the furthest one changes nothing in the global profile.
  complete(4, 20.0f, 999, 4);
  EXPECT_EQ(m.globalProfile.findScore(4), nullptr);
  EXPECT_EQ(m.globalProfile.levelId, 2);

  // A completion the outro trigger made up is no result.
  complete(2, 1.0f, 5000, 4, 1);
  EXPECT_EQ(m.globalProfile.findScore(2), nullptr);
  EXPECT_EQ(m.currentProfile.findScore(2), nullptr);
}

TEST_F(Profiles, TheLastLevelEndsThePlaythroughAndKeepsTheFurthestLevel) {
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer, S::Storymode});
  TorvalenPlayerProfileManager& m = makeManager();
  VantelPlayerManager::GlobalManager().setGameMode(GameMode::Storymode);
  m.newSlot(3, false);
  m.globalProfile.levelId = 5;
  m.currentProfile.levelId = 5;
  complete(5, 80.0f, 100, 3);
  // Finishing the last level deletes the slot's file.
  EXPECT_FALSE(exists("saves/slot3_SP.sav"));
  EXPECT_EQ(m.globalProfile.levelId, 5);
  EXPECT_EQ(m.globalProfile.findScore(5)->trophy, 3);
  m.readSlotList();
  EXPECT_EQ(m.getSlotInfo(3).description, "EMPTY");

  // Level 5 has no follower, so advancing fails and the current level id becomes 0, while the
  // profile keeps 5.
  EXPECT_FALSE(m.advanceToNextLevel());
  EXPECT_EQ(VantelPlayerManager::GlobalManager().getCurrentLevelID(), 0);
  EXPECT_EQ(m.currentProfile.levelId, 5);
}

TEST_F(Profiles, AdvancingMovesBothProfilesAlongTheChain) {
  TorvalenPlayerProfileManager& m = makeManager();
  m.currentProfile.levelId = 1;
  m.globalProfile.levelId = 1;
  EXPECT_TRUE(m.advanceToNextLevel());
  EXPECT_EQ(m.currentProfile.levelId, 2);
  EXPECT_EQ(m.globalProfile.levelId, 2);
  // A replay behind the furthest level leaves it alone.
  m.currentProfile.levelId = 1;
  m.globalProfile.levelId = 4;
  // Only the current profile follows a replay; the global one keeps its furthest level.
  EXPECT_TRUE(m.advanceToNextLevel());
  EXPECT_EQ(m.globalProfile.levelId, 4);
}

TEST_F(Profiles, ANetworkClientWritesNoSlotButKeepsItsGlobalProfile) {
  VantelStateMachine::GlobalManager().resetStates({S::Multiplayer, S::Storymode});
  TorvalenPlayerProfileManager& m = makeManager();
  VantelPlayerManager::GlobalManager().setGameMode(GameMode::Storymode);
  m.newSlot(1, false);
  // Removes the file newSlot wrote, so the check at 440 proves the client wrote none afterwards.
  SteamRemoteStorage()->FileDelete("saves/slot1_MP.sav");
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  complete(1, 40.0f, 200, 3);
  EXPECT_EQ(m.currentProfile.findScore(1), nullptr);
  EXPECT_FALSE(exists("saves/slot1_MP.sav"));
  ASSERT_NE(m.globalProfile.findScore(1), nullptr);
  EXPECT_EQ(m.globalProfile.findScore(1)->score, 200);
}

TEST_F(Profiles, CloudStreamsRefuseShortReadsAndKeepFilesOnFailedWrites) {
  // Both a missing file and an empty one open as null.
  EXPECT_EQ(openCloudInStream("saves/missing.sav"), nullptr);
  store("saves/empty.sav", {});
  EXPECT_EQ(openCloudInStream("saves/empty.sav"), nullptr);
  // Two writes open at once keep their own bytes.
  std::unique_ptr<CloudOutStream> a = openCloudOutStream("saves/a.sav");
  std::unique_ptr<CloudOutStream> b = openCloudOutStream("saves/b.sav");
  a->Write("AAAA", 4);
  b->Write("BB", 2);
  EXPECT_TRUE(closeCloudOutStream(std::move(b)));
  EXPECT_TRUE(closeCloudOutStream(std::move(a)));
  EXPECT_EQ(readStored("saves/a.sav").size(), 4u);
  EXPECT_EQ(readStored("saves/b.sav").size(), 2u);
  // A name the storage refuses: reported, nothing written.
  std::unique_ptr<CloudOutStream> bad = openCloudOutStream("../outside.sav");
  bad->Write("x", 1);
  EXPECT_FALSE(closeCloudOutStream(std::move(bad)));
  // A write that is never closed leaves the stored file as it was.
  {
    // Goes out of scope without closeCloudOutStream, so its 8 bytes must never replace the 4
    // stored.
    std::unique_ptr<CloudOutStream> abandoned = openCloudOutStream("saves/a.sav");
    abandoned->Write("ZZZZZZZZ", 8);
  }
  EXPECT_EQ(readStored("saves/a.sav").size(), 4u);
}

} // namespace
