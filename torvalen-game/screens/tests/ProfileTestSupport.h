/*
 * Each test starts with GUITest's setup, then points the online services at a fresh hub folder as
 * user 1, starts the storage API and installs new player and level managers. The level chain is
 * built by hand so the profile code has levels to advance through. makeManager installs the
 * profile manager under test as gProfileManager. TearDown destroys these in its own order and
 * always destroys gProfileManager, so a test may leave one alive. The static helpers read and
 * write files through the same remote storage the manager uses, so tests can damage or inspect
 * saves directly.
 */
#pragma once
// The GUI test engine plus what the save slots need: the online services on
// a hub in a temporary folder, a player manager and a level chain of five
// levels (1 -> 2 -> 3 -> 4 -> 5, act 1 levels 1 to 3, act 2 levels 1 and 2;
// level 5 is the last, a boss level).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GUITestSupport.h"
#include "engine/io/VArchive.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "online/OnlineSettings.h"
#include "online/SteamApi.h"
#include "online/internal/HubDatabase.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "screens/CloudSaveStreams.h"
#include "screens/TorvalenPlayerProfileManager.h"
#include "testing/TempFolder.h"

class ProfileTest : public GUITest {
protected:
  void SetUp() override {
    GUITest::SetUp();
    // When GUITest skipped the test, nothing here is set up, and TearDown checks the same flag
    // before undoing it.
    if (skipped)
      return;
    OnlineSettings::reset();
    OnlineSettings::setEnabled(true);
    // The hub folder and user are set before SteamAPI_Init, which starts the storage on them.
    OnlineSettings::setHubFolder(hub.str());
    OnlineSettings::setUser(1, "Tester");
    ASSERT_TRUE(SteamAPI_Init());
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
    VantelLevelInfoManager::sGlobalManager = new VantelLevelInfoManager();
    VantelLevelInfoManager& info = *VantelLevelInfoManager::sGlobalManager;
    // Index 0 stays unused, so a level id is also its index.
    info.levels.resize(6);
    const int acts[6] = {0, 1, 1, 1, 2, 2};
    const int numbers[6] = {0, 1, 2, 3, 1, 2};
    for (int id = 1; id <= 5; ++id) {
      info.levels[id].id = id;
      // Level 5 gets 0 as its follower, which ends the chain; advancing past it leaves the current
      // level id at 0.
      info.levels[id].followingLevelId = id < 5 ? id + 1 : 0;
      info.levels[id].actId = acts[id];
      info.levels[id].levelNumber = numbers[id];
      info.levels[id].levelGold = 250 * id;
    }
    info.levels[5].isLevelType2 = true;
    info.startingLevelId = 1;
    info.lastLevelId = 5;
    // Resets the net type so a test that made this machine a client does not carry that into the
    // next one.
    VRakNetManager::GlobalManager().SetNetType(VNT_None);
  }
  void TearDown() override {
    if (!skipped) {
      destroy(gProfileManager);
      destroy(VantelLevelInfoManager::sGlobalManager);
      destroy(VantelPlayerManager::sGlobalManager);
      SteamAPI_Shutdown();
      OnlineSettings::reset();
      VRakNetManager::GlobalManager().SetNetType(VNT_None);
    }
    GUITest::TearDown();
  }

  TorvalenPlayerProfileManager& makeManager() {
    // Overwrites gProfileManager without freeing it; tests call destroy(gProfileManager) before
    // making another.
    gProfileManager = new TorvalenPlayerProfileManager();
    return *gProfileManager;
  }

  static std::vector<unsigned char> readStored(const char* name) {
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    // The buffer is sized from the stored file's size, then filled by one read of that many bytes.
    std::vector<unsigned char> bytes(std::size_t(storage->GetFileSize(name)));
    storage->FileRead(name, bytes.data(), std::int32_t(bytes.size()));
    return bytes;
  }
  static void store(const char* name, const std::vector<unsigned char>& bytes) {
    SteamRemoteStorage()->FileWrite(name, bytes.data(), std::int32_t(bytes.size()));
  }
  static bool exists(const char* name) { return SteamRemoteStorage()->FileExists(name); }

  // A second connection to the hub, as another program has.
  std::unique_ptr<online::HubDatabase> openHub() {
    std::string error;
    auto db = online::HubDatabase::open(hub.str() + "/hub.sqlite", error);
    EXPECT_TRUE(db) << error;
    return db;
  }
  static VantelPlayerManager& players() { return *VantelPlayerManager::sGlobalManager; }

  // Completes a level as the level-complete screen does.
  static void complete(int levelId, float time, int score, int trophy, int isOutro = 0) {
    // Enemies and coins are fixed at 3 and 7; only level, time, score, rating and the outro flag
    // vary between calls.
    VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
    data.levelId = levelId;
    data.time = time;
    data.score = score;
    data.rating = trophy;
    data.enemiesDefeated = 3;
    data.coinsCollected = 7;
    data.isOutro = isOutro;
    Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
  }

  TempFolder hub;
};
