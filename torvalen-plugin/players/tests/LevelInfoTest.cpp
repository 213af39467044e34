/*
 * Exercises the level info manager through the events it answers: the database-init event fills
 * level, loading-screen and cut-scene descriptions from fixture SQL, the level-complete event
 * logs, the before-scene-loaded event resets the per-level values, and the custom-chunk event
 * writes and reads the scene's 'INFO' chunk. Other tests call loadFromDatabase, the enemy queries
 * and readInfoChunk directly. One fixture manager and one message capture serve every step of a
 * test, so cases inside a loop reset or clear what they depend on.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VChunkFile.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTorvalenDB.h"
#include "players/VantelLevelInfoManager.h"

namespace {
// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<unsigned char> readBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string playersFixture(const char* name) {
  return readTextFile(std::string(TORVALEN_PLAYERS_FIXTURES) + "/" + name);
}

// The database is a member, unlike the one in readChainWith, so it stays open after load for the
// rest of the test.
class LevelInfoTest : public ::testing::Test {
protected:
  // Builds the database from the schema, the chain fixture (unless told
  // otherwise) and `extra`, and sends the database event.
  void load(const std::string& extra, bool withChain = true) {
    std::string sql =
        playersFixture("levels_schema.sql") + (withChain ? playersFixture("levels_chain.sql") : "") + extra;
    std::string error;
    ASSERT_TRUE(buildDatabase(folder.file("torvalen"), sql, &error)) << error;
    ASSERT_TRUE(db.openDatabaseFile(folder.file("torvalen").c_str()));
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
  }
  // Has the manager read a database of its own, built from the schema, the
  // chain fixture and `extra`; the messages caught are those of the reading.
  void readChainWith(const std::string& extra) {
    // A fresh folder and database per call, so each case in a loop starts from the unchanged
    // fixtures plus its own edit. The manager is reused, and the capture is cleared only after the
    // build, so just the reader's messages remain.
    TempFolder dir;
    std::string sql = playersFixture("levels_schema.sql") + playersFixture("levels_chain.sql") + extra;
    ASSERT_TRUE(buildDatabase(dir.file("torvalen"), sql));
    VantelTorvalenDB database;
    ASSERT_TRUE(database.openDatabaseFile(dir.file("torvalen").c_str()));
    capture.clear();
    manager.loadFromDatabase(database);
  }

  TempFolder folder;
  MessageCapture capture;
  VantelTorvalenDB db;
  VantelLevelInfoManager manager;
};
} // namespace

// The fixture chain runs 1 -> 2 -> 3; level 3 has following id 0 and so is the last level.
TEST_F(LevelInfoTest, ChainGoldAndDescriptions) {
  load("");
  EXPECT_TRUE(capture.warnings.empty());
  // NUMBER_OF_LEVELS is static and is five while the chain holds three, so it is not the chain's
  // length.
  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_LEVELS, 5);
  EXPECT_EQ(manager.getStartingLevelID(), 1);
  EXPECT_EQ(manager.getLastLevelID(), 3);
  struct Row {
    int id, levelGold, goldBudget, act, following, levelNumber;
    bool type2;
    const char* file;
  };
  const Row rows[] = {
      {1, 250, 250, 1, 2, 1, false, "scenes/riverbed01.vscene"},
      {2, 500, 812, 1, 3, 2, true, "scenes/riverbed02.vscene"},
      {3, 750, 1618, 3, 0, 0, false, "scenes/castle01.vscene"},
  };
  for (const Row& r : rows) {
    const VantelLevelDescription& d = manager.getLevelDescription(r.id);
    EXPECT_EQ(d.id, r.id);
    EXPECT_EQ(d.levelGold, r.levelGold) << r.id;
    EXPECT_EQ(d.goldBudget, r.goldBudget) << r.id;
    EXPECT_EQ(d.actId, r.act) << r.id;
    EXPECT_EQ(d.followingLevelId, r.following) << r.id;
    EXPECT_EQ(d.levelNumber, r.levelNumber) << r.id;
    EXPECT_EQ(d.isLevelType2, r.type2) << r.id;
    EXPECT_STREQ(d.relativeFilename.AsChar(), r.file) << r.id;
  }
  const VantelLevelDescription& first = manager.getLevelDescription(1);
  EXPECT_EQ(first.descriptionStringID, 276);
  EXPECT_EQ(first.worldmapX, 10);
  EXPECT_EQ(first.worldmapY, 20);
  EXPECT_EQ(first.balancingBuggyId, 158);
  EXPECT_EQ(first.balancingPrimaryId, 36);
  EXPECT_EQ(first.balancingSecondaryId, 168);
  EXPECT_EQ(first.balancingRamId, 150);
  EXPECT_EQ(first.possibleLoadingScreens, (std::vector<std::int32_t>{1, 3}));

  // Level 4 is off the chain: it keeps its initial state.
  const VantelLevelDescription& off = manager.getLevelDescription(4);
  EXPECT_TRUE(off.relativeFilename.IsEmpty());
  EXPECT_EQ(off.actId, 1);
  EXPECT_EQ(off.levelGold, 0);
  EXPECT_TRUE(off.possibleLoadingScreens.empty());
}

TEST_F(LevelInfoTest, LoadingScreensAndCutscenes) {
  load("");
  ASSERT_EQ(manager.getLoadingScreenCount(), 4);
  const VantelLoadingScreenDescription& a = manager.getLoadingScreenDescription(1);
  EXPECT_STREQ(a.backgroundImage.AsChar(), "textures/loading/a.dds");
  ASSERT_EQ(a.texts.size(), 2u);
  EXPECT_EQ(a.texts[0].descriptionStringID, 363);
  EXPECT_EQ(a.texts[0].alignment, 1);
  EXPECT_EQ(a.texts[0].posX, 100.0f);
  EXPECT_EQ(a.texts[0].posY, 200.0f);
  // A text id without a text row adds nothing.
  EXPECT_EQ(manager.getLoadingScreenDescription(3).texts.size(), 1u);
  EXPECT_TRUE(manager.getLoadingScreenDescription(2).backgroundImage.IsEmpty());

  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_CUTSCENES, 5);
  EXPECT_STREQ(manager.getCutsceneDescription(2).relativeFilename.AsChar(), "scenes/outro.vscene");
  EXPECT_EQ(manager.getCutsceneDescription(2).descriptionStringID, 508);
  EXPECT_EQ(manager.getLevelDescription(1).cutsceneBeforeId, 1);
  EXPECT_EQ(manager.getLevelDescription(3).cutsceneAfterId, 4); // a later row overwrites
  // Level 2 has no cut-scene before it and stays at 0.
  EXPECT_EQ(manager.getLevelDescription(2).cutsceneBeforeId, 0);
}

TEST_F(LevelInfoTest, ChainQueries) {
  load("");
  struct Case {
    int a, b, expected;
  };
  // whichLevelIsFirst returns whichever id comes earlier in the chain, in either argument order.
  // An id off the chain (4) loses to one on it (3), and with neither on it, as 7 and 8 or 4 and 0,
  // the result is 0.
  const Case cases[] = {{3, 2, 2}, {2, 3, 2}, {1, 1, 1}, {7, 8, 0}, {4, 3, 3}, {4, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(manager.whichLevelIsFirst(c.a, c.b), c.expected) << c.a << "," << c.b;

  struct Number {
    int act, levelNumber, expected;
  };
  // Eleven levels per act; level number 0 is the act's eleventh (boss) level.
  const Number numbers[] = {{2, 3, 14}, {1, 0, 11}, {1, 1, 1}, {3, 10, 32}, {2, 0, 22}};
  for (const Number& n : numbers) {
    VantelLevelDescription d;
    d.actId = n.act;
    d.levelNumber = n.levelNumber;
    EXPECT_EQ(VantelLevelInfoManager::getGlobalLevelNumber(d), n.expected) << n.act << "/" << n.levelNumber;
  }
}

TEST_F(LevelInfoTest, BrokenChainsEndSafely) {
  struct Case {
    const char* what;
    const char* sql;
    int lastLevel;
    bool warns;
  };
  // Each case edits the chain 1 -> 2 -> 3. A link back to an earlier level is cut: the level
  // before the repeat becomes the last, gets following id 0, and a warning is logged. A link to a
  // missing row ends the chain silently but keeps the dangling id, which the check below tells
  // apart.
  const Case cases[] = {
      {"cycle 1 -> 2 -> 1 is cut and reported",
       "UPDATE inventory_level SET followingLevel_id = 1 WHERE id = 2;", 2, true},
      {"a level that follows itself", "UPDATE inventory_level SET followingLevel_id = 1 WHERE id = 1;", 1,
       true},
      {"missing level row ends the chain", "UPDATE inventory_level SET followingLevel_id = 9 WHERE id = 2;",
       2, false},
      {"starting level 0: no chain", "UPDATE inventory_gameconfiguration SET startingLevel_id = 0;", 0,
       false},
      {"no configuration row: no chain", "DELETE FROM inventory_gameconfiguration;", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(readChainWith(c.sql));
    EXPECT_EQ(manager.getLastLevelID(), c.lastLevel);
    EXPECT_EQ(MessageCapture::contains(capture.warnings, "zyklisch"), c.warns);
    EXPECT_TRUE(capture.fatals.empty());
    // Walking the chain terminates.
    EXPECT_EQ(manager.whichLevelIsFirst(7, 8), 0);
    if (c.lastLevel != 0) {
      // followingLevelId is 0 on a cut cycle's last level and on level 3; in the missing-row case
      // it stays 9.
      EXPECT_EQ(manager.getLevelDescription(c.lastLevel).followingLevelId == 0, c.warns || c.lastLevel == 3);
    }
  }
}

TEST_F(LevelInfoTest, EmptyTablesAreReported) {
  struct Case {
    const char* what;
    const char* sql;
    const char* fatal;
    const char* warning;
  };
  // A case reports either exactly one fatal error with the given text or none; warnings are only
  // searched for. Dropped tables give both the loading-screen fatal and SQLite's prepare warning,
  // and a loading screen id of 2000000000 is refused like an empty table.
  const Case cases[] = {
      {"no loading screens", "DELETE FROM inventory_loadingscreen;",
       "Der VantelLevelInfoManager konnte keine LoadingScreens aus der Datenbank lesen!!", nullptr},
      {"no levels", "DELETE FROM inventory_level;",
       "Der VantelLevelInfoManager konnte nicht auf die Datenbank zugreifen!", nullptr},
      {"no cut-scenes", "DELETE FROM inventory_cutscene;", nullptr,
       "Keine Cutscenes in der Datenbank gefunden!"},
      {"tables missing", "DROP TABLE inventory_loadingscreen;",
       "Der VantelLevelInfoManager konnte keine LoadingScreens aus der Datenbank lesen!!",
       "SQLite konnte Statement nicht vorbereiten!"},
      {"huge loading screen id", "INSERT INTO inventory_loadingscreen VALUES (2000000000, 'x');",
       "Der VantelLevelInfoManager konnte keine LoadingScreens aus der Datenbank lesen!!", nullptr},
      {"cut-scene before an unknown level", "INSERT INTO inventory_cutscene VALUES (3, 'c', 1, 99, 0);",
       nullptr, "unbekannte Level 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(readChainWith(c.sql));
    if (c.fatal) {
      ASSERT_EQ(capture.fatals.size(), 1u);
      EXPECT_EQ(capture.fatals[0], c.fatal);
    } else {
      EXPECT_TRUE(capture.fatals.empty());
    }
    if (c.warning) {
      EXPECT_TRUE(MessageCapture::contains(capture.warnings, c.warning));
    }
  }
  // Without cut-scenes the count is 0.
  ASSERT_NO_FATAL_FAILURE(readChainWith("DELETE FROM inventory_cutscene;"));
  EXPECT_EQ(VantelLevelInfoManager::NUMBER_OF_CUTSCENES, 0);
}

TEST_F(LevelInfoTest, ResetAndFrameBookkeeping) {
  manager.enemyCount = 12;
  manager.checkpointGoldShare[2] = 0.0f;
  manager.infoLoaded = true;
  manager.lostAiCount = 4;
  manager.dustTrailEffect = "particles/dust.xml";
  manager.dustTrailSuppressed = true;
  // Not a real entity; the test only needs the pointer to be found again by isStoppedEntity and to
  // be gone after the reset.
  auto* enemy = reinterpret_cast<VisBaseEntity_cl*>(0x1000);
  manager.addEnemy(enemy);
  manager.addStoppedEntity(enemy);
  EXPECT_TRUE(manager.isStoppedEntity(enemy));
  // (The application's frame forgets the stopped entities: PluginRunTest.)

  // The level complete event logs the lost AI count.
  VantelLevelCompleteCallbackDataObject done(&Vantel::VantelLevelCompleteCallback);
  Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&done);
  EXPECT_TRUE(MessageCapture::contains(capture.messages, "Lost KIs: 4"));

  // Before a scene loads, the level values go back to their defaults.
  IVisCallbackDataObject_cl beforeLoad(&Vision::Callbacks.OnBeforeSceneLoaded);
  Vision::Callbacks.OnBeforeSceneLoaded.TriggerCallbacks(&beforeLoad);
  EXPECT_EQ(manager.enemyCount, 0);
  // The defaults restored here are a gold share of 0.25 for difficulty 2 and a torvalen share of
  // 0.35 for difficulty 1.
  EXPECT_EQ(manager.checkpointGoldShare[2], 0.25f);
  EXPECT_EQ(manager.checkpointTorvalenShare[1], 0.35f);
  EXPECT_FALSE(manager.infoLoaded);
  EXPECT_EQ(manager.lostAiCount, 0);
  EXPECT_EQ(manager.enemies.GetSize(), 0);
  // Kept across the reset.
  EXPECT_STREQ(manager.dustTrailEffect.AsChar(), "particles/dust.xml");
  EXPECT_TRUE(manager.dustTrailSuppressed);
}

namespace {
// Records each onDie call as name:type/source in a shared log, so one log shows which listener
// fired and with which arguments.
struct DieLog : VantelOnDieInterface {
  std::vector<std::string>* log;
  std::string name;
  void onDie(int type, int source) override {
    log->push_back(name + ":" + std::to_string(type) + "/" + std::to_string(source));
  }
};
} // namespace

// Enemies at distances 3, 5, 5 and 20 from the origin, plus one at distance 1 that is removed
// before the queries.
TEST_F(LevelInfoTest, EnemyQueries) {
  auto enemy = [&](float x, float y, float z) {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(x, y, z)));
    manager.addEnemy(e);
    return e;
  };
  VantelBaseEntity* near = enemy(3, 0, 0);
  // twinA is replaced by twinB, a later enemy at exactly the same distance.
  [[maybe_unused]] VantelBaseEntity* twinA = enemy(0, 5, 0);
  VantelBaseEntity* twinB = enemy(0, -5, 0); // same distance as twinA, later in the list
  VantelBaseEntity* far = enemy(0, 0, 20);
  VantelBaseEntity* removed = enemy(1, 0, 0);
  removed->Remove();

  struct Case {
    float radius;
    int maxCount;
    std::vector<VisBaseEntity_cl*> expected;
  };
  // Results come nearest first and stop at maxCount: radius 25 with a maximum of 2 keeps near and
  // twinB and drops far at 20. twinA never shows up beside twinB, and the removed enemy never
  // shows up at all.
  const Case cases[] = {
      {10, 10, {near, twinB}}, {3, 10, {near}}, // the border counts
      {25, 2, {near, twinB}},  {25, 10, {near, twinB, far}},
      {2.9f, 10, {}},
  };
  for (const Case& c : cases) {
    DynArray_cl<VisBaseEntity_cl*> got = manager.getEnemiesInRange(0, 0, 0, c.radius, c.maxCount);
    std::vector<VisBaseEntity_cl*> list;
    for (int i = 0; i < got.GetSize(); ++i)
      list.push_back(got.Get(i));
    EXPECT_EQ(list, c.expected) << c.radius << "/" << c.maxCount;
  }
  // The removed enemy is nearer than near yet is not returned; from x = 5000 no enemy is returned.
  EXPECT_EQ(manager.getNearestEnemy(0, 0, 0), near);
  EXPECT_EQ(manager.getNearestEnemy(5000, 0, 0), nullptr);

  // A freed slot is reused by the next enemy.
  manager.enemies[0] = nullptr;
  VantelBaseEntity* again = enemy(0, 0, -3);
  EXPECT_EQ(manager.enemies.Get(0), again);

  // Enemies strictly below the height die (type Any, no source).
  std::vector<std::string> log;
  DieLog lowListener, farListener;
  lowListener.log = farListener.log = &log;
  lowListener.name = "low";
  farListener.name = "far";
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
      again->getCompoundInterface())
      ->listeners.AppendOnce(&lowListener);
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(far->getCompoundInterface())
      ->listeners.AppendOnce(&farListener);
  // again sits at z = -3 and dies; far at z = 20 does not, so the log holds the one call with the
  // arguments onDie received.
  manager.killEnemiesBelowHeight(0.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"low:5/2"}));
  // The world is torn down while the listeners, which are locals, are still alive.
  Vision::DeInitWorld();
}

namespace {
// A scene-like chunk file holding one chunk with the given payload.
std::vector<unsigned char> chunkFileWith(VChunkFile::ChunkId id, const std::vector<unsigned char>& payload) {
  // Opens the file with an 'SCNE' header, as scenes have, and writes the payload as its one chunk
  // under the given id.
  VChunkFile file;
  file.beginSaving(VChunkFile::MakeChunkID("SCNE"), "test.vscene");
  file.StartChunk(id);
  file.Write(payload.data(), payload.size());
  file.EndChunk();
  return file.getBytes();
}

// Counts VantelOnLevelInfoLoaded events while it lives; deregistering in the destructor keeps the
// stack object from being called after it is gone.
struct InfoLoadedCounter : IVisCallbackHandler_cl {
  int count = 0;
  InfoLoadedCounter() { Vantel::VantelOnLevelInfoLoaded.RegisterCallback(this); }
  ~InfoLoadedCounter() override { Vantel::VantelOnLevelInfoLoaded.DeregisterCallback(this); }
  void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++count; }
};
} // namespace

TEST_F(LevelInfoTest, InfoChunkRoundTrip) {
  manager.enemyCount = 17;
  manager.reservedInts[2] = -4;
  manager.coinCount = 30;
  manager.coinValue = 450;
  manager.goldBudget[1] = 1000;
  manager.torvalenBudget[0] = 12.5f;
  manager.checkpointGoldShare[2] = 0.3f;
  manager.checkpointTorvalenShare[2] = 0.2f;
  manager.scoreStarLimits[3] = 9000.0f;
  manager.reservedFloats[1] = 7.0f;
  manager.dustTrailEffect = "particles/dust_trail.xml";

  // Export: the custom-chunk callback writes the chunk.
  VChunkFile out;
  out.beginSaving(VChunkFile::MakeChunkID("SCNE"), "level.vscene");
  // The saving object carries id 0; the loading object below carries the chunk's own id.
  VCustomSceneChunkDataObject saving(&Vision::Callbacks.OnCustomChunkSerialization, out, 0);
  Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&saving);
  EXPECT_TRUE(saving.m_bProcessed);

  VChunkFile in;
  ASSERT_TRUE(in.openForReading(out.getBytes(), "level.vscene"));
  VChunkFile::ChunkId id = 0;
  ASSERT_TRUE(in.OpenNextChunk(id));
  EXPECT_EQ(id, VChunkFile::MakeChunkID("INFO"));
  // One version byte and 42 four-byte values make 169, followed by four more bytes and the dust
  // trail name's characters.
  ASSERT_EQ(in.GetChunkSize(), 169u + 4u + manager.dustTrailEffect.str().size());
  EXPECT_EQ(in.GetChunkData()[0], 0); // version
  std::int32_t enemies = 0;
  std::memcpy(&enemies, in.GetChunkData() + 1, 4);
  EXPECT_EQ(enemies, 17);
  float lastReserved = 0;
  // Offset 165 = 1 + 41 * 4 holds the last of the 42 values, the last reserved float.
  std::memcpy(&lastReserved, in.GetChunkData() + 165, 4);
  EXPECT_EQ(lastReserved, 7.0f);

  // Loading: the scene's values replace the defaults.
  IVisCallbackDataObject_cl beforeLoad(&Vision::Callbacks.OnBeforeSceneLoaded);
  Vision::Callbacks.OnBeforeSceneLoaded.TriggerCallbacks(&beforeLoad);
  // Cleared by hand because the reset keeps the dust trail name, so the value checked below can
  // only come from the chunk.
  manager.dustTrailEffect = "";
  EXPECT_EQ(manager.enemyCount, 0);
  InfoLoadedCounter loaded;
  VCustomSceneChunkDataObject loading(&Vision::Callbacks.OnCustomChunkSerialization, in, id);
  Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&loading);
  EXPECT_TRUE(loading.m_bProcessed);
  EXPECT_EQ(loaded.count, 1);
  EXPECT_TRUE(manager.infoLoaded);
  EXPECT_EQ(manager.enemyCount, 17);
  EXPECT_EQ(manager.reservedInts[2], -4);
  EXPECT_EQ(manager.coinCount, 30);
  EXPECT_EQ(manager.coinValue, 450);
  EXPECT_EQ(manager.goldBudget[1], 1000);
  EXPECT_EQ(manager.torvalenBudget[0], 12.5f);
  EXPECT_EQ(manager.scoreStarLimits[3], 9000.0f);
  EXPECT_EQ(manager.reservedFloats[1], 7.0f);
  EXPECT_STREQ(manager.dustTrailEffect.AsChar(), "particles/dust_trail.xml");
  // Difficulty 2: the enemies share the whole budgets.
  EXPECT_EQ(manager.checkpointGoldShare[2], 0.0f);
  EXPECT_EQ(manager.checkpointTorvalenShare[2], 0.0f);
  // Difficulty 1 was left at its default and reads back as 0.35.
  EXPECT_EQ(manager.checkpointGoldShare[1], 0.35f);

  // Other chunks are not ours.
  VChunkFile other;
  ASSERT_TRUE(other.openForReading(chunkFileWith(VChunkFile::MakeChunkID("SECM"), {1, 2, 3}), "x"));
  ASSERT_TRUE(other.OpenNextChunk(id));
  VCustomSceneChunkDataObject foreign(&Vision::Callbacks.OnCustomChunkSerialization, other, id);
  Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&foreign);
  // A chunk with another id is left unprocessed for other handlers.
  EXPECT_FALSE(foreign.m_bProcessed);
}

// A scene source that brings its level values (the track builder's) keeps
// them: the export writes them once, not followed by the manager's defaults.
TEST_F(LevelInfoTest, AuthoredInfoChunkIsExportedOnceAndLoads) {
  // The payload is in the written layout: version 0, 42 values and four trailing zero bytes. Only
  // value 0 (enemyCount), value 9 (goldBudget[0]) and value 24 (timeStarLimits[0]) are set. Each
  // byte becomes two hex digits in the chunk's XML text.
  std::vector<unsigned char> payload(1 + 42 * 4 + 4, 0);
  const std::int32_t enemies = 5, gold0 = 700;
  const float limit0 = 42.0f;
  std::memcpy(payload.data() + 1, &enemies, 4);
  std::memcpy(payload.data() + 1 + 9 * 4, &gold0, 4);      // goldBudget[0]
  std::memcpy(payload.data() + 1 + 12 * 4 + 12 * 4, &limit0, 4); // timeStarLimits[0]
  std::string xml = "<scene>\n  <chunk id=\"INFO\">";
  char hex[4];
  for (unsigned char b : payload) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    xml += hex;
  }
  xml += "</chunk>\n</scene>\n";
  VSceneXmlSource source;
  ASSERT_TRUE(source.Load(xml.data(), xml.size(), "authored.xml"));

  Vision::File.SetOutputDirectory(folder.path().c_str());
  // With defaults in the manager, a second chunk written by the manager would differ from the
  // payload; the count of exactly one and the byte comparison below catch it.
  manager.resetLevelInfo(); // the manager holds the defaults while exporting
  VSceneExporter exporter;
  ASSERT_TRUE(exporter.ExportScene("authored.vscene", source.GetObjects(), source.GetChunks()))
      << exporter.GetLastError();

  VChunkFile in;
  ASSERT_TRUE(in.openForReading(readBinaryFile(folder.file("authored.vscene")), "authored.vscene"));
  int infoChunks = 0;
  VChunkFile::ChunkId id = 0;
  while (in.OpenNextChunk(id)) {
    if (id != VChunkFile::MakeChunkID("INFO"))
      continue;
    ++infoChunks;
    EXPECT_EQ(std::vector<unsigned char>(in.GetChunkData(), in.GetChunkData() + in.GetChunkSize()), payload);
    VCustomSceneChunkDataObject loading(&Vision::Callbacks.OnCustomChunkSerialization, in, id);
    // Loading each INFO chunk found puts the authored values into the manager.
    Vision::Callbacks.OnCustomChunkSerialization.TriggerCallbacks(&loading);
    EXPECT_TRUE(loading.m_bProcessed);
  }
  EXPECT_EQ(infoChunks, 1);
  EXPECT_TRUE(manager.infoLoaded);
  EXPECT_EQ(manager.enemyCount, 5);
  EXPECT_EQ(manager.goldBudget[0], 700);
  EXPECT_EQ(manager.timeStarLimits[0], 42.0f);

  // Without authored values the manager still writes its own.
  VSceneExporter plain;
  // An export with no objects and no chunks still gets exactly one INFO chunk, the manager's.
  ASSERT_TRUE(plain.ExportScene("plain.vscene", {}, {})) << plain.GetLastError();
  VChunkFile plainIn;
  ASSERT_TRUE(plainIn.openForReading(readBinaryFile(folder.file("plain.vscene")), "plain.vscene"));
  infoChunks = 0;
  while (plainIn.OpenNextChunk(id))
    infoChunks += id == VChunkFile::MakeChunkID("INFO") ? 1 : 0;
  EXPECT_EQ(infoChunks, 1);
}

TEST_F(LevelInfoTest, DamagedInfoChunksChangeNothing) {
  // A valid payload with a dust trail name, then cut at every length.
  VChunkFile out;
  out.beginSaving(VChunkFile::MakeChunkID("SCNE"), "level.vscene");
  manager.enemyCount = 9;
  manager.dustTrailEffect = "dust.xml";
  manager.writeInfoChunk(out);
  VChunkFile full;
  ASSERT_TRUE(full.openForReading(out.getBytes(), "level.vscene"));
  VChunkFile::ChunkId id = 0;
  ASSERT_TRUE(full.OpenNextChunk(id));
  const std::vector<unsigned char> payload(full.GetChunkData(), full.GetChunkData() + full.GetChunkSize());

  // Cut points are nothing, the version byte alone, inside the values, one byte short of the
  // 169-byte fixed part, inside the four bytes after it, and one character short of the name. Each
  // must be refused whole: no value, share, flag or dust trail name may change, and a warning
  // names the chunk.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{48}, std::size_t{168}, std::size_t{171},
                          payload.size() - 1}) {
    SCOPED_TRACE(cut);
    // The reset before each cut makes enemyCount 0 and the 0.25 share prove that nothing was
    // applied.
    manager.resetLevelInfo();
    manager.dustTrailEffect = "keep";
    capture.clear();
    VChunkFile in;
    ASSERT_TRUE(in.openForReading(
        chunkFileWith(id,
                      std::vector<unsigned char>(payload.begin(), payload.begin() + static_cast<long>(cut))),
        "cut.vscene"));
    ASSERT_TRUE(in.OpenNextChunk(id));
    EXPECT_FALSE(manager.readInfoChunk(in));
    EXPECT_FALSE(manager.infoLoaded);
    EXPECT_EQ(manager.enemyCount, 0);
    EXPECT_EQ(manager.checkpointGoldShare[2], 0.25f);
    EXPECT_STREQ(manager.dustTrailEffect.AsChar(), "keep");
    EXPECT_TRUE(MessageCapture::contains(capture.warnings, "chunk 'INFO'"));
  }
}
