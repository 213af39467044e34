#pragma once
// A started peer on loopback with an OS-chosen port, and helpers that pump
// Receive until something has arrived (with a generous limit).

#include "net/GetTime.h"
#include "net/RakPeerInterface.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <thread>
#include <vector>

namespace nettest {

using namespace RakNet;

struct Received {
  std::vector<unsigned char> data;
  SystemAddress address;
  RakNetGUID guid;
  unsigned char id() const { return data.empty() ? 0 : data[0]; }
};

struct PeerOptions {
  unsigned maxConnections = 8;
  unsigned short maxIncoming = 8;
  TimeMS timeout = 5000;
  TimeMS pingInterval = 50;
  std::function<Time()> clock;
  bool start = true;
};

inline PeerOptions withTimeout(TimeMS timeout) {
  PeerOptions options;
  options.timeout = timeout;
  return options;
}

inline PeerOptions notStarted() {
  PeerOptions options;
  options.start = false;
  return options;
}

class TestPeer {
public:
  explicit TestPeer(PeerOptions options = {}) : peer_(RakPeerInterface::GetInstance()) {
    if (options.clock) {
      peer_->setClock(options.clock);
    }
    peer_->setTimeoutTime(options.timeout);
    peer_->setPingInterval(options.pingInterval);
    peer_->SetMaximumIncomingConnections(options.maxIncoming);
    if (options.start) {
      SocketDescriptor socket(0, "127.0.0.1");
      startResult = peer_->Startup(options.maxConnections, &socket, 1);
    }
  }
  ~TestPeer() { RakPeerInterface::DestroyInstance(peer_); }
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  RakPeerInterface* operator->() const { return peer_; }
  RakPeerInterface* get() const { return peer_; }
  unsigned short port() const { return peer_->GetMyBoundAddress().GetPort(); }
  SystemAddress address() const { return SystemAddress("127.0.0.1", port()); }

  // Moves every waiting packet into the log.
  void pump() {
    while (Packet* packet = peer_->Receive()) {
      log.push_back(Received{std::vector<unsigned char>(packet->data, packet->data + packet->length),
                             packet->systemAddress, packet->guid});
      peer_->DeallocatePacket(packet);
    }
  }
  std::optional<Received> first(unsigned char id) const {
    for (const Received& r : log) {
      if (r.id() == id) {
        return r;
      }
    }
    return std::nullopt;
  }
  bool got(unsigned char id) const { return first(id).has_value(); }
  std::size_t count(unsigned char id) const {
    std::size_t n = 0;
    for (const Received& r : log) {
      n += r.id() == id;
    }
    return n;
  }

  std::vector<Received> log;
  StartupResult startResult = RAKNET_STARTED;

private:
  RakPeerInterface* peer_;
};

// Pumps the peers until condition holds; false after `limit` worth of rounds
// of at least a millisecond each. Rounds, not the wall clock, end the wait: a
// loaded machine runs fewer of them in the same time, as it runs fewer steps
// of the peers' network threads, so the verdict does not depend on the load.
inline bool waitUntil(const std::function<bool()>& condition, std::initializer_list<TestPeer*> peers,
                      std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  for (long long round = 0;; ++round) {
    for (TestPeer* peer : peers) {
      peer->pump();
    }
    if (condition()) {
      return true;
    }
    if (round >= limit.count()) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Connects a to b and waits for both notifications.
inline bool connectPeers(TestPeer& a, TestPeer& b, const char* password = nullptr) {
  const int length = password != nullptr ? static_cast<int>(std::char_traits<char>::length(password)) : 0;
  if (a->Connect("127.0.0.1", b.port(), password, length, nullptr, 0, 20, 100) !=
      CONNECTION_ATTEMPT_STARTED) {
    return false;
  }
  // b may hold notifications of earlier connections: wait for the one from a.
  const RakNetGUID aGuid = a->GetMyGUID();
  return waitUntil(
      [&] {
        const bool accepted = std::any_of(a.log.begin(), a.log.end(), [&](const Received& r) {
          return r.id() == ID_CONNECTION_REQUEST_ACCEPTED && r.guid == b->GetMyGUID();
        });
        const bool incoming = std::any_of(b.log.begin(), b.log.end(), [&](const Received& r) {
          return r.id() == ID_NEW_INCOMING_CONNECTION && r.guid == aGuid;
        });
        return accepted && incoming;
      },
      {&a, &b});
}

} // namespace nettest
