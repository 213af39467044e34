#pragma once
// The peer: one UDP socket, its connections and their messages.
//
// All calls are made from one thread (the game's main thread); a network
// thread of the peer drives resends, acknowledgements, pings and time-outs in
// between. Received messages and notifications wait in a queue until Receive.

#include "net/AddressOrGUID.h"
#include "net/BitStream.h"
#include "net/MessageIdentifiers.h"
#include "net/NetTypes.h"
#include "net/Packet.h"
#include "net/PacketPriority.h"
#include "net/RakNetGUID.h"
#include "net/RakNetStatistics.h"
#include "net/SocketDescriptor.h"
#include "net/SystemAddress.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace RakNet {

class PeerPlugin;
struct PublicKey; // connection security is not offered; Connect refuses a key

enum StartupResult {
  RAKNET_STARTED = 0,
  RAKNET_ALREADY_STARTED,
  INVALID_SOCKET_DESCRIPTORS,
  INVALID_MAX_CONNECTIONS,
  SOCKET_PORT_ALREADY_IN_USE,
  SOCKET_FAILED_TO_BIND,
  FAILED_TO_CREATE_NETWORK_THREAD,
};

enum ConnectionAttemptResult {
  CONNECTION_ATTEMPT_STARTED = 0,
  INVALID_PARAMETER = 1,
  CANNOT_RESOLVE_DOMAIN_NAME = 2,
  ALREADY_CONNECTED_TO_ENDPOINT = 3,
  CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS = 4,
  SECURITY_INITIALIZATION_FAILED = 5,
};

class RakPeerInterface {
public:
  static RakPeerInterface* GetInstance();
  // Shuts the peer down (no waiting) and deletes it.
  static void DestroyInstance(RakPeerInterface* peer);

  virtual ~RakPeerInterface() = default;

  // Binds the one socket and starts the network thread. maxConnections counts
  // connections in both directions.
  virtual StartupResult Startup(unsigned int maxConnections, SocketDescriptor* socketDescriptors,
                                unsigned int socketDescriptorCount, int threadPriority = -99999) = 0;
  virtual bool IsActive() const = 0;
  // Tells every connected system (ID_DISCONNECTION_NOTIFICATION), waits up to
  // blockDuration ms for the notifications to be acknowledged, then stops.
  virtual void Shutdown(unsigned int blockDuration, unsigned char orderingChannel = 0,
                        PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) = 0;

  virtual void SetMaximumIncomingConnections(unsigned short numberAllowed) = 0;
  virtual unsigned short GetMaximumIncomingConnections() const = 0;
  virtual void SetIncomingPassword(const char* passwordData, int passwordDataLength) = 0;

  // The result is known at once; the outcome arrives later as 16 or as one of
  // 17, 18, 20, 24, 25. The attempts spread over attempts x interval ms.
  virtual ConnectionAttemptResult Connect(const char* host, unsigned short remotePort,
                                          const char* passwordData, int passwordDataLength,
                                          PublicKey* publicKey = nullptr, unsigned connectionSocketIndex = 0,
                                          unsigned sendConnectionAttemptCount = 12,
                                          unsigned timeBetweenSendConnectionAttemptsMS = 500,
                                          TimeMS timeoutTime = 0) = 0;
  // With the notification the remote receives 21; without it the remote sees
  // silence and receives 22 after its time-out. Nothing is delivered locally.
  virtual void CloseConnection(const AddressOrGUID target, bool sendDisconnectionNotification,
                               unsigned char orderingChannel = 0,
                               PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) = 0;

  // Returns a nonzero send number, or 0 when nothing was sent (bad arguments,
  // not active, or a single target that is not connected). broadcast sends to
  // every connected system except the one named.
  virtual std::uint32_t Send(const BitStream* bitStream, PacketPriority priority,
                             PacketReliability reliability, char orderingChannel,
                             const AddressOrGUID systemIdentifier, bool broadcast) = 0;
  virtual std::uint32_t Send(const char* data, const int length, PacketPriority priority,
                             PacketReliability reliability, char orderingChannel,
                             const AddressOrGUID systemIdentifier, bool broadcast) = 0;

  virtual Packet* Receive() = 0;
  virtual void DeallocatePacket(Packet* packet) = 0;
  virtual void PushBackPacket(Packet* packet, bool pushAtHead) = 0;

  // Unconnected ping; every running peer there answers with ID_UNCONNECTED_PONG.
  virtual bool Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections,
                    unsigned connectionSocketIndex = 0) = 0;
  // What this peer sends back to unconnected pings; at most 400 bytes are kept.
  virtual void SetOfflinePingResponse(const char* data, const unsigned int length) = 0;
  virtual void SetOccasionalPing(bool doPing) = 0;
  // Unreliable messages still waiting to be sent after this many ms are dropped (0: never).
  virtual void SetUnreliableTimeout(TimeMS timeoutMS) = 0;

  virtual RakNetGUID GetMyGUID() const = 0;
  virtual SystemAddress GetMyBoundAddress() const = 0;
  // Average round trip in ms (of the last five, or the latest when that is
  // shorter), -1 until measured or for an unknown system.
  virtual int GetAveragePing(const AddressOrGUID systemIdentifier) = 0;
  // Null when the system is not connected; otherwise rns, or the peer's own
  // record when rns is null (valid until the next call).
  virtual RakNetStatistics* GetStatistics(const SystemAddress systemAddress,
                                          RakNetStatistics* rns = nullptr) = 0;
  // The connection in slot index, or UNASSIGNED_SYSTEM_ADDRESS.
  virtual SystemAddress GetSystemAddressFromIndex(unsigned int index) = 0;
  virtual unsigned short NumberOfConnections() const = 0;
  // Connected systems in slot order.
  virtual void GetSystemList(std::vector<SystemAddress>& addresses, std::vector<RakNetGUID>& guids) const = 0;

  virtual void AttachPlugin(PeerPlugin* plugin) = 0;
  virtual void DetachPlugin(PeerPlugin* plugin) = 0;

  // Ours. The clock of this peer (RakNet::GetTime unless replaced before
  // Startup; tests give two peers different bases).
  virtual void setClock(std::function<Time()> clock) = 0;
  virtual Time now() const = 0;
  // Replaces the random GUID before Startup (for programs that must repeat
  // themselves exactly, such as fuzz runs); ignored while the peer runs or
  // for an unusable GUID.
  virtual void setGuid(RakNetGUID guid) = 0;
  // Silence after which a connection is lost (default 10000 ms).
  virtual void setTimeoutTime(TimeMS timeoutMS) = 0;
  // Interval of the occasional pings (default 2000 ms).
  virtual void setPingInterval(TimeMS intervalMS) = 0;
  // Where pings to 255.255.255.255 go (default: that broadcast address).
  virtual void setBroadcastAddress(const char* host) = 0;
  // Marks everything asked for so far (messages, closes with their
  // notification) and wakes the network thread to send it; see
  // waitOutgoing.
  virtual std::uint64_t markOutgoing() = 0;
  // Whether the network thread has sent everything asked for before `mark`
  // to the socket or the socket-layer override (a goodbye held back behind
  // reliable data the other side has not acknowledged only once it went),
  // waiting at most maxWaitMs for it (0 only looks): a goodbye is then on
  // its way before the caller takes the override away. False while it has
  // not (or when the peer is not running).
  virtual bool waitOutgoing(std::uint64_t mark, unsigned maxWaitMs) = 0;
  // Plug-in traffic: delivered only to the remote's plug-ins, never to its caller.
  virtual std::uint32_t sendPluginMessage(const BitStream* bitStream, PacketPriority priority,
                                          PacketReliability reliability, char orderingChannel,
                                          const AddressOrGUID systemIdentifier, bool broadcast) = 0;
};

} // namespace RakNet
