/*
 * Runs LAN advertising and searching over one RakNet peer. A host puts the game identifier
 * followed by its formatted advertisement into the peer's offline ping response. A search pings
 * the port range, and handlePong turns each matching pong into a found session for the owner.
 * setup must come first, since every call returns without effect while there is no peer.
 */
#include "multiplayer/VantelLANSession.h"

#include <cstring>
#include <string>

#include "framework/VantelStringLocalizationManager.h"
#include "multiplayer/SessionAdvertisement.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/GetTime.h"
#include "players/VantelPlayerManager.h"

void VantelLANSession::setup(VantelNetworkManager* owner_, RakNet::RakPeerInterface* peer_,
                             const char* identifier) {
  owner = owner_;
  peer = peer_;
  gameIdentifier = identifier;
  basePort = BASE_PORT;
  pingStartTime = 0;
  ready = true;
}

void VantelLANSession::setAdvertisement(const char* name, bool passwordSet) {
  if (!peer)
    return;
  // A null name advertises an empty one, and every '|' becomes 'I' before formatting; the cleaned
  // name is also kept as sessionName.
  std::string cleaned = name ? name : "";
  for (char& c : cleaned) {
    if (c == '|')
      c = 'I';
  }
  sessionName = cleaned.c_str();
  int language = 0;
  if (VantelStringLocalizationManager::sGlobalManager)
    language = VantelStringLocalizationManager::sGlobalManager->getCurrentLanguage();
  int difficulty = 0, level = 0, mode = 0;
  if (VantelPlayerManager::sGlobalManager) {
    const VantelPlayerManager& players = *VantelPlayerManager::sGlobalManager;
    difficulty = players.getDifficulty();
    level = players.getCurrentLevelID();
    mode = players.getGameMode();
  }
  // The identifier comes first with no separator: handlePong compares exactly its bytes and takes
  // whatever follows as the advertisement.
  const std::string response =
      std::string(gameIdentifier.AsChar()) +
      formatSessionAdvertisement(cleaned.c_str(), language, difficulty, level, passwordSet, mode, "");
  peer->SetOfflinePingResponse(response.data(), static_cast<unsigned>(response.size()));
}

void VantelLANSession::stopAdvertising() {
  if (peer)
    peer->SetOfflinePingResponse("", 0);
}

void VantelLANSession::searchSessions() {
  m_reported.clear();
  m_searchSeconds = 0.0f;
  // Follow-ups run only while a host is expected; otherwise the search is this single round of
  // pings.
  m_lookAgainIn = m_expectedHost != RakNet::UNASSIGNED_RAKNET_GUID
                      ? VantelDirectoryServerSession::SEARCH_LOOK_AGAIN_SECONDS
                      : -1.0f;
  pingRange();
}

void VantelLANSession::expectHost(const RakNet::RakNetGUID& host) {
  m_expectedHost = host;
}

void VantelLANSession::runWaits(float dt) {
  if (m_lookAgainIn < 0.0f)
    return;
  m_searchSeconds += dt;
  // Pings again every SEARCH_LOOK_AGAIN_SECONDS: with 0.5 and 15 seconds, that is about 30 rounds
  // before the search gives up on the expected host and forgets it.
  if ((m_lookAgainIn -= dt) > 0.0f)
    return;
  if (m_searchSeconds >= VantelDirectoryServerSession::SEARCH_FOLLOW_UP_SECONDS) {
    stopFollowUps();
    m_expectedHost = RakNet::UNASSIGNED_RAKNET_GUID;
    return;
  }
  m_lookAgainIn = VantelDirectoryServerSession::SEARCH_LOOK_AGAIN_SECONDS;
  pingRange();
}

void VantelLANSession::stopFollowUps() {
  m_lookAgainIn = -1.0f;
}

void VantelLANSession::pingRange() {
  if (!peer)
    return;
  for (unsigned short i = 0; i < PORT_COUNT; ++i) {
    // Set before each ping, so the reported ping is measured from the last port's ping (60000 + 31
    // = 60031 with the defaults).
    pingStartTime = RakNet::GetTimeMS();
    peer->Ping(loopback ? "127.0.0.1" : "255.255.255.255", static_cast<unsigned short>(basePort + i), false);
  }
}

void VantelLANSession::handlePong(RakNet::Packet* packet) {
  if (!packet || !peer || packet->length < 1 || packet->data[0] != RakNet::ID_UNCONNECTED_PONG)
    return;
  if (packet->guid == peer->GetMyGUID())
    return;
  constexpr unsigned int kAnswerStart = 5;
  const unsigned int idLength = static_cast<unsigned int>(gameIdentifier.GetLength());
  // The first test keeps the subtraction from wrapping on a pong shorter than 5 bytes.
  if (packet->length < kAnswerStart || packet->length - kAnswerStart < idLength)
    return;
  const unsigned char* answer = packet->data + kAnswerStart;
  if (std::memcmp(answer, gameIdentifier.AsChar(), idLength) != 0)
    return;
  // Zero-filled and one byte longer than the copy, so the advertisement is always terminated; a
  // 100-byte rest is cut to 63.
  char advertisement[MAX_ADVERTISEMENT + 1] = {};
  const unsigned int rest = packet->length - kAnswerStart - idLength;
  std::memcpy(advertisement, answer + idLength, rest < MAX_ADVERTISEMENT ? rest : MAX_ADVERTISEMENT);
  // A host that does not advertise (yet) is no session; one already
  // reported answers a follow-up again.
  if (advertisement[0] == '\0' || !m_reported.insert(packet->guid.g).second)
    return;
  if (packet->guid == m_expectedHost) {
    m_expectedHost = RakNet::UNASSIGNED_RAKNET_GUID;
    stopFollowUps();
  }
  const int ping = static_cast<int>(RakNet::GetTimeMS() - pingStartTime);
  if (owner)
    owner->onSessionFound(packet->guid, advertisement, ping, packet->systemAddress);
}

RakNet::ConnectionAttemptResult VantelLANSession::connect(const RakNet::SystemAddress& address,
                                                          const char* password) {
  if (!peer)
    return RakNet::INVALID_PARAMETER;
  const int length = password ? static_cast<int>(std::strlen(password)) : 0;
  // A null or empty password sends no password data; RakNet tries 12 times, 500 ms apart, before
  // it reports the attempt as failed.
  return peer->Connect(address.ToString(false), address.GetPort(), length > 0 ? password : nullptr, length,
                       nullptr, 0, 12, 500);
}
