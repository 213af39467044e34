/*
 * Declares the concrete peer that the caller's thread uses, with a PeerEngine doing the network
 * work on its own std::thread. Both sides reach each other through the PeerShared object owned by
 * shared_. findConnection reads the connections there, and its caller must already hold the mutex.
 * Per the interface's comments, the clock and GUID are set before Startup, and every public call
 * comes from one thread.
 */
#pragma once
// The peer behind RakPeerInterface: the caller's side (queries, the receive
// queue, plug-ins). The network side is PeerEngine.

#include "net/PeerShared.h"
#include "net/RakPeerInterface.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace RakNet {

// Only the forward declaration is visible here, so engine_ can be held by unique_ptr but not
// destroyed in this header.
class PeerEngine;

class RakPeer final : public RakPeerInterface {
public:
  RakPeer();
  // The destructor is declared here and defined elsewhere. This is needed because
  // std::unique_ptr<PeerEngine> can only be destroyed where PeerEngine is a complete type.
  ~RakPeer() override;

  StartupResult Startup(unsigned int maxConnections, SocketDescriptor* socketDescriptors,
                        unsigned int socketDescriptorCount, int threadPriority = -99999) override;
  bool IsActive() const override { return active_; }
  void Shutdown(unsigned int blockDuration, unsigned char orderingChannel = 0,
                PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) override;

  void SetMaximumIncomingConnections(unsigned short numberAllowed) override;
  unsigned short GetMaximumIncomingConnections() const override;
  void SetIncomingPassword(const char* passwordData, int passwordDataLength) override;

  ConnectionAttemptResult Connect(const char* host, unsigned short remotePort, const char* passwordData,
                                  int passwordDataLength, PublicKey* publicKey = nullptr,
                                  unsigned connectionSocketIndex = 0,
                                  unsigned sendConnectionAttemptCount = 12,
                                  unsigned timeBetweenSendConnectionAttemptsMS = 500,
                                  TimeMS timeoutTime = 0) override;
  void CloseConnection(const AddressOrGUID target, bool sendDisconnectionNotification,
                       unsigned char orderingChannel = 0,
                       PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) override;

  std::uint32_t Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                     char orderingChannel, const AddressOrGUID systemIdentifier, bool broadcast) override;
  std::uint32_t Send(const char* data, const int length, PacketPriority priority,
                     PacketReliability reliability, char orderingChannel,
                     const AddressOrGUID systemIdentifier, bool broadcast) override;

  Packet* Receive() override;
  void DeallocatePacket(Packet* packet) override;
  void PushBackPacket(Packet* packet, bool pushAtHead) override;

  bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections,
            unsigned connectionSocketIndex = 0) override;
  void SetOfflinePingResponse(const char* data, const unsigned int length) override;
  void SetOccasionalPing(bool doPing) override;
  void SetUnreliableTimeout(TimeMS timeoutMS) override;

  RakNetGUID GetMyGUID() const override { return guid_; }
  SystemAddress GetMyBoundAddress() const override { return bound_; }
  int GetAveragePing(const AddressOrGUID systemIdentifier) override;
  RakNetStatistics* GetStatistics(const SystemAddress systemAddress,
                                  RakNetStatistics* rns = nullptr) override;
  SystemAddress GetSystemAddressFromIndex(unsigned int index) override;
  unsigned short NumberOfConnections() const override;
  void GetSystemList(std::vector<SystemAddress>& addresses, std::vector<RakNetGUID>& guids) const override;

  void AttachPlugin(PeerPlugin* plugin) override;
  void DetachPlugin(PeerPlugin* plugin) override;

  void setClock(std::function<Time()> clock) override;
  // Calls clock_ on each use. If clock_ were empty, std::function would throw
  // std::bad_function_call.
  Time now() const override { return clock_(); }
  void setGuid(RakNetGUID guid) override;
  void setTimeoutTime(TimeMS timeoutMS) override;
  void setPingInterval(TimeMS intervalMS) override;
  void setBroadcastAddress(const char* host) override;
  std::uint64_t markOutgoing() override;
  bool waitOutgoing(std::uint64_t mark, unsigned maxWaitMs) override;
  std::uint32_t sendPluginMessage(const BitStream* bitStream, PacketPriority priority,
                                  PacketReliability reliability, char orderingChannel,
                                  const AddressOrGUID systemIdentifier, bool broadcast) override;

  // A packet with length bytes of data, as Receive hands them out.
  static Packet* allocatePacket(unsigned int length, bool internal);

private:
  // frameKind tags what is queued. The other parameters mirror Send's, with the target passed by
  // reference.
  std::uint32_t queueSend(unsigned char frameKind, const char* data, int length, PacketPriority priority,
                          PacketReliability reliability, char orderingChannel, const AddressOrGUID& target,
                          bool broadcast);
  const ConnectionEntry* findConnection(const AddressOrGUID& target) const; // caller holds the mutex
  // blockMs bounds the wait in milliseconds, as blockDuration does for Shutdown.
  void stopEngine(unsigned blockMs);

  std::unique_ptr<PeerShared> shared_;
  std::unique_ptr<PeerEngine> engine_;
  // The network thread that runs engine_. A std::thread still joinable when it is destroyed calls
  // std::terminate, so it must be joined or detached first.
  std::thread thread_;
  RakNetGUID guid_;
  std::function<Time()> clock_;
  bool active_ = false;
  SystemAddress bound_;
  std::vector<PeerPlugin*> plugins_;
  // The record GetStatistics fills and returns when the caller passes no rns. Each such call
  // overwrites it.
  RakNetStatistics statistics_;
  // Source of the numbers Send returns. Because 0 signals that nothing was sent, no real send may
  // be handed the number 0.
  std::uint32_t sendNumber_ = 0;
};

} // namespace RakNet
