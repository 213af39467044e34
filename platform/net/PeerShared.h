#pragma once
// What the caller's thread (RakPeer) and the network thread (PeerEngine) of
// one peer share. Everything below the mutex is guarded by it.

#include "net/AddressOrGUID.h"
#include "net/NetTypes.h"
#include "net/Packet.h"
#include "net/PacketPriority.h"
#include "net/RakNetStatistics.h"
#include "net/WireFormat.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace RakNet {

struct PeerCommand {
  enum class Kind { Connect, Send, Close, Ping };
  Kind kind = Kind::Send;
  AddressOrGUID target;
  bool broadcast = false;
  wire::Bytes frame; // Send: the complete frame, kind byte first
  PacketReliability reliability = RELIABLE_ORDERED;
  unsigned char orderingChannel = 0;
  PacketPriority priority = HIGH_PRIORITY;
  Time queuedAt = 0;
  std::string password;         // Connect
  unsigned attempts = 0;        // Connect
  TimeMS interval = 0;          // Connect
  TimeMS timeout = 0;           // Connect; 0 uses the peer's time-out
  bool notify = false;          // Close: tell the remote
  bool onlyIfAccepting = false; // Ping
};

// A connected system as the caller's queries see it.
struct ConnectionEntry {
  SystemAddress address;
  RakNetGUID guid;
  bool incoming = false;
  unsigned slot = 0;
  int averagePing = -1;
  RakNetStatistics statistics;
};

struct PeerSettings {
  unsigned short maxIncoming = 0;
  std::string password;
  wire::Bytes offlineResponse;
  bool occasionalPing = true;
  TimeMS unreliableTimeout = 0;
  TimeMS timeoutTime = 10000;
  TimeMS pingInterval = 2000;
  std::uint32_t broadcastIp = 0xFFFFFFFFu; // network order
};

class PeerShared {
public:
  PeerShared();
  ~PeerShared();
  PeerShared(const PeerShared&) = delete;
  PeerShared& operator=(const PeerShared&) = delete;

  // Wakes the network thread from its wait.
  void wake();
  // Clears the wake signal; called by the network thread.
  void drainWake();
  int wakeHandle() const { return wakeFd_; }

  std::atomic<bool> stopRequested{false};
  std::atomic<unsigned> shutdownBlockMs{0};

  std::mutex mutex;
  std::deque<PeerCommand> commands;
  std::deque<Packet*> received;
  std::vector<ConnectionEntry> connections;
  std::vector<SystemAddress> pendingConnects;
  PeerSettings settings;
  unsigned settingsVersion = 0;
  // Steps of the network thread done (each takes the commands, sends and
  // receives); `stepped` is told after each.
  std::uint64_t stepsDone = 0;
  std::condition_variable stepped;
  // Connections being closed whose goodbye has not gone out yet: ENet holds
  // it back until the reliable data sent before it is acknowledged.
  std::size_t goodbyesHeldBack = 0;

private:
  int wakeFd_ = -1;
};

} // namespace RakNet
