#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <vector>

#include "net/SocketLayerOverride.h"
#include "online/CSteamID.h"

class VantelNetworkManager;

// Carries the transport's datagrams of an online session as peer-to-peer
// packets of the online services (channel 0): datagrams to a fake address of
// the network manager's peer table go to that entry's user, packets from a
// user of the table come in from that entry's fake address. Called on the
// transport's network threads; it only reads the peer table, which the main
// thread writes while no override is installed.
class VantelSocketLayerOverride : public RakNet::SocketLayerOverride {
public:
  explicit VantelSocketLayerOverride(VantelNetworkManager& owner) : m_owner(owner) {}

  int SendTo(RakNet::SocketHandle socket, const char* data, int length, const RakNet::SystemAddress& to) override;
  int RecvFrom(RakNet::SocketHandle socket, char* buffer, RakNet::SystemAddress* from) override;

  // The largest datagram a peer-to-peer packet carries.
  static constexpr int MAX_LENGTH = 1200;

  // The senders of the join requests that came in while the override was
  // installed (the answered joiner trying again, or someone else), each
  // once, in the order they first came; none of them is a datagram of the
  // transport. A flood from one user never hides another's; a friend of the
  // host asks once among any number of strangers (up to MAX_REQUESTERS
  // between two calls, more users than a machine runs at once).
  std::vector<CSteamID> takeJoinRequests();
  static constexpr std::size_t MAX_REQUESTERS = 4096;

  // Whether a transport connection attempt of `user` reached the transport
  // since forgetHeard: the host tells a joiner whose game tried to connect
  // from one that never did (any other datagram does not count).
  bool hasHeardFrom(CSteamID user) const {
    return user.IsValid() && m_heard.load(std::memory_order_acquire) == user.ConvertToUint64();
  }
  void forgetHeard() { m_heard.store(0, std::memory_order_release); }

  // Once the other machine of the session is in, a packet of anyone else
  // that comes in closes its sender's peer-to-peer session, which drops
  // every packet of that sender on every channel in the same call: nothing
  // of theirs is read before the other machine's packets or delays them.
  // Before that (a host waiting for its answered joiner) the members and
  // friends who may still ask keep their sessions, and their packets are
  // dropped one by one. Set by the main thread; a new session's peers
  // clear it.
  void setOtherMachineIn(bool in) { m_otherMachineIn.store(in, std::memory_order_release); }
  bool isOtherMachineIn() const { return m_otherMachineIn.load(std::memory_order_acquire); }

private:
  VantelNetworkManager& m_owner;
  std::mutex m_requestsMutex;
  std::vector<CSteamID> m_requests;
  std::set<CSteamID> m_requesters;       // those of m_requests
  std::atomic<std::uint64_t> m_heard{0}; // the last user whose connection attempt came in
  std::atomic<bool> m_otherMachineIn{false};
};
