#pragma once
#include <cstdint>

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
  // Unconnected pings to every port of the range on the broadcast address.
  void searchSessions();
  // A packet taken from the peer while searching: an unconnected pong of
  // another peer that answers with the game identifier becomes a found
  // session (VantelNetworkManager::onSessionFound).
  void handlePong(RakNet::Packet* packet);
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
};
