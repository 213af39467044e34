// The player records' save and network encodings: round trips with limit
// values, the exact byte layouts, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "PlayersTestSupport.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelPlayerManager.h"

namespace {

// Builds a global state from explicit values. The owned list is moved in, and the flag defaults to
// false.
PlayerGlobalState makeState(std::int32_t gold, std::int32_t score, std::uint32_t buggy, std::uint32_t primary,
                            std::uint32_t secondary, std::uint32_t frontRam, std::uint32_t sideRam,
                            std::vector<std::int32_t> owned, bool flag = false) {
  PlayerGlobalState s;
  s.gold = gold;
  s.score = score;
  s.buggyId = buggy;
  s.primaryWeaponId = primary;
  s.secondaryWeaponId = secondary;
  s.frontRamId = frontRam;
  s.sideRamId = sideRam;
  s.ownedItemIds = std::move(owned);
  s.endedLastLevelWithoutTorvalen = flag;
  return s;
}

// A record a reader must leave alone.
PlayerGlobalState sentinel() {
  // Every field is non-default and the flag is true, so any partial write by a refused read shows
  // up in a comparison.
  return makeState(777, 888, 2, 12, 45, 108, 999, {2, 12, 45, 108}, true);
}

class PlayerRecordsTest : public ::testing::Test {
protected:
  // Reads check item ids against the global inventory. The assertions ensure the database opened
  // and the inventory is populated, so unknown-id cases fail because the ids are absent, not
  // because nothing loaded.
  void SetUp() override {
    VantelInventoryManager::sGlobalManager = &inventory;
    ASSERT_TRUE(database.open);
    ASSERT_GT(inventory.getObjectCount(), 100u);
  }
  void TearDown() override { VantelInventoryManager::sGlobalManager = nullptr; }

  MessageCapture capture;
  VantelInventoryManager inventory;
  GameDatabase database;
};

struct GlobalCase {
  const char* name;
  PlayerGlobalState written;
  // Readers return the owned list cleaned: unknown ids dropped, only the highest of an upgrade
  // chain kept, and the result sorted ascending.
  std::vector<std::int32_t> ownedAfterRead; // the inventory's cleaned list
};

std::vector<GlobalCase> globalCases() {
  // The limits case shows `PLAYER_RECORD_AMOUNT_LIMIT` and its negative are accepted. Its equipped
  // ids 8, 41, 71 and 119 survive with an empty owned list, so slots are not checked against the
  // list. The upgrade case turns 9, 10, 11, 1 into 1, 11. The unknown case drops 72, 42000, -3 and
  // 0.
  return {
      {"start values", PlayerGlobalState(), {1, 9, 105}},
      {"limits, empty list",
       makeState(PLAYER_RECORD_AMOUNT_LIMIT, -PLAYER_RECORD_AMOUNT_LIMIT, 8, 41, 71, 119, 999, {}),
       {}},
      {"negative gold", makeState(-1, 0, 1, 9, 999, 105, 999, {1}), {1}},
      {"empty slots", makeState(0, 0, 999, 999, 999, 999, 999, {1, 9, 105}), {1, 9, 105}},
      {"upgrade levels keep the highest", makeState(5, 6, 1, 11, 999, 105, 999, {9, 10, 11, 1}), {1, 11}},
      {"unknown ids dropped", makeState(5, 6, 1, 9, 999, 105, 999, {72, 42000, -3, 0, 105}), {105}},
      {"side ram equipped",
       makeState(10, 20, 3, 15, 48, 108, 106, {3, 15, 48, 108, 106}),
       {3, 15, 48, 106, 108}},
  };
}
} // namespace

TEST_F(PlayerRecordsTest, SaveRecordRoundTrips) {
  for (const GlobalCase& c : globalCases()) {
    SCOPED_TRACE(c.name);
    PlayerGlobalState written = c.written;
    const std::vector<unsigned char> bytes = archiveBytes([&](VArchive& ar) { ar << written; });
    // The flag is not stored: the target keeps its own.
    PlayerGlobalState read = makeState(1, 1, 1, 1, 1, 1, 1, {1}, true);
    ASSERT_TRUE(readArchive(bytes, [&](VArchive& ar) { ar >> read; }));
    EXPECT_EQ(read.gold, c.written.gold);
    EXPECT_EQ(read.score, c.written.score);
    EXPECT_EQ(read.buggyId, c.written.buggyId);
    EXPECT_EQ(read.primaryWeaponId, c.written.primaryWeaponId);
    EXPECT_EQ(read.secondaryWeaponId, c.written.secondaryWeaponId);
    EXPECT_EQ(read.frontRamId, c.written.frontRamId);
    // The save record has no side ram field, so the reader sets 999 regardless of what was
    // written.
    EXPECT_EQ(read.sideRamId, 999u); // never stored
    EXPECT_EQ(read.ownedItemIds, c.ownedAfterRead);
    EXPECT_TRUE(read.endedLastLevelWithoutTorvalen);
  }
  EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(PlayerRecordsTest, NetworkGlobalRecordRoundTrips) {
  for (const GlobalCase& c : globalCases()) {
    SCOPED_TRACE(c.name);
    RakNet::BitStream stream;
    writePlayerGlobalState(stream, c.written);
    // The network record is seven value words plus a count word, then one word per owned id. The
    // layout test has one id: 9 words, or 288 bits.
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), (8u + c.written.ownedItemIds.size()) * 32u);
    PlayerGlobalState read = makeState(1, 1, 1, 1, 1, 1, 1, {1}, true);
    ASSERT_TRUE(readPlayerGlobalState(read, stream));
    PlayerGlobalState expected = c.written;
    expected.ownedItemIds = c.ownedAfterRead;
    expected.endedLastLevelWithoutTorvalen = true; // not sent
    // Unlike the save record, the network record carries the side ram, so `expected` keeps the
    // written value.
    EXPECT_EQ(read, expected);
  }
  EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(PlayerRecordsTest, SaveRecordLayout) {
  const PlayerGlobalState s = makeState(0x01020304, -2, 2, 12, 999, 108, 106, {2, 108});
  const std::vector<unsigned char> bytes =
      archiveBytes([&](VArchive& ar) { writePlayerGlobalStateRecord(ar, s); });
  // The save record is 37 bytes: a version byte, six little-endian ints, a count and two ids. From
  // the start, the count sits at offset 25, buggy at 9, primary at 13, gold at 1 and score at 5.
  // The side ram 106 does not appear.
  const std::vector<unsigned char> expected = {
      1,                      // version
      4,    3,    2,    1,    // gold, little-endian
      0xfe, 0xff, 0xff, 0xff, // score
      2,    0,    0,    0,    12,  0, 0, 0,
      0xe7, 3,    0,    0,    108, 0, 0, 0, // buggy, primary, secondary, front ram
      2,    0,    0,    0,                  // two owned ids
      2,    0,    0,    0,    108, 0, 0, 0};
  EXPECT_EQ(bytes, expected);

  // Version 0: six values and no list; the list comes back empty.
  const std::vector<unsigned char> old = {0, 5, 0, 0, 0,    6, 0, 0, 0,   3, 0, 0, 0,
                                          9, 0, 0, 0, 0xe7, 3, 0, 0, 105, 0, 0, 0};
  PlayerGlobalState read;
  ASSERT_TRUE(readArchive(old, [&](VArchive& ar) { ar >> read; }));
  EXPECT_EQ(read.gold, 5);
  EXPECT_EQ(read.score, 6);
  EXPECT_EQ(read.buggyId, 3u);
  EXPECT_TRUE(read.ownedItemIds.empty());
}

TEST_F(PlayerRecordsTest, NetworkRecordLayouts) {
  RakNet::BitStream global;
  writePlayerGlobalState(global, makeState(1, 2, 3, 9, 999, 105, 999, {3}));
  std::vector<unsigned char> expected;
  // Network words are big-endian, in the same field order as the save record but with the side ram
  // and without a version byte.
  for (std::uint32_t v : {1u, 2u, 3u, 9u, 999u, 105u, 999u, 1u, 3u}) {
    const auto b = be32(v);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_EQ(streamBytes(global), expected);

  PlayerLevelState level;
  level.position = hkvVec3(1.0f, 2.0f, 3.0f);
  level.direction = hkvVec3(0.0f, 1.0f, 0.0f);
  level.kills = 7;
  level.isDead = true;
  level.isOnTrack = false;
  RakNet::BitStream stream;
  writePlayerLevelState(stream, level);
  ASSERT_EQ(stream.GetNumberOfBitsUsed(), PLAYER_LEVEL_STATE_RECORD_BITS);
  const std::vector<unsigned char> bytes = streamBytes(stream);
  // A vector travels z, y, x.
  const std::vector<std::vector<unsigned char>> head = {beFloat(3), beFloat(2), beFloat(1), beFloat(0),
                                                        beFloat(1), beFloat(0), be32(0),    be32(0),
                                                        be32(0),    be32(0),    be32(7)};
  std::size_t at = 0;
  for (const auto& word : head) {
    EXPECT_TRUE(std::equal(word.begin(), word.end(), bytes.begin() + static_cast<long>(at)))
        << "word at " << at;
    at += 4;
  }
  // The two flags are the last two bits: isDead 1, isOnTrack 0.
  EXPECT_EQ(bytes.back(), 0x80);
}

TEST_F(PlayerRecordsTest, LevelRecordRoundTripsWithoutTheTotals) {
  // Case 0 is all defaults, case 1 pushes fields to extremes, and case 2 differs from the default
  // only in `isOnTrack`, so each flag is tested alone.
  PlayerLevelState cases[3];
  cases[1].position = hkvVec3(-FLT_MAX, FLT_MIN, 12345.5f);
  cases[1].direction = hkvVec3(0.6f, -0.8f, 0.0f);
  cases[1].reserved[0] = INT32_MIN;
  cases[1].reserved[3] = INT32_MAX;
  cases[1].kills = 99;
  cases[1].coins = -1;
  cases[1].checkpoints = 4;
  cases[1].gold = 99999.0f;
  cases[1].score = 1e9f;
  cases[1].trackProgress = 0.999f;
  cases[1].lateralPosition = 0.0f;
  cases[1].checkpointTime = 61.25f;
  cases[1].healthFraction = 0.0f;
  cases[1].levelTime = 3600.0f;
  cases[1].torvalenFraction = 0.5f;
  cases[1].isDead = true;
  cases[1].isOnTrack = true;
  cases[2].isOnTrack = true;
  for (const PlayerLevelState& written : cases) {
    RakNet::BitStream stream;
    writePlayerLevelState(stream, written);
    PlayerLevelState read;
    read.collectedTorvalen = 5.0f;
    read.collectedHealth = 6.0f;
    read.collectedGold = 7.0f;
    ASSERT_TRUE(readPlayerLevelState(stream, read));
    PlayerLevelState expected = written;
    expected.collectedTorvalen = 5.0f; // not sent: the receiver keeps its own
    expected.collectedHealth = 6.0f;
    expected.collectedGold = 7.0f;
    // `memcmp` up to `isDead` requires bit-exact floats, including `-FLT_MAX` and `FLT_MIN`. The
    // flags are compared separately because the bytes after `isDead` may include padding.
    EXPECT_EQ(std::memcmp(&read, &expected, offsetof(PlayerLevelState, isDead)), 0);
    EXPECT_EQ(read.isDead, expected.isDead);
    EXPECT_EQ(read.isOnTrack, expected.isOnTrack);
    // `collectedGold` is not sent, so the receiver's own 7 must survive the read.
    EXPECT_EQ(read.collectedGold, 7.0f);
  }
}

// Every damaged record is refused whole: the target stays as it was and a
// warning names the problem.
TEST_F(PlayerRecordsTest, DamagedSaveRecordsChangeNothing) {
  const std::vector<unsigned char> good = archiveBytes([&](VArchive& ar) {
    writePlayerGlobalStateRecord(ar, makeState(50, 60, 2, 12, 45, 108, 999, {2, 12}));
  });
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  std::vector<Case> cases;
  // Every prefix from empty up to one byte short of the full record must be refused.
  for (std::size_t n = 0; n < good.size(); ++n)
    cases.push_back(
        {"truncated", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(n))});
  auto patched = [&](std::size_t at, std::vector<unsigned char> word) {
    std::vector<unsigned char> b = good;
    std::copy(word.begin(), word.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  // Offset 25 is the owned-id count. -1, 3 with only two ids of data, and 2^31-1 must all be
  // refused. Offsets 9 and 13 hold the buggy and primary ids. Offsets 1 and 5 take gold and score
  // values beyond the accepted limit.
  cases.push_back({"negative count", patched(25, {0xff, 0xff, 0xff, 0xff})});
  cases.push_back({"count beyond the data", patched(25, {3, 0, 0, 0})});
  cases.push_back({"huge count", patched(25, {0xff, 0xff, 0xff, 0x7f})});
  cases.push_back({"unknown buggy", patched(9, {0x88, 0x13, 0, 0})});
  cases.push_back({"unknown weapon", patched(13, {0xff, 0xff, 0xff, 0xff})});
  cases.push_back({"gold 2^31-1", patched(1, {0xff, 0xff, 0xff, 0x7f})});
  cases.push_back({"score 2^31-1", patched(5, {0xff, 0xff, 0xff, 0x7f})});
  cases.push_back({"gold -2^31", patched(1, {0, 0, 0, 0x80})});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()));
    capture.clear();
    PlayerGlobalState target = sentinel();
    EXPECT_FALSE(readArchive(c.bytes, [&](VArchive& ar) { ar >> &target; }));
    // The refused read leaves every field of the target as the sentinel, flag included, so nothing
    // is applied field by field before validation.
    EXPECT_EQ(target, sentinel());
    EXPECT_FALSE(capture.warnings.empty());
  }
}

// Network offsets are in 4-byte words: gold at 0, score at 4, buggy at 8, side ram at 24 and the
// count at 28.
TEST_F(PlayerRecordsTest, DamagedNetworkRecordsChangeNothing) {
  RakNet::BitStream good;
  writePlayerGlobalState(good, makeState(50, 60, 2, 12, 45, 108, 106, {2, 12}));
  const std::vector<unsigned char> bytes = streamBytes(good);
  auto globalRead = [&](std::vector<unsigned char> b) {
    RakNet::BitStream s(b.data(), static_cast<unsigned>(b.size()), true);
    PlayerGlobalState target = sentinel();
    const bool ok = readPlayerGlobalState(target, s);
    EXPECT_EQ(target, sentinel());
    return ok;
  };
  for (std::size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(globalRead(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(n))))
        << n;
  auto patched = [&](std::size_t at, std::uint32_t v) {
    std::vector<unsigned char> b = bytes;
    const auto w = be32(v);
    std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  EXPECT_FALSE(globalRead(patched(28, 0x80000000u))); // negative count
  EXPECT_FALSE(globalRead(patched(28, 3)));           // count beyond the data
  EXPECT_FALSE(globalRead(patched(24, 5000)));        // unknown side ram
  EXPECT_FALSE(globalRead(patched(8, 1000)));         // unknown buggy
  EXPECT_FALSE(globalRead(patched(0, 0x7fffffffu)));  // gold 2^31-1
  EXPECT_FALSE(globalRead(patched(4, 0x7fffffffu)));  // score 2^31-1

  RakNet::BitStream level;
  writePlayerLevelState(level, PlayerLevelState());
  PlayerLevelState target;
  target.kills = 42;
  // One byte short of a complete level record is enough to make the read fail.
  RakNet::BitStream shortStream(level.GetData(), level.GetNumberOfBytesUsed() - 1, true);
  EXPECT_FALSE(readPlayerLevelState(shortStream, target));
  EXPECT_EQ(target.kills, 42);
  EXPECT_TRUE(capture.saw("PlayerLevelState"));
  // Gold and score beyond what a record may carry, or no number at all.
  for (float bad : {2147483647.0f, -2147483648.0f, FLT_MAX, NAN}) {
    for (bool gold : {true, false}) {
      PlayerLevelState damaged;
      (gold ? damaged.gold : damaged.score) = bad;
      RakNet::BitStream stream;
      writePlayerLevelState(stream, damaged);
      EXPECT_FALSE(readPlayerLevelState(stream, target)) << bad << (gold ? " gold" : " score");
      EXPECT_EQ(target.kills, 42);
    }
  }
}

TEST_F(PlayerRecordsTest, PlayerManagerSaveBlock) {
  VantelPlayerManager manager;
  manager.setPlayerGlobalState(PlayerNumber::Player1,
                               makeState(100, 200, 2, 12, 999, 105, 999, {2, 12, 105}));
  manager.setPlayerGlobalState(PlayerNumber::Player2,
                               makeState(300, 400, 3, 9, 45, 108, 106, {3, 9, 45, 108}));
  manager.setPlayerPreviousGlobalState(PlayerNumber::Player1,
                                       makeState(1, 2, 1, 9, 999, 105, 999, {1, 9, 105}));
  const std::vector<unsigned char> bytes =
      archiveBytes([&](VArchive& ar) { manager.serializePlayerState(ar); });
  ASSERT_FALSE(bytes.empty());
  // The block starts with a zero byte before any player record.
  EXPECT_EQ(bytes[0], 0); // the block's leading byte

  VantelPlayerManager loaded;
  ASSERT_TRUE(readArchive(bytes, [&](VArchive& ar) { loaded.serializePlayerState(ar); }));
  for (auto p : {PlayerNumber::Player1, PlayerNumber::Player2}) {
    PlayerGlobalState expected = manager.getPlayerGlobalState(p);
    // The save record drops the side ram and the owned order is not guaranteed, so the test
    // normalizes both before comparing.
    expected.sideRamId = 999;
    std::sort(expected.ownedItemIds.begin(), expected.ownedItemIds.end());
    PlayerGlobalState got = loaded.getPlayerGlobalState(p);
    std::sort(got.ownedItemIds.begin(), got.ownedItemIds.end());
    EXPECT_EQ(got, expected) << p;
  }
  EXPECT_EQ(loaded.getPlayerPreviousGlobalState(PlayerNumber::Player1).gold, 1);
  // P2's previous state was never set, so its default gold of 0 round-trips.
  EXPECT_EQ(loaded.getPlayerPreviousGlobalState(PlayerNumber::Player2).gold, 0);

  // A block damaged in its last record loads nothing.
  std::vector<unsigned char> cut(bytes.begin(), bytes.end() - 2);
  VantelPlayerManager untouched;
  untouched.setPlayerGlobalState(PlayerNumber::Player1, sentinel());
  capture.clear();
  EXPECT_FALSE(readArchive(cut, [&](VArchive& ar) { untouched.serializePlayerState(ar); }));
  EXPECT_EQ(untouched.getPlayerGlobalState(PlayerNumber::Player1), sentinel());
  EXPECT_EQ(untouched.getPlayerGlobalState(PlayerNumber::Player2), PlayerGlobalState());
  EXPECT_TRUE(capture.saw("Spielerstand"));
}
