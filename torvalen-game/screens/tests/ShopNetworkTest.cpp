// A free-play shop visit of two machines over the network, each a process
// with the whole game: the client shops as player 2 and announces that it
// is ready, its purchase reaches the host, and the host's start takes both
// into the level.
//
// The host is the test; the client is this test program started again with
// the filter ShopNetwork.Client and its base port in the environment (run
// on its own it skips).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "HubRun.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "players/VantelInventoryObject.h"
#include "replication-plugin/VRakNetManager.h"

extern char** environ;

namespace {
using S = VantelStates;
constexpr const char* kClientVariable = "TORVALEN_SHOP_CLIENT_PORT";
constexpr unsigned kLizzie1 = 12;
constexpr int kLevel = 5;

class ShopNetwork : public HubRun {
protected:
  static VantelNetworkManager& net() { return VantelNetworkManager::GlobalManager(); }
  // Frames until `done`, sleeping a little so that the other process and
  // the network move on; false after `seconds` of real time.
  template <class F> bool runUntil(F done, double seconds = 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool startSearching(unsigned short base) {
    net().setBasePort(base);
    sm().setState(S::JoinGameScreen);
    frames(2);
    return net().isSearching();
  }
  // Both machines arrive in the hub's shop for a free-play level.
  void intoTheShop() {
    pm().setGameMode(GameMode::Freeplay);
    pm().setCurrentLevelID(kLevel);
    sm().resetStates({S::Multiplayer, S::NetworkMultiplayer, S::Freeplay, S::ShopKeeperLevel, S::Shop});
    frames(90);
  }
  void buyLizzie() {
    for (auto& item : hub->shop.shelf->items[InventoryCategory::Weapons])
      if (item->levels.level1->id == kLizzie1) {
        hub->shop.primaryMenu.setSelectedEntry(item.GetPtr());
        frames(40);
        press(InputActions::AcceptPressed);
        return;
      }
    FAIL() << "the level's shop does not offer the item";
  }
};

unsigned short processBasePort() {
  return static_cast<unsigned short>(24000 + (::getpid() % 700) * 40);
}

pid_t startClient(unsigned short base) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    env.emplace_back(*e);
  env.push_back(std::string(kClientVariable) + "=" + std::to_string(base));
  std::vector<char*> envp;
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=ShopNetwork.Client";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
} // namespace

TEST_F(ShopNetwork, Client) {
  const char* port = std::getenv(kClientVariable);
  if (!port)
    GTEST_SKIP() << "run by ShopNetwork.ClientShopsAsPlayerTwoAndTheHostStartsTheLevel";
  const unsigned short base = static_cast<unsigned short>(std::stoi(port));
  net().playerName = "Guest";
  ASSERT_TRUE(startSearching(base));
  VRakNetManager::GlobalManager().m_pRakPeer->setBroadcastAddress("127.0.0.1");
  struct Found : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* info = static_cast<VantelSessionInfoDataObject*>(data);
      if (std::string(info->sessionName) == "ShopVisit") {
        address = info->hostAddress;
        guid = info->hostGUID;
        found = true;
      }
    }
    RakNet::SystemAddress address;
    RakNet::RakNetGUID guid;
    bool found = false;
  } found;
  net().sessionFound.RegisterCallback(&found);
  ASSERT_TRUE(runUntil([&] {
    net().refreshSessionList();
    return found.found;
  }));
  net().sessionFound.DeregisterCallback(&found);
  net().connectToGameServer(found.address, found.guid);
  ASSERT_TRUE(runUntil([&] { return sm().isStateSet(S::NetworkSessionPlayerJoined); }));
  ASSERT_EQ(HubNetwork::get().netType(), 2);

  intoTheShop();
  // The client always shops as player 2, with the level's budget.
  EXPECT_EQ(hub->shop.currentPlayer, PlayerNumber::Player2);
  const int budget = VantelLevelInfoManager::GlobalManager().getLevelDescription(kLevel).goldBudget;
  ASSERT_EQ(gold(PlayerNumber::Player2), budget);
  buyLizzie();
  EXPECT_TRUE(pm().doesPlayerOwnItem(PlayerNumber::Player2, kLizzie1));
  // The start button: two seconds later the ready announcement and the
  // player's loadout go to the host.
  hub->requestFreeplayStart();
  ASSERT_TRUE(runUntil([&] { return hub->readySent; }));
  // The host starts the level for both.
  ASSERT_TRUE(runUntil([&] { return sm().isStateSet(S::InGame); }));
  EXPECT_FALSE(sm().isStateSet(S::ShopKeeperLevel));
}

TEST_F(ShopNetwork, ClientShopsAsPlayerTwoAndTheHostStartsTheLevel) {
  const unsigned short base = processBasePort();
  net().playerName = "Host";
  ASSERT_TRUE(startSearching(base));
  net().sessionName = "ShopVisit";
  ASSERT_TRUE(net().createSession());
  const pid_t client = startClient(base);
  ASSERT_GT(client, 0);
  auto stopClient = [&] {
    ::kill(client, SIGKILL);
    waitFor(client);
  };
  if (!runUntil([&] { return sm().isStateSet(S::NetworkSessionPlayerJoined); })) {
    stopClient();
    FAIL() << "the client did not join";
  }
  intoTheShop();
  EXPECT_EQ(hub->shop.currentPlayer, PlayerNumber::Player1);
  // The client's ready announcement and its purchase arrive.
  if (!runUntil([&] {
        return sm().isStateSet(S::NetworkSessionReadyForNextLevel) &&
               pm().doesPlayerOwnItem(PlayerNumber::Player2, kLizzie1);
      })) {
    stopClient();
    FAIL() << "the client's ready or loadout did not arrive";
  }
  hub->requestFreeplayStart();
  EXPECT_TRUE(runUntil([&] { return sm().isStateSet(S::InGame); }));
  EXPECT_FALSE(sm().isStateSet(S::ShopKeeperLevel));
  // Let the start reach the client before the session ends.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = -1;
  while (std::chrono::steady_clock::now() < end) {
    frames(1);
    int s = 0;
    if (::waitpid(client, &s, WNOHANG) == client) {
      status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (status < 0)
    stopClient();
  EXPECT_EQ(status, 0);
  net().deInit(true, true);
}
