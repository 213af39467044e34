#pragma once
#include <cstdint>
#include <set>

#include "engine/core/VString.h"
#include "net/RakPeerInterface.h"

class VantelNetworkManager;

// The LAN side of the network manager: advertises a hosted session in the
// peer's offline ping response, finds sessions by broadcast pings to the
// ports the hosts may use, and starts connection attempts.
class VantelLANSession {
public:
  // The host and the searching machines agree on this range: a host takes
  // the first free port of it, a search pings all of it.
  static constexpr unsigned short BASE_PORT = 60000;
  static constexpr unsigned short PORT_COUNT = 32;
  // Bytes of an answer used after the game identifier.
  static constexpr unsigned int MAX_ADVERTISEMENT = 63;

  void setup(VantelNetworkManager* owner, RakNet::RakPeerInterface* peer, const char* gameIdentifier);

  // Advertises the session (name, the current game settings and whether it
  // needs a password) in the offline ping response.
  void setAdvertisement(const char* sessionName, bool passwordSet);
  // An empty offline ping response: the host no longer shows up.
  void stopAdvertising();
  // A new search: unconnected pings to every port of the range on the
  // broadcast address. While the host this machine left in its lobby
  // (expectHost) has not advertised its session again, the search looks
  // again, as the online one does, reporting only hosts it has not
  // reported yet.
  void searchSessions();
  // A packet taken from the peer while searching: an unconnected pong of
  // another peer that answers with the game identifier becomes a found
  // session (VantelNetworkManager::onSessionFound), once per search.
  void handlePong(RakNet::Packet* packet);
  // The host whose lobby this machine left before the game started: it
  // advertises its session again, which the next search waits for.
  void expectHost(const RakNet::RakNetGUID& host);
  // Once per frame while searching, with the frame's real time: the
  // follow-ups of a search.
  void runWaits(float dt);
  void stopFollowUps();
  // Whether the search under way will look again.
  bool isLookingAgain() const { return m_lookAgainIn >= 0.0f; }
  // A connection attempt with the password the host checks.
  RakNet::ConnectionAttemptResult connect(const RakNet::SystemAddress& address, const char* password);

  VantelNetworkManager* owner = nullptr;
  RakNet::RakPeerInterface* peer = nullptr;
  RakNet::TimeMS pingStartTime = 0;
  VString gameIdentifier;
  VString sessionName;
  unsigned short basePort = BASE_PORT;
  // Searches ping the own machine instead of the broadcast address (a
  // developer setting: two games on one machine find each other).
  bool loopback = false;
  bool ready = false;

private:
  void pingRange();

  // The search under way: the hosts it reported, how long it has run and
  // when it looks again (< 0: it does not).
  std::set<std::uint64_t> m_reported;
  float m_searchSeconds = 0.0f;
  float m_lookAgainIn = -1.0f;
  RakNet::RakNetGUID m_expectedHost; // unassigned: none
};
