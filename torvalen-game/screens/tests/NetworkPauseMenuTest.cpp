// The pause menu of a network game answering the other machine's control
// messages: from this machine's states and the messages received to the
// menu's state and the messages it sends back. The other machine is a
// loopback peer; what reaches it is what this machine sent.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NetworkTestSupport.h"
#include "ProfileTestSupport.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ServerCommand.h"
#include "multiplayer/VantelMessageIds.h"
#include "screens/InGameMenu.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

namespace {

using S = VantelStates;
// A command number neither side knows: it follows this machine's messages
// on their ordered channel and marks their end.
constexpr int kMarker = 99;

class NetworkPauseMenu : public ProfileTest {
protected:
  void SetUp() override {
    ProfileTest::SetUp();
    if (skipped)
      return;
    static const bool screens[InGameMenu::EntryCount] = {true, true, true, false, false, true};
    box = std::make_unique<TorvalenQuitConfirmationMessage>();
    pause = std::make_unique<InGameMenu>(*box, screens);
    VantelPlayerManager::GlobalManager().setGameMode(GameMode::Storymode);
    VantelPlayerManager::GlobalManager().setCurrentLevelID(3);
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    ASSERT_NO_FATAL_FAILURE(connectLoopback(here, there));
    VRakNetManager& manager = VRakNetManager::GlobalManager();
    manager.m_pRakPeer = here.peer;
    manager.m_iServerGUID = there.guid();
    network->getServerListener().clientGUID = there.guid();
  }
  void TearDown() override {
    VRakNetManager& manager = VRakNetManager::GlobalManager();
    manager.SetNetType(VNT_None);
    manager.m_pRakPeer = nullptr;
    manager.m_iServerGUID = 0;
    VantelNetworkManager::sGlobalManager = nullptr;
    network.reset();
    pause.reset();
    box.reset();
    ProfileTest::TearDown();
  }

  void enter(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    steps(20);
  }
  bool isSet(S::Enum s) { return VantelStateMachine::GlobalManager().isStateSet(s); }
  // Hands a message of the other machine to this machine's listener and
  // lets the screens follow.
  void receive(bool host, int command) {
    std::vector<unsigned char> payload{0, 0, 0, static_cast<unsigned char>(command)};
    if (host)
      network->getServerListener().OnPacket(ClientCommandMessage, 0, payload.data(), 4, there.guid());
    else
      network->getClientListener().OnPacket(ServerCommandMessage, 0, payload.data(), 4, there.guid());
    steps(20);
  }
  // The commands this machine sent since the last call, in order.
  std::vector<int> sent(bool host) {
    if (host)
      network->getServerListener().sendCommand(kMarker, HIGH_PRIORITY);
    else
      network->getClientListener().sendCommand(kMarker);
    std::vector<int> commands;
    bool marked = false;
    pumpUntil(here, there, [&] {
      for (const auto& p : there.log) {
        if (p.size() < 5 || (p[0] != ServerCommandMessage && p[0] != ClientCommandMessage))
          continue;
        const int command = (p[1] << 24) | (p[2] << 16) | (p[3] << 8) | p[4];
        if (command == kMarker)
          marked = true;
        else
          commands.push_back(command);
      }
      there.log.clear();
      return marked;
    });
    EXPECT_TRUE(marked) << "the marker did not arrive";
    return commands;
  }

  std::unique_ptr<TorvalenQuitConfirmationMessage> box;
  std::unique_ptr<InGameMenu> pause;
  std::unique_ptr<VantelNetworkManager> network;
  LoopbackPeer here, there;
};

struct Case {
  const char* name;
  bool host;
  VantelGlobalStates extra; // besides a running network level
  std::vector<int> received;
  int menu;
  bool menuVisible, otherPaused;
  std::vector<int> sent;
};

TEST_F(NetworkPauseMenu, AnswersToTheOtherMachinesPauseMessages) {
  if (skipped)
    return;
  using SC = ServerCommand;
  using CC = ClientCommand;
  const Case cases[] = {
      {"joiner: the host pauses", false, {}, {SC::Pause}, InGameMenu::PausedByOther, true, true, {}},
      // Its resume comes back as an unpause, which the host ignores.
      {"joiner: the host pauses and resumes",
       false,
       {},
       {SC::Pause, SC::UnPause},
       InGameMenu::Playing,
       false,
       false,
       {CC::UnPause}},
      {"host: the joiner pauses and resumes",
       true,
       {},
       {CC::Pause, CC::UnPause},
       InGameMenu::Playing,
       false,
       false,
       {SC::UnPause}},
      // Both paused at once: the host keeps its own pause and sends
      // nothing more ...
      {"host: crossing pause", true, {S::MenuVisible}, {CC::Pause}, InGameMenu::Paused, true, false, {}},
      // ... the joiner shows the host's pause, gets its own back when the
      // host resumes and announces it again.
      {"joiner: crossing pause, then the host resumes",
       false,
       {S::MenuVisible},
       {SC::Pause, SC::UnPause},
       InGameMenu::Paused,
       true,
       false,
       {CC::Pause}},
      // The echo of this machine's own resume leaves a pause pressed again
      // meanwhile alone.
      {"host: echoed unpause", true, {S::MenuVisible}, {CC::UnPause}, InGameMenu::Paused, true, false, {}},
      {"joiner: echoed unpause", false, {S::MenuVisible}, {SC::UnPause}, InGameMenu::Paused, true, false, {}},
      // The death menu stays; nothing to show a pause over.
      {"host: the joiner pauses during the death menu",
       true,
       {S::PlayerDead},
       {CC::Pause},
       InGameMenu::NoPause,
       false,
       false,
       {}},
      // The host restarts from its pause: the joiner leaves the pause for
      // the loading, once.
      {"joiner: restart over the host's pause",
       false,
       {},
       {SC::Pause, SC::RestartLevel, SC::UnPause},
       InGameMenu::Playing,
       false,
       false,
       {CC::UnPause}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VRakNetManager::GlobalManager().SetNetType(c.host ? VNT_Server : VNT_Client);
    VantelGlobalStates before{S::InGame, S::Multiplayer, S::NetworkMultiplayer, S::Storymode};
    before.add(c.extra);
    enter({S::Mainmenu});
    enter(before);
    sent(c.host);
    for (int command : c.received)
      receive(c.host, command);
    EXPECT_EQ(pause->getLocalState(), c.menu);
    EXPECT_EQ(isSet(S::MenuVisible), c.menuVisible);
    EXPECT_EQ(isSet(S::NetworkSessionOtherPaused), c.otherPaused);
    EXPECT_EQ(sent(c.host), c.sent);
  }
}

} // namespace
