// The control messages: each one sent by its sender, carried over loopback
// and handled by the other side's listener; and every malformed message
// dropped with a warning, changing nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NetworkTestSupport.h"
#include "multiplayer/ClientCommand.h"
#include "multiplayer/ControlMessageFields.h"
#include "multiplayer/ServerCommand.h"
#include "net/BitStream.h"
#include "net/RakString.h"
#include "players/PlayerStateRecords.h"

namespace {
using S = VantelStates;

// Adds nothing to SessionFixture, so every test below starts from the fixture's own managers,
// loopback peers and helpers such as sent, deliver, setStates and isSet.
class ControlMessagesTest : public SessionFixture {};

// One row of the round-trip table: who sends, through which manager call, how many messages that
// call must produce, the states put in place before delivery, and the states delivery must then
// set or clear. A state named in neither set is not checked.
struct RoundTrip {
  const char* name;
  VNetType_e sender;
  std::function<void(VantelNetworkManager&)> send;
  // The exact count the send must produce; only "cut-scene before level" expects 2, all other rows
  // 1.
  std::size_t messages;
  // Applied after the send and before delivery, so any state the send itself changes locally is
  // replaced by this known start.
  VantelGlobalStates before;
  VantelGlobalStates expectSet;
  VantelGlobalStates expectClear;
};

// Gives SCOPED_TRACE the row's name, so a failed expectation inside the loop names the row it came
// from.
std::string caseName(const RoundTrip& c) {
  return c.name;
}
} // namespace

// Runs every row of the table in one connected session; rows run in order and share the peers and
// managers, so each row resets what it depends on.
TEST_F(ControlMessagesTest, EachCommandReachesTheOtherSide) {
  // Both loopback peers are connected once, before the first row; every row reuses that
  // connection.
  connectPeers();
  using M = VantelNetworkManager;
  // Example row, "server unpause": it starts with MenuVisible, NetworkSessionOtherPaused and
  // QuitMessage set and expects all three cleared after delivery, while "server pause" starts from
  // InGame and expects MenuVisible and NetworkSessionOtherPaused set.
  const std::vector<RoundTrip> cases = {
      {"server continue",
       VNT_Server,
       [](M& m) { m.sendLevelCompleteScreenContinueMessage(); },
       1,
       {S::NetworkLevelComplete},
       {S::NetworkSessionContinueToShop},
       {S::NetworkLevelComplete}},
      {"server ready",
       VNT_Server,
       [](M& m) { m.sendReadyToStartLevelMessage(true); },
       1,
       {},
       {S::NetworkSessionReadyForNextLevel},
       {}},
      {"server not ready",
       VNT_Server,
       [](M& m) { m.sendReadyToStartLevelMessage(false); },
       1,
       {S::NetworkSessionReadyForNextLevel},
       {},
       {S::NetworkSessionReadyForNextLevel}},
      {"server pause",
       VNT_Server,
       [](M& m) { m.sendPauseMessage(true); },
       1,
       {S::InGame},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       {}},
      {"server unpause",
       VNT_Server,
       [](M& m) { m.sendPauseMessage(false); },
       1,
       {S::MenuVisible, S::NetworkSessionOtherPaused, S::QuitMessage},
       {},
       {S::MenuVisible, S::NetworkSessionOtherPaused, S::QuitMessage}},
      {"back to shop",
       VNT_Server,
       [](M& m) { m.sendBackToShopMessage(); },
       1,
       {S::InGame, S::PlayerDead, S::BossFight},
       {S::ShopKeeperLevel, S::ChillOutArea, S::Loading},
       {S::InGame, S::PlayerDead, S::BossFight}},
      {"restart",
       VNT_Server,
       [](M& m) { m.sendRestartLevelMessage(); },
       1,
       {S::MenuVisible, S::PlayerDead},
       {S::RestartCurrentLevel, S::Loading},
       {S::MenuVisible, S::PlayerDead}},
      {"cut-scene before level",
       VNT_Server,
       [](M& m) { m.sendStartCutsceneBeforeLevel(); },
       2,
       {S::ShopKeeperLevel, S::NetworkSessionReadyForNextLevel},
       {S::Cutscene, S::Loading, S::CutsceneBeforeLevel},
       {S::ShopKeeperLevel, S::NetworkSessionReadyForNextLevel}},
      {"level complete",
       VNT_Server,
       [](M& m) { m.sendLevelComplete(); },
       1,
       {},
       {S::NetworkLevelComplete},
       {}},
      {"client ready to start",
       VNT_Client,
       [](M& m) { m.setReadyToStartGame(true); },
       1,
       {},
       {S::NetworkSessionClientReadyToStartGame},
       {}},
      {"client not ready to start",
       VNT_Client,
       [](M& m) { m.setReadyToStartGame(false); },
       1,
       {S::NetworkSessionClientReadyToStartGame},
       {},
       {S::NetworkSessionClientReadyToStartGame}},
      {"client ready for level",
       VNT_Client,
       [](M& m) { m.sendReadyToStartLevelMessage(true); },
       1,
       {},
       {S::NetworkSessionReadyForNextLevel},
       {}},
      {"client pause",
       VNT_Client,
       [](M& m) { m.sendPauseMessage(true); },
       1,
       {S::InGame},
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       {}},
      {"client unpause",
       VNT_Client,
       [](M& m) { m.sendPauseMessage(false); },
       1,
       {S::MenuVisible, S::NetworkSessionOtherPaused},
       {},
       {S::MenuVisible, S::NetworkSessionOtherPaused}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(caseName(c));
    // Reset for each row, so no row inherits a game mode from an earlier one.
    players.setGameMode(GameMode::Storymode);
    const auto messages = sent(
        c.sender, [&] { c.send(*network); }, c.messages);
    // A sender that produces one message too many or too few fails here, before anything is
    // delivered.
    ASSERT_EQ(messages.size(), c.messages);
    // The order matters: setting the start states before sent would let the send overwrite them.
    setStates(c.before);
    // Messages are delivered in the order they were sent; the two-message row depends on that
    // order.
    for (const auto& m : messages)
      EXPECT_TRUE(deliver(m));
    // Walks every state from 0 to StateCount - 1 but checks only those a row names. For "restart"
    // that means RestartCurrentLevel and Loading must be set and MenuVisible and PlayerDead
    // cleared; all other states may be anything.
    for (int s = 0; s < S::StateCount; ++s) {
      const auto state = static_cast<S::Enum>(s);
      if (c.expectSet.isSet(state))
        EXPECT_TRUE(isSet(state)) << "state " << s << " not set";
      if (c.expectClear.isSet(state))
        EXPECT_FALSE(isSet(state)) << "state " << s << " not cleared";
    }
  }
}

// sendStartNextLevel produces two messages, and the receiver's states follow from game mode and
// level. Level 4 adds BossFight in both modes, and Freeplay level 1 gives IntroCutscene in place
// of InGame.
TEST_F(ControlMessagesTest, NextLevelStatesFollowModeAndLevel) {
  connectPeers();
  struct Case {
    GameMode::Enum mode;
    int level;
    VantelGlobalStates expected;
  };
  const std::vector<Case> cases = {
      {GameMode::Storymode,
       4,
       {S::Multiplayer, S::InGame, S::Loading, S::BossFight, S::NetworkMultiplayer, S::Storymode}},
      {GameMode::Storymode, 2, {S::Multiplayer, S::InGame, S::Loading, S::NetworkMultiplayer, S::Storymode}},
      {GameMode::Freeplay,
       4,
       {S::Multiplayer, S::InGame, S::Loading, S::BossFight, S::NetworkMultiplayer, S::Freeplay}},
      {GameMode::Freeplay,
       1,
       {S::Multiplayer, S::Loading, S::IntroCutscene, S::NetworkMultiplayer, S::Freeplay}},
      {GameMode::Freeplay, 3, {S::Multiplayer, S::InGame, S::Loading, S::NetworkMultiplayer, S::Freeplay}},
  };
  // Each row sets mode and level on the sending side, then resets the level so only the messages
  // can bring it back.
  for (const Case& c : cases) {
    // The trace shows only the level, so the two level-4 rows (Storymode and Freeplay) tell apart
    // by the mode named in the failing expectation.
    SCOPED_TRACE(c.level);
    players.setGameMode(c.mode);
    players.setCurrentLevelID(c.level);
    const auto messages = sent(
        VNT_Server, [&] { network->sendStartNextLevel(); }, 2);
    ASSERT_EQ(messages.size(), 2u);
    // Without this reset the level set for the send would still be in place and the level check
    // would pass without any message.
    players.setCurrentLevelID(0); // the client learns the level from the first message
    // Neither ShopKeeperLevel nor Map is in any expected set, so the full comparison below also
    // proves delivery cleared both.
    setStates({S::ShopKeeperLevel, S::Map});
    for (const auto& m : messages)
      deliver(m);
    EXPECT_EQ(players.getCurrentLevelID(), c.level);
    // The whole state set is compared with ==, so one extra or one missing state fails the row.
    EXPECT_TRUE(states.getCurrentStates() == c.expected);
  }
}

// Checks which slot each kind of player record lands in on the receiving side.
TEST_F(ControlMessagesTest, PlayerRecordsTravelToTheirSlots) {
  connectPeers();
  PlayerGlobalState host, guest;
  // The two gold values mark the records: 111 is Player1's, 222 is Player2's, so the gold read
  // after a delivery tells which record arrived.
  host.gold = 111;
  guest.gold = 222;
  players.setPlayerGlobalState(PlayerNumber::Player1, host);
  players.setPlayerGlobalState(PlayerNumber::Player2, guest);
  // With PlayerNumber::Both both records go in one message, not two.
  const auto both = sent(
      VNT_Server, [&] { network->sendPlayerGlobalstate(PlayerNumber::Both); }, 1);
  const auto hostOnly = sent(
      VNT_Server, [&] { network->sendPlayerGlobalstate(PlayerNumber::Player2); }, 1);
  const auto fromClient = sent(
      VNT_Client, [&] { network->sendPlayerGlobalstate(PlayerNumber::Player1); }, 1);
  ASSERT_EQ(both.size(), 1u);
  ASSERT_EQ(hostOnly.size(), 1u);
  ASSERT_EQ(fromClient.size(), 1u);

  // Both slots are emptied before the first delivery, so each gold value read afterwards must have
  // come from the message.
  players.setPlayerGlobalState(PlayerNumber::Player1, PlayerGlobalState());
  players.setPlayerGlobalState(PlayerNumber::Player2, PlayerGlobalState());
  deliver(both.front());
  EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player1).gold, 111);
  EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player2).gold, 222);
  // Delivering the pair also sets Player2's previous global state, not only its current one.
  EXPECT_EQ(players.getPlayerPreviousGlobalState(PlayerNumber::Player2).gold, 222);
  // A single record from the host is the host's player, whichever was sent.
  players.setPlayerGlobalState(PlayerNumber::Player1, PlayerGlobalState());
  deliver(hostOnly.front());
  // The record sent for Player2 (gold 222) lands in Player1's slot.
  EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player1).gold, 222);
  // The client's own record lands in player 2's slot on the host.
  players.setPlayerGlobalState(PlayerNumber::Player2, PlayerGlobalState());
  deliver(fromClient.front());
  // The gold expected here is 222, the value in Player2's slot when the client sent, not Player1's
  // 111.
  EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player2).gold, 222);
}

// A client's join and the host's answer: each side ends up with both names, and the host records
// the joining connection as its client.
TEST_F(ControlMessagesTest, JoinExchangesTheNames) {
  connectPeers();
  // 23 characters, longer than the name field; the host keeps only the first 16,
  // "AVeryLongPlayerN".
  network->playerName = "AVeryLongPlayerNameOf20";
  const auto join = sent(
      VNT_Client, [&] { network->getClientListener().sendJoin("AVeryLongPlayerNameOf20"); }, 1);
  ASSERT_EQ(join.size(), 1u);
  // Cleared so that the check below proves the join itself set the client's GUID.
  network->getServerListener().clientGUID = 0;
  // Changed after the join was sent, so "Host" can only reach the client through the host's
  // answer.
  network->playerName = "Host";
  ASSERT_TRUE(deliver(join.front()));
  EXPECT_EQ(network->getClientName(), "AVeryLongPlayerN");
  EXPECT_EQ(network->getServerName(), "Host");
  EXPECT_TRUE(isSet(S::NetworkSessionPlayerJoined));
  EXPECT_EQ(network->getServerListener().clientGUID, there.guid());
  // The answer went to the joined client.
  pumpUntil(here, there, [&] {
    for (const auto& p : there.log)
      if (!p.empty() && p[0] == 201)
        return true;
    return false;
  });
  std::vector<unsigned char> accepted;
  // If several 201 messages came, the last one in the log is the one kept.
  for (const auto& p : there.log)
    if (!p.empty() && p[0] == 201)
      accepted = p;
  // 22 bytes: the id byte, the 4-byte command and a 17-byte name field.
  ASSERT_EQ(accepted.size(), 1u + 4u + 17u);
  // All states are cleared, so NetworkSessionPlayerJoined below can only come from the answer.
  states.resetStates({});
  // The receiving client takes its own name from playerName, while the server name comes from the
  // answer.
  network->playerName = "Guest";
  deliver(accepted);
  EXPECT_EQ(network->getServerName(), "Host");
  EXPECT_EQ(network->getClientName(), "Guest");
  EXPECT_TRUE(isSet(S::NetworkSessionPlayerJoined));
}

// --- Malformed messages ---------------------------------------------------------------

namespace {
// Builds a message as a listener sees it: the id byte, then whatever the body writes. Only the
// bytes in use are copied, so a body ending partway through a byte still yields whole bytes.
std::vector<unsigned char> message(unsigned char id, const std::function<void(RakNet::BitStream&)>& body) {
  RakNet::BitStream s;
  s.Write(id);
  body(s);
  return std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}
// Every command goes out as a 4-byte integer, matching the four bytes that follow the id in the
// senders' messages.
void command(RakNet::BitStream& s, int c) {
  s.Write(static_cast<std::int32_t>(c));
}
// 17 bytes of 'x' with no terminating zero, the full size of a name field, so a reader that needs
// a terminator inside the field must reject it.
void unterminatedName(RakNet::BitStream& s) {
  struct {
    char bytes[17];
  } block;
  std::memset(block.bytes, 'x', sizeof block.bytes);
  s.Write(block);
}
} // namespace

// Each row is a message that is too short, out of range or wrongly encoded. It must be consumed,
// raise a warning and leave every watched value as it was.
TEST_F(ControlMessagesTest, MalformedMessagesAreDroppedWithAWarning) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // 104 characters for the prefab name, written with a valid length prefix, so the rejection
  // depends on the length alone.
  const std::string tooLong(104, 'p');
  // Among the level rows, 5 is rejected as off the chain and 99 as beyond the table. The other
  // rows end early or carry a value the listener must refuse.
  const std::vector<Case> cases = {
      {"empty server message", {201}},
      {"short server command", {201, 0, 0}},
      {"empty client message", {202}},
      {"short client command", {202, 0, 0, 0}},
      {"level off the chain", message(201,
                                      [](auto& s) {
                                        command(s, ServerCommand::LevelNumber);
                                        s.Write(std::int32_t(5));
                                      })},
      {"level beyond the table", message(201,
                                         [](auto& s) {
                                           command(s, ServerCommand::LevelNumber);
                                           s.Write(std::int32_t(99));
                                         })},
      {"negative level", message(201,
                                 [](auto& s) {
                                   command(s, ServerCommand::LevelNumber);
                                   s.Write(std::int32_t(-3));
                                 })},
      {"level without id", message(201, [](auto& s) { command(s, ServerCommand::LevelNumber); })},
      {"difficulty 3", message(201,
                               [](auto& s) {
                                 command(s, ServerCommand::Difficulty);
                                 s.Write(std::int32_t(3));
                               })},
      {"difficulty -1", message(201,
                                [](auto& s) {
                                  command(s, ServerCommand::Difficulty);
                                  s.Write(std::int32_t(-1));
                                })},
      {"player 2 de-init", message(201,
                                   [](auto& s) {
                                     command(s, ServerCommand::PlayerDeInit);
                                     s.Write(std::int32_t(2));
                                   })},
      {"player -1 de-init", message(201,
                                    [](auto& s) {
                                      command(s, ServerCommand::PlayerDeInit);
                                      s.Write(std::int32_t(-1));
                                    })},
      {"unterminated host name", message(201,
                                         [](auto& s) {
                                           command(s, ServerCommand::JoinAccepted);
                                           unterminatedName(s);
                                         })},
      {"short host name", message(201,
                                  [](auto& s) {
                                    command(s, ServerCommand::JoinAccepted);
                                    // Only 4 bytes follow where the 17-byte name field is
                                    // expected.
                                    s.Write(std::int32_t(0));
                                  })},
      {"unterminated client name", message(202,
                                           [](auto& s) {
                                             command(s, ClientCommand::Join);
                                             unterminatedName(s);
                                           })},
      {"prefab name too long", message(201,
                                       [&](auto& s) {
                                         command(s, ServerCommand::SpawnNetworkPrefab);
                                         RakNet::RakString::Serialize(tooLong.c_str(), &s);
                                         s.Write(hkvVec3());
                                         s.Write(hkvVec3());
                                         s.Write(std::int32_t(0));
                                         s.Write(std::uint64_t(7));
                                       })},
      {"prefab name with a zero", message(201,
                                          [](auto& s) {
                                            command(s, ServerCommand::SpawnNetworkPrefab);
                                            // The prefix announces 12 bytes and 12 are written,
                                            // but a zero sits inside them.
                                            s.Write(std::uint16_t(12));
                                            s.Write("prefabs/a\0.x", 12);
                                            s.Write(hkvVec3());
                                            s.Write(hkvVec3());
                                            s.Write(std::int32_t(0));
                                            s.Write(std::uint64_t(7));
                                          })},
      {"prefab name past the end", message(201,
                                           [](auto& s) {
                                             command(s, ServerCommand::SpawnNetworkPrefab);
                                             // The prefix announces 60 bytes but only 9 follow,
                                             // and nothing else does.
                                             s.Write(std::uint16_t(60));
                                             s.Write("prefabs/a", 9);
                                           })},
      {"prefab without network id", message(201,
                                            [](auto& s) {
                                              command(s, ServerCommand::SpawnNetworkPrefab);
                                              RakNet::RakString::Serialize("prefabs/a.vprefab", &s);
                                              s.Write(hkvVec3());
                                            })},
      {"short buggy spawn", message(201,
                                    [](auto& s) {
                                      command(s, ServerCommand::SpawnPlayer1Buggy);
                                      s.Write(std::uint64_t(1));
                                    })},
      {"truncated global state", message(201,
                                         [](auto& s) {
                                           command(s, ServerCommand::PlayerGlobalState);
                                           s.Write(std::int32_t(1));
                                         })},
      {"one of two global states", message(201,
                                           [](auto& s) {
                                             command(s, ServerCommand::AllPlayerGlobalStates);
                                             // AllPlayerGlobalStates with just one record where
                                             // two are expected; the first must not be applied on
                                             // its own.
                                             writePlayerGlobalState(s, PlayerGlobalState());
                                           })},
      {"one of two level states", message(201,
                                          [](auto& s) {
                                            command(s, ServerCommand::PlayerLevelStates);
                                            writePlayerLevelState(s, PlayerLevelState());
                                          })},
      {"truncated client record", message(202,
                                          [](auto& s) {
                                            command(s, ClientCommand::PlayerGlobalState);
                                            s.Write(std::int32_t(9));
                                          })},
  };
  // The host's joined client is set, so a client message is not refused for coming from another
  // connection and any warning comes from its bytes.
  network->getServerListener().clientGUID = there.guid();
  players.setCurrentLevelID(2);
  players.setDifficulty(Difficulty::Normal);
  // Known values for gold, score, level, difficulty, states and names; any change by a dropped
  // message shows below.
  PlayerGlobalState marked;
  marked.gold = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything is reset before each row, so one row's effect cannot hide another's.
    players.setPlayerGlobalState(PlayerNumber::Player1, marked);
    players.setPlayerGlobalState(PlayerNumber::Player2, marked);
    PlayerLevelState level;
    level.score = 5.0f;
    players.setPlayerLevelState(PlayerNumber::Player1, level);
    setStates({S::InGame});
    network->serverName = "before";
    network->clientName = "before";
    capture.warnings.clear();
    // Consumed even though it is dropped: the id belongs to the control messages.
    EXPECT_TRUE(deliver(c.bytes));
    // Cleared just before delivery, so this warning belongs to this row.
    EXPECT_FALSE(capture.warnings.empty());
    EXPECT_EQ(players.getCurrentLevelID(), 2);
    EXPECT_EQ(players.getDifficulty(), Difficulty::Normal);
    EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player1).gold, 77);
    EXPECT_EQ(players.getPlayerGlobalState(PlayerNumber::Player2).gold, 77);
    EXPECT_EQ(players.getPlayerLevelState(PlayerNumber::Player1).score, 5.0f);
    EXPECT_TRUE(states.getCurrentStates() == VantelGlobalStates({S::InGame}));
    EXPECT_EQ(network->serverName, "before");
    EXPECT_EQ(network->clientName, "before");
  }
}

// Unknown command numbers are consumed without effect; ids that are not the listener's own are
// passed on.
TEST_F(ControlMessagesTest, UnknownCommandsAreIgnoredAndOtherIdsPassOn) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool consumed;
  };
  // Negative and out-of-range numbers for both listeners; every row must be consumed.
  const std::vector<Case> cases = {
      {"server command 27", message(201, [](auto& s) { command(s, 27); }), true},
      {"server command -1", message(201, [](auto& s) { command(s, -1); }), true},
      {"client command 0", message(202, [](auto& s) { command(s, 0); }), true},
      {"client command 12", message(202, [](auto& s) { command(s, 12); }), true},
      {"client command 16", message(202, [](auto& s) { command(s, 16); }), true},
      {"client command -7", message(202, [](auto& s) { command(s, -7); }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStates({S::InGame});
    EXPECT_EQ(deliver(c.bytes), c.consumed);
    // States stay exactly InGame, so an unknown command changes nothing.
    EXPECT_TRUE(states.getCurrentStates() == VantelGlobalStates({S::InGame}));
  }
  // Other messages are the replication plug-in's.
  unsigned char payload[4] = {};
  // The server listener does not take 140, so the call returns false and the message goes on to
  // the replication plug-in.
  EXPECT_FALSE(network->getServerListener().OnPacket(140, 0, payload, 4, 1));
  // The client listener gives back 202, the id of messages for the server, so each listener takes
  // only its own id.
  EXPECT_FALSE(network->getClientListener().OnPacket(202, 0, payload, 4, 1));
}

// A joiner is not trusted: a command acts only in the state it belongs to
// (a skipped cut-scene during play would send the host into a load that
// never comes), and only the joined client's commands count.
TEST_F(ControlMessagesTest, TheHostTakesAClientCommandOnlyInItsStateAndFromItsClient) {
  // `there` is the joined client; a row with sender 0 speaks as it.
  network->getServerListener().clientGUID = there.guid();
  struct Case {
    const char* name;
    int command;
    std::uint64_t sender; // 0: the joined client
    VantelGlobalStates before;
    VantelGlobalStates after;
  };
  // The xor with a non-zero value always gives a GUID different from the client's.
  const std::uint64_t stranger = there.guid() ^ 0x77;
  // The states of a cut-scene before a level, the only start in which a skip is taken.
  const VantelGlobalStates cutscene = {S::Cutscene, S::CutsceneBeforeLevel, S::NetworkMultiplayer};
  // Each command is tried once outside its state and once inside it, e.g. a skip in the cut-scene
  // moves the host to InGame and Loading.
  const std::vector<Case> cases = {
      {"skip during play", ClientCommand::SkipCutscene, 0, {S::InGame, S::NetworkMultiplayer},
       {S::InGame, S::NetworkMultiplayer}},
      {"skip in a cut-scene", ClientCommand::SkipCutscene, 0, cutscene,
       {S::InGame, S::Loading, S::NetworkMultiplayer}},
      {"boss dead outside a boss fight", ClientCommand::EndbossDead, 0, {S::InGame, S::NetworkMultiplayer},
       {S::InGame, S::NetworkMultiplayer}},
      {"boss dead in the boss fight", ClientCommand::EndbossDead, 0,
       {S::InGame, S::BossFight, S::NetworkMultiplayer},
       {S::InGame, S::BossFight, S::NetworkMultiplayer, S::EndbossDead}},
      {"join during play", ClientCommand::Join, 0, {S::InGame, S::NetworkMultiplayer},
       {S::InGame, S::NetworkMultiplayer}},
      {"join in the lobby", ClientCommand::Join, 0, {S::NetworkLobbyRunningAsServer},
       {S::NetworkLobbyRunningAsServer, S::NetworkSessionPlayerJoined}},
      {"ready from another connection", ClientCommand::ReadyToStartGame, stranger,
       {S::NetworkLobbyRunningAsServer}, {S::NetworkLobbyRunningAsServer}},
      {"ready from the client", ClientCommand::ReadyToStartGame, 0, {S::NetworkLobbyRunningAsServer},
       {S::NetworkLobbyRunningAsServer, S::NetworkSessionClientReadyToStartGame}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setStates(c.before);
    network->clientName = "before";
    // A join message also carries the name field, so only Join rows write one.
    const auto bytes = message(202, [&](auto& s) {
      command(s, c.command);
      if (c.command == ClientCommand::Join) {
        char name[NAME_FIELD_SIZE];
        fillNameField("Guest", name);
        writeNameField(s, name);
      }
    });
    // Set for each row, so the host's side of the code handles the message.
    VRakNetManager::GlobalManager().SetNetType(VNT_Server);
    // The listener is handed the bytes after the id byte. It returns true even when it ignores the
    // command, so only the states show whether the command was acted on.
    EXPECT_TRUE(network->getServerListener().OnPacket(202, 0, const_cast<unsigned char*>(bytes.data()) + 1,
                                                      static_cast<std::uint32_t>(bytes.size() - 1),
                                                      c.sender ? c.sender : there.guid()));
    // Exact equality: a command taken in the wrong state or from another connection would leave a
    // state behind.
    EXPECT_TRUE(states.getCurrentStates() == c.after);
  }
}

// The session is the connection between client and server: another
// connection's departure ends nothing, and its commands command nothing.
TEST_F(ControlMessagesTest, OnlyTheSessionsConnectionEndsOrCommandsIt) {
  connectPeers();
  // Another connection, always different from `there`, whose messages must not touch the session.
  const std::uint64_t stranger = there.guid() ^ 0x77;
  // Notifications carry no payload; length 0 is passed, so the byte is never read.
  unsigned char none[1] = {};
  // The host: a stranger leaves.
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  setStates({S::InGame, S::NetworkMultiplayer});
  // false: the stranger's loss is passed on, not taken as the session ending.
  EXPECT_FALSE(network->getServerListener().OnPacket(RakNet::ID_CONNECTION_LOST, 0, none, 0, stranger));
  EXPECT_FALSE(isSet(S::ConnectionLost));
  // The host still has its client after the stranger left.
  EXPECT_EQ(network->getServerListener().clientGUID, there.guid());
  // The host's lobby before anyone joined: a refused attempt that ends is no
  // client leaving (the lobby is not made anew).
  network->getServerListener().clientGUID = 0;
  // The host's lobby states before anyone has joined.
  setStates({S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsServer});
  EXPECT_FALSE(
      network->getServerListener().OnPacket(RakNet::ID_DISCONNECTION_NOTIFICATION, 0, none, 0, stranger));
  // The client is restored for the client-side checks that follow.
  network->getServerListener().clientGUID = there.guid();
  // The client: a stranger leaves, and orders this machine about.
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  EXPECT_FALSE(network->getClientListener().OnPacket(RakNet::ID_DISCONNECTION_NOTIFICATION, 0, none, 0, stranger));
  EXPECT_FALSE(isSet(S::ConnectionLost));
  const auto shutdown = message(201, [](auto& s) { command(s, ServerCommand::ServerShutdown); });
  // Cleared so that saw looks only at the warnings of this delivery.
  capture.warnings.clear();
  // Consumed but refused: the shutdown did not come from this client's server.
  EXPECT_TRUE(network->getClientListener().OnPacket(201, 0, const_cast<unsigned char*>(shutdown.data()) + 1,
                                                    static_cast<std::uint32_t>(shutdown.size() - 1), stranger));
  EXPECT_FALSE(isSet(S::ConnectionLost));
  EXPECT_TRUE(capture.saw("not this client's server"));
  // The client stays a client; the refused shutdown did not end its session.
  EXPECT_EQ(VRakNetManager::GlobalManager().GetNetType(), VNT_Client);
  // The server's own word still counts.
  EXPECT_TRUE(network->getClientListener().OnPacket(201, 0, const_cast<unsigned char*>(shutdown.data()) + 1,
                                                    static_cast<std::uint32_t>(shutdown.size() - 1),
                                                    there.guid()));
  // The same message from the server ends the session.
  EXPECT_TRUE(isSet(S::ConnectionLost));
}
