// Fuzzes the join handshake's reader and the lobby data reader with what
// other machines may send: the input is split into packets (a length byte,
// a sender byte, the bytes) and, for the lobby, into key texts. Reading must
// not crash; an accepted message is exactly the awaited one, and an accepted
// lobby's values stay in their ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "multiplayer/LobbySession.h"
#include "multiplayer/P2PHandshake.h"

namespace {

struct Packets : P2PHandshake::PacketSource {
  bool next(std::vector<unsigned char>& packet, CSteamID& sender) override {
    if (waiting.empty())
      return false;
    packet = waiting.front().first;
    sender = waiting.front().second;
    waiting.pop_front();
    return true;
  }
  std::deque<std::pair<std::vector<unsigned char>, CSteamID>> waiting;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const CSteamID host = CSteamID::Individual(1);
  Packets packets;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = std::min<std::size_t>(data[at], size - at - 2);
    const CSteamID sender = CSteamID::Individual(data[at + 1] % 3);
    packets.waiting.emplace_back(std::vector<unsigned char>(data + at + 2, data + at + 2 + length), sender);
    at += 2 + length;
  }
  const std::deque<std::pair<std::vector<unsigned char>, CSteamID>> all = packets.waiting;
  const CSteamID from = P2PHandshake::take(packets, host, P2PHandshake::JoinAnswer);
  if (from.IsValid()) {
    const auto& taken = all[all.size() - packets.waiting.size() - 1];
    if (from != host || taken.first != P2PHandshake::encode(P2PHandshake::JoinAnswer))
      std::abort();
  }

  // The same bytes as lobby data: seven texts separated by zero bytes.
  const char* keys[] = {"serverID", "broadcast", "gameMode", "levelID", "difficulty", "sessionName", "serverName"};
  std::vector<std::string> values(7);
  std::size_t key = 0;
  for (std::size_t i = 0; i < size && key < 7; ++i) {
    if (data[i] == 0)
      ++key;
    else
      values[key] += static_cast<char>(data[i]);
  }
  const auto session = readLobbySession(
      [&](const char* name) {
        for (std::size_t k = 0; k < 7; ++k)
          if (std::strcmp(keys[k], name) == 0)
            return values[k];
        return std::string();
      },
      [](int level) { return level >= 0 && level < 30; });
  if (session && (session->difficulty < 0 || session->difficulty > 2 || session->levelId < 0 ||
                  session->levelId >= 30 || !session->host.IsIndividual() ||
                  session->sessionName.size() > MAX_SESSION_NAME || session->serverName.size() > MAX_PLAYER_NAME))
    std::abort();
  (void)lobbyOfCommandLine(values[0].c_str());
  return 0;
}
