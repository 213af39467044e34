// Lobby data written by a host and read back by other machines, the lobby
// id of an invitation on the command line, and the join handshake's reader.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "multiplayer/LobbySession.h"
#include "multiplayer/P2PHandshake.h"

namespace {

const CSteamID kHost = CSteamID::Individual(7);

using Data = std::map<std::string, std::string>;

// The returned reader keeps a reference to `data`, so the map must outlive every call. A missing
// key reads as an empty string, so absent keys and empty values look the same to
// `readLobbySession`.
LobbyDataReader readerOf(const Data& data) {
  return [&data](const char* key) {
    const auto it = data.find(key);
    return it == data.end() ? std::string() : it->second;
  };
}

// Levels 1 to 4 are on the chain.
bool onChain(int level) {
  return level >= 1 && level <= 4;
}

// Builds the settings a host would publish and turns `lobbyDataOf`'s key/value pairs into a map.
// Each refusal case then starts from this valid lobby and changes only one entry.
Data hostData() {
  LobbySettings s;
  s.host = kHost;
  s.sessionName = "Fast|Lane";
  s.serverName = "Hostess";
  s.language = 1;
  s.difficulty = 2;
  s.levelId = 3;
  s.passwordSet = true;
  s.gameMode = 1;
  Data data;
  for (const auto& [key, value] : lobbyDataOf(s))
    data[key] = value;
  return data;
}

TEST(LobbyData, AHostsLobbyReadsBackAsItsSessionWithoutThePassword) {
  const Data data = hostData();
  // The host's 64-bit id is stored as its decimal text.
  EXPECT_EQ(data.at("serverID"), std::to_string(kHost.ConvertToUint64()));
  // Fields in the broadcast are separated by '|', so the '|' in the session name comes back as
  // 'I', both here and in `sessionName`.
  EXPECT_EQ(data.at("broadcast"), "FastILane|120311|");
  EXPECT_EQ(data.at("gameMode"), "story");
  EXPECT_EQ(data.at("sessionName"), "FastILane");

  std::string why;
  // On refusal, `readLobbySession` writes its reason into `why`. The assert prints that reason, so
  // a failure shows which check refused the lobby.
  const auto session = readLobbySession(readerOf(data), onChain, &why);
  ASSERT_TRUE(session) << why;
  EXPECT_EQ(session->host, kHost);
  EXPECT_EQ(session->advertisement.name, "FastILane");
  EXPECT_TRUE(session->advertisement.passwordSet);
  // Lobby data carries only whether a password is set, never the password itself.
  EXPECT_TRUE(session->advertisement.password.empty());
  EXPECT_EQ(session->gameMode, 1);
  EXPECT_EQ(session->levelId, 3);
  EXPECT_EQ(session->difficulty, 2);
  EXPECT_EQ(session->serverName, "Hostess");
}

TEST(LobbyData, LobbiesThatAreNoSessionOfThisGameAreRefused) {
  struct Case {
    const char* key;
    std::string value;
    const char* reason;
  };
  const std::string user = std::to_string(kHost.ConvertToUint64());
  // Both ids use account number 7, and the lobby id is still refused as "no user". The reader
  // checks the id's type, not just its number.
  const std::string lobby = std::to_string(CSteamID::Lobby(7).ConvertToUint64());
  for (const Case& c : {
           Case{"serverID", "", "no user"},
           Case{"serverID", "0", "no user"},
           Case{"serverID", lobby, "no user"},
           Case{"serverID", "-" + user, "no user"},
           Case{"serverID", user + " ", "no user"},
           Case{"serverID", "99999999999999999999999", "no user"},
           Case{"broadcast", "", "no session"},
           Case{"gameMode", "freeplay", "game modes"},
           Case{"levelID", "", "level"},
           Case{"levelID", "5", "level"},
           Case{"levelID", "-1", "level"},
           Case{"levelID", "3x", "level"},
           Case{"levelID", "99999999999", "level"},
           Case{"difficulty", "3", "difficulty"},
           Case{"difficulty", "-1", "difficulty"},
           Case{"difficulty", "", "difficulty"},
       }) {
    // Each case gets a fresh valid lobby with one key spoiled, so the expected reason can only
    // come from that key.
    Data data = hostData();
    data[c.key] = c.value;
    std::string why;
    // The key and value are streamed into the message so a failing case can be told apart within
    // the loop.
    EXPECT_FALSE(readLobbySession(readerOf(data), onChain, &why)) << c.key << "=" << c.value;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.key << "=" << c.value << ": " << why;
  }
}

TEST(LobbyData, LongTextsAreCutBetweenCharacters) {
  Data data = hostData();
  // 'ä' is two bytes: 27 of them and one more byte are 55 bytes.
  std::string name = "x";
  // The name is "x" plus 40 two-byte characters, 81 bytes in all.
  for (int i = 0; i < 40; ++i)
    name += "\xC3\xA4";
  data["sessionName"] = name;
  // "Ann" plus seven two-byte characters is 17 bytes. It comes back as 15 bytes: the seventh
  // character is dropped whole rather than split.
  data["serverName"] = "Ann\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4";
  // The longest name a host can give still leaves room for the settings.
  data["broadcast"] = std::string(55, 'n') + "|120311|";
  const auto session = readLobbySession(readerOf(data), onChain);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->sessionName.size(), 55u);
  EXPECT_EQ(session->serverName, "Ann\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4");
  EXPECT_EQ(session->advertisement.name, std::string(55, 'n'));
  // A longer advertisement is cut like a LAN answer and loses its settings.
  data["broadcast"] = std::string(60, 'n') + "|120311|";
  EXPECT_FALSE(readLobbySession(readerOf(data), onChain));
}

TEST(LobbyData, NumbersAreWholeDecimalTexts) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  // `UINT64_MAX` is accepted and one more is refused. A sign, a leading space or an exponent also
  // make the text invalid.
  for (const Case& c : {Case{"0", 0u}, Case{"72057594037927943", 72057594037927943u},
                        Case{"18446744073709551615", UINT64_MAX}, Case{"18446744073709551616", std::nullopt},
                        Case{"", std::nullopt}, Case{" 1", std::nullopt}, Case{"+1", std::nullopt},
                        Case{"1e3", std::nullopt}})
    EXPECT_EQ(parseUInt64(c.text), c.value) << c.text;
}

TEST(LobbyData, TheInvitationOnTheCommandLineIsTheOneTokenAfterTheOption) {
  const CSteamID lobby = CSteamID::Lobby(42);
  const std::string id = std::to_string(lobby.ConvertToUint64());
  struct Case {
    std::string commandLine;
    CSteamID expected;
  };
  for (const Case& c : {
           // The id must be the whole token after the exact option "+connect_lobby". Trailing
           // junk, a missing id, the next option or an individual user's id all give the nil
           // `CSteamID`.
           Case{"+connect_lobby " + id, lobby},
           Case{"-dev +connect_lobby   " + id + " -windowed", lobby},
           Case{"+connect_lobby " + id + "junk", CSteamID()},
           Case{"+connect_lobby", CSteamID()},
           Case{"+connect_lobby -dev", CSteamID()},
           Case{"+connect_lobby " + std::to_string(kHost.ConvertToUint64()), CSteamID()},
           Case{"+connect_lobbyX " + id, CSteamID()},
           Case{"connect_lobby " + id, CSteamID()},
       })
    EXPECT_EQ(lobbyOfCommandLine(c.commandLine.c_str()), c.expected) << c.commandLine;
  // A null command line is allowed and yields the nil id.
  EXPECT_EQ(lobbyOfCommandLine(nullptr), CSteamID());
}

TEST(LobbyData, OutsideTextIsEchoedAsAShortPrefix) {
  EXPECT_EQ(echoOf("+connect_lobby 77"), "+connect_lobby 77");
  // The echo keeps 40 bytes ("+connect_lobby " is 15, plus 25 nines), then "..." and the total
  // size: 15 + 100000 = 100015. The next case keeps only 39 bytes, because byte 40 would fall
  // inside the two-byte character, and 39 + 2 + 2 = 43.
  EXPECT_EQ(echoOf("+connect_lobby " + std::string(100000, '9')),
            "+connect_lobby 9999999999999999999999999... (100015 bytes)");
  // Not inside a character: 39 bytes, then a two-byte one.
  EXPECT_EQ(echoOf(std::string(39, 'a') + "\xc3\xa9" + "zz"), std::string(39, 'a') + "... (43 bytes)");
}

// Packets waiting on the channel, in order.
struct Waiting : P2PHandshake::PacketSource {
  struct Packet {
    std::vector<unsigned char> bytes;
    CSteamID sender;
  };
  // Packets are handed out first in, first out, and each is removed. The test can then count how
  // many `take` used up by checking `packets.size()`.
  bool next(std::vector<unsigned char>& packet, CSteamID& sender) override {
    if (packets.empty())
      return false;
    packet = packets.front().bytes;
    sender = packets.front().sender;
    packets.pop_front();
    return true;
  }
  std::deque<Packet> packets;
};

TEST(JoinHandshake, OnlyTheAwaitedMessageFromTheAwaitedUserCounts) {
  using namespace P2PHandshake;
  const CSteamID stranger = CSteamID::Individual(9);
  const std::vector<unsigned char> answer = encode(JoinAnswer);
  std::vector<unsigned char> longAnswer = answer;
  // Padded with zeros to 600 bytes, this packet begins with the answer but is still skipped.
  longAnswer.resize(600, 0);
  Waiting waiting;
  waiting.packets = {{longAnswer, kHost},                              // a datagram of the transport
                     {{answer.begin(), answer.begin() + 3}, kHost},    // too short
                     {answer, stranger},                               // not from the host
                     {encode(JoinRequest), kHost},                     // not the answer
                     {answer, kHost},
                     {encode(JoinRequest), stranger}};
  // `take` discards every packet that does not match and returns the sender of the first match.
  // The four packets before the answer are consumed, and the stranger's request after it remains.
  EXPECT_EQ(take(waiting, kHost, JoinAnswer), kHost);
  ASSERT_EQ(waiting.packets.size(), 1u); // the one after the answer stays
  // A host takes a request from anyone.
  EXPECT_EQ(take(waiting, CSteamID(), JoinRequest), stranger);
  EXPECT_EQ(take(waiting, CSteamID(), JoinRequest), CSteamID());
}

} // namespace
