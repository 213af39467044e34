#pragma once
// The replica manager: a peer plug-in that constructs, updates and destroys
// Replica3 objects on the connected systems.
//
// Each tick (at the auto-serialise interval, inside Receive) it asks every
// replica, for every connection where it does not exist yet, whether to
// construct it there (QueryConstruction), then serialises each replica once
// and sends each channel only to the connections that have not received
// exactly those bits before. Received constructions create replicas through
// Connection_RM3::AllocReplica; a link ("already exists remotely") binds an
// object both systems loaded, by network id. Updates and destructions are
// accepted only from the connection the replica came from. Only world 0 exists.

#include "net/Connection_RM3.h"
#include "net/PacketPriority.h"
#include "net/PeerPlugin.h"
#include "net/Replica3.h"

#include <vector>

namespace RakNet {

class NetworkIDManager;

class ReplicaManager3 : public PeerPlugin {
public:
  ReplicaManager3() = default;
  // Replicas stay alive, without a manager; connections are deleted.
  ~ReplicaManager3() override;

  virtual Connection_RM3* AllocConnection(const SystemAddress& systemAddress,
                                          RakNetGUID rakNetGUID) const = 0;
  virtual void DeallocConnection(Connection_RM3* connection) const = 0;

  // autoCreate: a connection object for every new connection. A closed
  // connection is always popped (its replicas' pop actions run); autoDestroy
  // deallocates it at once, otherwise it is deleted with the manager.
  void SetAutoManageConnections(bool autoCreate, bool autoDestroy);
  void SetAutoSerializeInterval(Time intervalMs) { interval_ = intervalMs; }
  void SetNetworkIDManager(NetworkIDManager* manager, WorldId worldId = 0);
  NetworkIDManager* GetNetworkIDManager(WorldId worldId = 0) const;
  void SetDefaultOrderingChannel(char channel) { defaults_.orderingChannel = channel; }
  void SetDefaultPacketPriority(PacketPriority priority) { defaults_.priority = priority; }
  void SetDefaultPacketReliability(PacketReliability reliability) { defaults_.reliability = reliability; }

  // Starts replicating a local object (a fresh network id when it has none).
  void Reference(Replica3* replica, WorldId worldId = 0);
  // Stops replicating it, without telling other systems.
  void Dereference(Replica3* replica, WorldId worldId = 0);

  bool PushConnection(Connection_RM3* connection, WorldId worldId = 0);
  // Removes the connection and runs the pop actions; the caller owns the result.
  Connection_RM3* PopConnection(RakNetGUID guid, WorldId worldId = 0);
  Connection_RM3* GetConnectionByGUID(RakNetGUID guid, WorldId worldId = 0) const;
  unsigned GetConnectionCount(WorldId worldId = 0) const;
  Connection_RM3* GetConnectionAtIndex(unsigned index, WorldId worldId = 0) const;
  unsigned GetReplicaCount(WorldId worldId = 0) const;
  Replica3* GetReplicaAtIndex(unsigned index, WorldId worldId = 0) const;

  // PeerPlugin.
  void onAttach(RakPeerInterface* peer) override;
  void update() override;
  PluginReceiveResult onReceive(Packet* packet) override;
  void onNewConnection(const SystemAddress& address, RakNetGUID guid, bool incoming) override;
  void onClosedConnection(const SystemAddress& address, RakNetGUID guid) override;

  // Ours: a received replica-manager message from the connection with that
  // GUID (what onReceive does with a plug-in packet).
  void handleMessage(const unsigned char* data, unsigned length, RakNetGUID sender);
  // Sends the destruction to every connection where the replica exists, except one.
  void broadcastDestruction(Replica3* replica, RakNetGUID except);

private:
  void constructionPass();
  void serializationPass(Time now);
  void sendConstruction(Connection_RM3& connection, Replica3& replica);
  void sendLink(Connection_RM3& connection, Replica3& replica);
  void sendDestruction(Connection_RM3& connection, Replica3& replica);
  void send(const BitStream& message, const ReplicaSendSettings& settings, Connection_RM3& connection);
  void receiveConstruction(BitStream& message, Connection_RM3& connection);
  void receiveLink(BitStream& message, Connection_RM3& connection);
  void receiveDestruction(BitStream& message, Connection_RM3& connection);
  void receiveUpdate(BitStream& message, Connection_RM3& connection);
  Replica3* replicaFor(NetworkID id) const;
  bool isReferenced(const Replica3* replica) const;
  bool supportedWorld(WorldId worldId) const;

  std::vector<Replica3*> replicas_;
  std::vector<Connection_RM3*> connections_;
  std::vector<Connection_RM3*> retired_; // popped, kept until the manager goes
  NetworkIDManager* idManager_ = nullptr;
  ReplicaSendSettings defaults_;
  Time interval_ = 30;
  Time lastTick_ = 0;
  bool ticked_ = false;
  bool autoCreate_ = false;
  bool autoDestroy_ = false;
};

} // namespace RakNet
