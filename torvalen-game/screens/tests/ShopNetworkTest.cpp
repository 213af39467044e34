// A free-play shop visit of two machines over the network, each a process
// with the whole game: the client shops as player 2 and announces that it
// is ready, its purchase reaches the host, and the host's start takes both
// into the level.
//
// The host is the test; the client is this test program started again with
// the filter ShopNetwork.Client and its base port in the environment (run
// on its own it skips). Each waits on the other's progress (TwoMachineRun.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TwoMachineRun.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "players/VantelInventoryObject.h"
#include "replication-plugin/VRakNetManager.h"

namespace {
using namespace two_machines;
using S = VantelStates;
constexpr const char* kClientVariable = "TORVALEN_SHOP_CLIENT_PORT";
constexpr unsigned kLizzie1 = 12;
constexpr int kLevel = 5;

class ShopNetwork : public LinkedRun {
protected:
  static VantelNetworkManager& net() { return VantelNetworkManager::GlobalManager(); }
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

// This suite's block of ports.
unsigned short processBasePort() {
  return suiteBasePort(10000);
}

// The host's session, told apart from any other run's.
std::string sessionName() {
  return "ShopVisit" + std::to_string(hostProcessId(kClientVariable));
}

} // namespace

TEST_F(ShopNetwork, Client) {
  const char* port = std::getenv(kClientVariable);
  if (!port)
    GTEST_SKIP() << "run by ShopNetwork.ClientShopsAsPlayerTwoAndTheHostStartsTheLevel";
  const unsigned short base = static_cast<unsigned short>(std::stoi(port));
  linkToHost();
  // A join that fails (refused or lost on a machine too busy to answer in
  // time) is tried again from the search, as a player would.
  bool joined = false;
  for (int attempt = 1; attempt <= 3 && !joined; ++attempt) {
    net().playerName = "Guest";
    ASSERT_TRUE(startSearching(base));
    VRakNetManager::GlobalManager().m_pRakPeer->setBroadcastAddress("127.0.0.1");
    SessionFinder found;
    found.name = sessionName();
    net().sessionFound.RegisterCallback(&found);
    ASSERT_TRUE(runUntil([&] {
      net().refreshSessionList();
      return found.found;
    })) << m_waitEnd;
    net().sessionFound.DeregisterCallback(&found);
    net().connectToGameServer(found.address, found.guid);
    ASSERT_TRUE(runUntil([&] {
      return sm().isStateSet(S::NetworkSessionPlayerJoined) || sm().isStateSet(S::ConnectionLost) ||
             sm().isStateSet(S::IncorrectPassword);
    })) << m_waitEnd;
    joined = sm().isStateSet(S::NetworkSessionPlayerJoined);
    if (!joined) {
      std::fprintf(stderr, "[two machines] client: join attempt %d failed; searching again\n", attempt);
      net().deInit(true, true);
      sm().resetStates({});
      frames(2);
    }
  }
  ASSERT_TRUE(joined) << "three join attempts failed";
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
  EXPECT_TRUE(waitForQuit()) << "the host went away";
}

TEST_F(ShopNetwork, ClientShopsAsPlayerTwoAndTheHostStartsTheLevel) {
  const unsigned short base = processBasePort();
  net().playerName = "Host";
  ASSERT_TRUE(startSearching(base));
  net().sessionName = sessionName().c_str();
  ASSERT_TRUE(net().createSession());
  JoinerProcess client;
  ASSERT_TRUE(client.start("ShopNetwork.Client", kClientVariable, base));
  m_joiner = &client;
  ASSERT_TRUE(runUntil([&] { return sm().isStateSet(S::NetworkSessionPlayerJoined); }))
      << "the client did not join: " << m_waitEnd;
  intoTheShop();
  EXPECT_EQ(hub->shop.currentPlayer, PlayerNumber::Player1);
  // The client's ready announcement and its purchase arrive.
  ASSERT_TRUE(runUntil([&] {
    return sm().isStateSet(S::NetworkSessionReadyForNextLevel) &&
           pm().doesPlayerOwnItem(PlayerNumber::Player2, kLizzie1);
  })) << "the client's ready or loadout did not arrive: "
      << m_waitEnd;
  hub->requestFreeplayStart();
  EXPECT_TRUE(runUntil([&] { return sm().isStateSet(S::InGame); }));
  EXPECT_FALSE(sm().isStateSet(S::ShopKeeperLevel));
  // The start reaches the client: it goes into the level and waits to be
  // told to end.
  endJoiner(client);
  net().deInit(true, true);
}
