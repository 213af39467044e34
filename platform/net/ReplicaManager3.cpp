/*
 * Keeps the lists of replicas and connections for one peer plug-in and drives replication over it.
 * update runs, at most once per interval, a construction pass and then a serialisation pass. The
 * construction pass decides per connection and replica whether to construct, link or destroy. The
 * serialisation pass sends each replica's changed channel data to the connections holding it. Each
 * Connection_RM3 records in links_, per replica, whether the other side has it and the last bytes
 * sent per channel. Incoming tagged plug-in packets are decoded by handleMessage and applied only
 * when they come from a pushed connection, and, for updates and destructions, from the replica's
 * source.
 */
#include "net/ReplicaManager3.h"

#include "net/NetLog.h"
#include "net/NetworkIDManager.h"
#include "net/RakPeerInterface.h"

#include <algorithm>

namespace RakNet {

namespace {

// Replica-manager messages travel as plug-in traffic: [tag][kind][network id]...
constexpr unsigned char kTag = 0x52;
// The kind byte follows the tag; handleMessage dispatches on these values and drops any other.
enum MessageKind : unsigned char { kConstruction = 1, kLink = 2, kDestruction = 3, kUpdate = 4 };

void writeHeader(BitStream& message, MessageKind kind, NetworkID id) {
  message.Write(kTag);
  message.Write(static_cast<unsigned char>(kind));
  message.Write(id);
}

// A nested stream: its bit count, then its bytes from the next byte boundary.
void writeBlock(BitStream& message, const BitStream& block) {
  // The bit count is written before alignment, so the reader can restore a block whose last byte
  // is only partly used: 13 bits travel as 2 bytes and are read back as 13 bits.
  message.Write(static_cast<std::uint32_t>(block.GetNumberOfBitsUsed()));
  message.AlignWriteToByteBoundary();
  message.Write(reinterpret_cast<const char*>(block.GetData()), block.GetNumberOfBytesUsed());
}

bool readBlock(BitStream& message, BitStream& block) {
  std::uint32_t bits = 0;
  if (!message.Read(bits)) {
    return false;
  }
  message.AlignReadToByteBoundary();
  // Rounds up to whole bytes; the 64-bit sum keeps a bit count near the 32-bit maximum from
  // wrapping to zero.
  const std::uint64_t bytes = (static_cast<std::uint64_t>(bits) + 7) / 8;
  if (message.GetNumberOfUnreadBits() / 8 < bytes) {
    return false;
  }
  // The read offset is byte-aligned here, so the offset divided by 8 points at the block's first
  // byte.
  block.WriteBits(message.GetData() + message.GetReadOffset() / 8, bits, false);
  message.IgnoreBits(static_cast<BitSize_t>(bytes * 8));
  return true;
}

} // namespace

ReplicaManager3::~ReplicaManager3() {
  // Clears each replica's manager pointer so a replica destroyed later does not call back into
  // this object.
  for (Replica3* replica : replicas_) {
    replica->manager_ = nullptr;
  }
  for (Connection_RM3* connection : connections_) {
    delete connection;
  }
  // Retired connections are the ones popped while auto-destroy was off; they are deleted here with
  // the manager.
  for (Connection_RM3* connection : retired_) {
    delete connection;
  }
}

bool ReplicaManager3::supportedWorld(WorldId worldId) const {
  // Only world 0 exists; every method taking a world id either checks here or returns null or zero
  // for other ids.
  if (worldId != 0) {
    netLog("replica manager: world %u does not exist (only world 0)", static_cast<unsigned>(worldId));
    return false;
  }
  return true;
}

void ReplicaManager3::SetAutoManageConnections(bool autoCreate, bool autoDestroy) {
  autoCreate_ = autoCreate;
  autoDestroy_ = autoDestroy;
}

void ReplicaManager3::SetNetworkIDManager(NetworkIDManager* manager, WorldId worldId) {
  if (supportedWorld(worldId)) {
    idManager_ = manager;
  }
}

NetworkIDManager* ReplicaManager3::GetNetworkIDManager(WorldId worldId) const {
  return worldId == 0 ? idManager_ : nullptr;
}

bool ReplicaManager3::isReferenced(const Replica3* replica) const {
  return replica != nullptr && replica->manager_ == this;
}

void ReplicaManager3::Reference(Replica3* replica, WorldId worldId) {
  if (replica == nullptr || !supportedWorld(worldId) || isReferenced(replica)) {
    return;
  }
  // A replica belongs to one manager at a time, so it leaves its previous one first.
  if (replica->manager_ != nullptr) {
    replica->manager_->Dereference(replica);
  }
  replica->manager_ = this;
  if (replica->GetNetworkIDManager() == nullptr && idManager_ != nullptr) {
    replica->SetNetworkIDManager(idManager_);
  }
  // A replica with no creator yet is taken as created here; without an attached peer this waits
  // for onAttach.
  if (replica->creator_ == UNASSIGNED_RAKNET_GUID && peer() != nullptr) {
    replica->creator_ = peer()->GetMyGUID();
  }
  replicas_.push_back(replica);
}

void ReplicaManager3::Dereference(Replica3* replica, WorldId worldId) {
  if (!isReferenced(replica) || worldId != 0) {
    return;
  }
  // Erasing the links too means a later construction pass treats the replica as absent on every
  // connection.
  replicas_.erase(std::remove(replicas_.begin(), replicas_.end(), replica), replicas_.end());
  for (Connection_RM3* connection : connections_) {
    connection->links_.erase(replica);
  }
  for (Connection_RM3* connection : retired_) {
    connection->links_.erase(replica);
  }
  replica->manager_ = nullptr;
}

bool ReplicaManager3::PushConnection(Connection_RM3* connection, WorldId worldId) {
  // Duplicate GUIDs are refused, so GetConnectionByGUID finds at most one connection per system.
  if (connection == nullptr || !supportedWorld(worldId) ||
      GetConnectionByGUID(connection->GetRakNetGUID()) != nullptr) {
    return false;
  }
  connections_.push_back(connection);
  return true;
}

Connection_RM3* ReplicaManager3::PopConnection(RakNetGUID guid, WorldId worldId) {
  Connection_RM3* connection = GetConnectionByGUID(guid, worldId);
  if (connection == nullptr) {
    return nullptr;
  }
  // Removed from the list before the replicas are queried, so broadcasts and passes triggered from
  // callbacks no longer reach it.
  connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
  std::vector<Replica3*> doomed;
  // Iterates a copy because callbacks may reference or dereference replicas; the isReferenced
  // check skips any replica dropped meanwhile.
  for (Replica3* replica : std::vector<Replica3*>(replicas_)) {
    if (!isReferenced(replica)) {
      continue;
    }
    const RM3ActionOnPopConnection action = replica->QueryActionOnPopConnection(connection);
    replica->OnPoppedConnection(connection);
    if (action == RM3AOPC_DELETE_REPLICA_AND_BROADCAST_DESTRUCTION) {
      broadcastDestruction(replica, guid);
      doomed.push_back(replica);
    } else if (action == RM3AOPC_DELETE_REPLICA) {
      doomed.push_back(replica);
    } else if (replica->source_ == guid) {
      replica->source_ = UNASSIGNED_RAKNET_GUID; // nobody may update it any more
    }
  }
  // Deletion waits until every replica has been queried. Dereference comes before DeallocReplica
  // so the replica's destructor finds no manager to call back.
  for (Replica3* replica : doomed) {
    if (isReferenced(replica)) {
      Dereference(replica);
      replica->DeallocReplica(connection);
    }
  }
  // The popped connection keeps no links, so if it is pushed again it starts with nothing known on
  // the other side.
  connection->links_.clear();
  return connection;
}

Connection_RM3* ReplicaManager3::GetConnectionByGUID(RakNetGUID guid, WorldId worldId) const {
  if (worldId != 0) {
    return nullptr;
  }
  for (Connection_RM3* connection : connections_) {
    if (connection->GetRakNetGUID() == guid) {
      return connection;
    }
  }
  return nullptr;
}

unsigned ReplicaManager3::GetConnectionCount(WorldId worldId) const {
  return worldId == 0 ? static_cast<unsigned>(connections_.size()) : 0;
}

Connection_RM3* ReplicaManager3::GetConnectionAtIndex(unsigned index, WorldId worldId) const {
  return worldId == 0 && index < connections_.size() ? connections_[index] : nullptr;
}

unsigned ReplicaManager3::GetReplicaCount(WorldId worldId) const {
  return worldId == 0 ? static_cast<unsigned>(replicas_.size()) : 0;
}

Replica3* ReplicaManager3::GetReplicaAtIndex(unsigned index, WorldId worldId) const {
  return worldId == 0 && index < replicas_.size() ? replicas_[index] : nullptr;
}

void ReplicaManager3::onAttach(RakPeerInterface* peer) {
  PeerPlugin::onAttach(peer);
  for (Replica3* replica : replicas_) {
    // Only replicas with neither a creator nor a source are local ones; a received replica already
    // carries the sender's creator.
    if (replica->creator_ == UNASSIGNED_RAKNET_GUID && replica->source_ == UNASSIGNED_RAKNET_GUID) {
      replica->creator_ = peer->GetMyGUID();
    }
  }
}

void ReplicaManager3::onNewConnection(const SystemAddress& address, RakNetGUID guid, bool) {
  if (!autoCreate_ || GetConnectionByGUID(guid) != nullptr) {
    return;
  }
  Connection_RM3* connection = AllocConnection(address, guid);
  // AllocConnection may give null, which is skipped; a connection that PushConnection refuses goes
  // straight back to DeallocConnection.
  if (connection != nullptr && !PushConnection(connection)) {
    DeallocConnection(connection);
  }
}

void ReplicaManager3::onClosedConnection(const SystemAddress&, RakNetGUID guid) {
  Connection_RM3* connection = PopConnection(guid);
  if (connection == nullptr) {
    return;
  }
  // Without auto-destroy, the popped connection is kept in retired_ and deleted with the manager.
  if (autoDestroy_) {
    DeallocConnection(connection);
  } else {
    retired_.push_back(connection);
  }
}

// ---------------------------------------------------------------- sending

void ReplicaManager3::update() {
  if (peer() == nullptr) {
    return;
  }
  const Time now = peer()->now();
  // The first call always runs. After that, a pass waits until interval_ has elapsed since the
  // last one: with interval 100 and the last tick at 1000, the next pass runs at 1100.
  if (ticked_ && now < lastTick_ + interval_) {
    return;
  }
  ticked_ = true;
  lastTick_ = now;
  // Construction comes first, so a replica constructed this tick is already linked and gets its
  // first serialisation in the same update.
  constructionPass();
  serializationPass(now);
}

void ReplicaManager3::constructionPass() {
  // Both lists are copied because the replica callbacks may change them; the find check skips a
  // connection popped meanwhile.
  for (Connection_RM3* connection : std::vector<Connection_RM3*>(connections_)) {
    if (std::find(connections_.begin(), connections_.end(), connection) == connections_.end()) {
      continue;
    }
    for (Replica3* replica : std::vector<Replica3*>(replicas_)) {
      if (!isReferenced(replica)) {
        continue;
      }
      if (!connection->hasReplica(replica)) {
        // That connection sent us the replica, so it already has it; it is marked as linked
        // instead of being constructed back.
        if (replica->source_ == connection->GetRakNetGUID()) {
          connection->links_[replica].constructed = true;
          continue;
        }
        switch (replica->QueryConstruction(connection, this)) {
        case RM3CS_SEND_CONSTRUCTION:
          sendConstruction(*connection, *replica);
          connection->links_[replica].constructed = true;
          break;
        case RM3CS_ALREADY_EXISTS_REMOTELY:
          sendLink(*connection, *replica);
          connection->links_[replica].constructed = true;
          break;
        case RM3CS_ALREADY_EXISTS_REMOTELY_DO_NOT_CONSTRUCT:
          connection->links_[replica].constructed = true;
          break;
        // Never-construct, no-action and any other answer leave no link, so the query is asked
        // again on the next tick.
        default:
          break;
        }
      } else if (replica->QueryDestruction(connection, this) == RM3DS_SEND_DESTRUCTION) {
        sendDestruction(*connection, *replica);
        connection->links_.erase(replica);
      }
    }
  }
}

void ReplicaManager3::serializationPass(Time now) {
  for (Replica3* replica : std::vector<Replica3*>(replicas_)) {
    if (!isReferenced(replica)) {
      continue;
    }
    // Called once per replica per tick, even when no connection will receive data.
    replica->OnUserReplicaPreSerializeTick();
    std::vector<Connection_RM3*> targets;
    for (Connection_RM3* connection : connections_) {
      if (connection->hasReplica(replica) &&
          replica->QuerySerialization(connection) == RM3QSR_CALL_SERIALIZE) {
        targets.push_back(connection);
      }
    }
    if (targets.empty()) {
      continue;
    }
    SerializeParameters parameters;
    for (ReplicaSendSettings& settings : parameters.sendSettings) {
      settings = defaults_;
    }
    // Serialize runs once for all targets and sees only the first as its destination; its output
    // is shared by all of them.
    parameters.destinationConnection = targets.front();
    parameters.curTime = now;
    parameters.whenLastSerialized = replica->lastSerialized_;
    // Serialize may dereference the replica, in which case nothing is sent.
    if (replica->Serialize(&parameters) == RM3SR_DO_NOT_SERIALIZE || !isReferenced(replica)) {
      continue;
    }
    replica->lastSerialized_ = now;
    for (int channel = 0; channel < SerializeParameters::kChannels; ++channel) {
      const BitStream& output = parameters.outputBitstream[channel];
      const BitSize_t bits = output.GetNumberOfBitsUsed();
      if (bits == 0) {
        continue;
      }
      // Copies the used bytes to compare against, and to store as, what each connection last
      // received on this channel.
      const std::vector<unsigned char> bytes(output.GetData(),
                                             output.GetData() + output.GetNumberOfBytesUsed());
      BitStream message;
      writeHeader(message, kUpdate, replica->GetNetworkID());
      message.Write(static_cast<unsigned char>(channel));
      writeBlock(message, output);
      for (Connection_RM3* connection : targets) {
        if (std::find(connections_.begin(), connections_.end(), connection) == connections_.end()) {
          continue;
        }
        Connection_RM3::Link& link = connection->links_[replica];
        // Bit counts are compared too because equal bytes can carry different lengths: 9 bits and
        // 16 bits both fill 2 bytes.
        if (link.lastSentBits[channel] == bits && link.lastSent[channel] == bytes) {
          continue; // that connection has these bits already
        }
        send(message, parameters.sendSettings[channel], *connection);
        link.lastSent[channel] = bytes;
        link.lastSentBits[channel] = bits;
      }
    }
  }
}

void ReplicaManager3::sendConstruction(Connection_RM3& connection, Replica3& replica) {
  BitStream allocation;
  replica.WriteAllocationID(&connection, &allocation);
  BitStream construction;
  replica.SerializeConstruction(&construction, &connection);
  BitStream message;
  writeHeader(message, kConstruction, replica.GetNetworkID());
  // The creator's raw 64-bit GUID goes with the construction so the receiver can record who
  // created the object.
  message.Write(replica.creator_.g);
  writeBlock(message, allocation);
  writeBlock(message, construction);
  send(message, defaults_, connection);
}

void ReplicaManager3::sendLink(Connection_RM3& connection, Replica3& replica) {
  BitStream existing;
  replica.SerializeConstructionExisting(&existing, &connection);
  BitStream message;
  writeHeader(message, kLink, replica.GetNetworkID());
  writeBlock(message, existing);
  send(message, defaults_, connection);
}

void ReplicaManager3::sendDestruction(Connection_RM3& connection, Replica3& replica) {
  BitStream destruction;
  replica.SerializeDestruction(&destruction, &connection);
  BitStream message;
  writeHeader(message, kDestruction, replica.GetNetworkID());
  writeBlock(message, destruction);
  send(message, defaults_, connection);
}

void ReplicaManager3::broadcastDestruction(Replica3* replica, RakNetGUID except) {
  if (!isReferenced(replica)) {
    return;
  }
  for (Connection_RM3* connection : std::vector<Connection_RM3*>(connections_)) {
    // The excepted GUID is the system the destruction came from, which needs no copy of it.
    if (connection->GetRakNetGUID() != except && connection->hasReplica(replica)) {
      sendDestruction(*connection, *replica);
      connection->links_.erase(replica);
    }
  }
}

void ReplicaManager3::send(const BitStream& message, const ReplicaSendSettings& settings,
                           Connection_RM3& connection) {
  if (peer() != nullptr) {
    // Sent as plug-in traffic to the connection's GUID, using the priority, reliability and
    // ordering channel from the settings.
    peer()->sendPluginMessage(&message, settings.priority, settings.reliability, settings.orderingChannel,
                              AddressOrGUID(connection.GetRakNetGUID()), false);
  }
}

// ---------------------------------------------------------------- receiving

PluginReceiveResult ReplicaManager3::onReceive(Packet* packet) {
  // Only plug-in packets starting with the tag are taken; all other packets continue to other
  // handlers.
  if (!packet->fromPlugin() || packet->length < 2 || packet->data[0] != kTag) {
    return PluginReceiveResult::Continue;
  }
  handleMessage(packet->data, packet->length, packet->guid);
  return PluginReceiveResult::Consumed;
}

void ReplicaManager3::handleMessage(const unsigned char* data, unsigned length, RakNetGUID sender) {
  // Messages from systems not pushed as connections are dropped, so every handler below has a
  // Connection_RM3.
  Connection_RM3* connection = GetConnectionByGUID(sender);
  if (connection == nullptr) {
    netLog("replica manager: message from %s, which has no connection here; dropped", sender.ToString());
    return;
  }
  BitStream message(const_cast<unsigned char*>(data), length, false);
  unsigned char tag = 0;
  unsigned char kind = 0;
  if (!message.Read(tag) || tag != kTag || !message.Read(kind)) {
    netLog("replica manager: malformed message from %s; dropped", sender.ToString());
    return;
  }
  switch (kind) {
  case kConstruction:
    receiveConstruction(message, *connection);
    break;
  case kLink:
    receiveLink(message, *connection);
    break;
  case kDestruction:
    receiveDestruction(message, *connection);
    break;
  case kUpdate:
    receiveUpdate(message, *connection);
    break;
  default:
    netLog("replica manager: message of unknown kind %u from %s; dropped", static_cast<unsigned>(kind),
           sender.ToString());
    break;
  }
}

Replica3* ReplicaManager3::replicaFor(NetworkID id) const {
  if (idManager_ == nullptr) {
    return nullptr;
  }
  // An object with that id that is not a Replica3, or that belongs to another manager, counts as
  // unknown.
  auto* replica = dynamic_cast<Replica3*>(idManager_->findObject(id));
  return isReferenced(replica) ? replica : nullptr;
}

void ReplicaManager3::receiveConstruction(BitStream& message, Connection_RM3& connection) {
  NetworkID id = 0;
  std::uint64_t creator = 0;
  BitStream allocation;
  BitStream construction;
  if (!message.Read(id) || !message.Read(creator) || !readBlock(message, allocation) ||
      !readBlock(message, construction)) {
    netLog("replica manager: malformed construction from %s; dropped",
           connection.GetSystemAddress().ToString());
    return;
  }
  // Zero and the unassigned id cannot be looked up, so such constructions are dropped.
  if (idManager_ == nullptr || id == 0 || id == UNASSIGNED_NETWORK_ID) {
    netLog("replica manager: construction without a usable network id; dropped");
    return;
  }
  // A construction for an id already in use is dropped instead of giving two objects the same id.
  if (idManager_->findObject(id) != nullptr) {
    netLog("replica manager: construction of network id %llu, which already exists here; dropped",
           static_cast<unsigned long long>(id));
    return;
  }
  Replica3* replica = connection.AllocReplica(&allocation, this);
  if (replica == nullptr) {
    return;
  }
  if (replica->GetNetworkIDManager() == nullptr) {
    replica->SetNetworkIDManager(idManager_);
  }
  // The id and both GUIDs are set before the replica's own checks run, so QueryRemoteConstruction
  // and DeserializeConstruction can see who sent it.
  replica->SetNetworkID(id);
  replica->creator_ = RakNetGUID(creator);
  replica->source_ = connection.GetRakNetGUID();
  if (!replica->QueryRemoteConstruction(&connection) ||
      !replica->DeserializeConstruction(&construction, &connection)) {
    // AllocReplica may have referenced the replica, so it is dereferenced first and DeallocReplica
    // leaves no dangling entry.
    if (isReferenced(replica)) {
      Dereference(replica);
    }
    replica->DeallocReplica(&connection);
    return;
  }
  Reference(replica);
  // Marking the link stops the construction pass from sending the replica back to its sender.
  connection.links_[replica].constructed = true;
}

void ReplicaManager3::receiveLink(BitStream& message, Connection_RM3& connection) {
  NetworkID id = 0;
  BitStream existing;
  if (!message.Read(id) || !readBlock(message, existing)) {
    netLog("replica manager: malformed link from %s; dropped", connection.GetSystemAddress().ToString());
    return;
  }
  Replica3* replica = replicaFor(id);
  if (replica == nullptr) {
    netLog("replica manager: link for network id %llu, which does not exist here; dropped",
           static_cast<unsigned long long>(id));
    return;
  }
  if (!replica->QueryRemoteConstruction(&connection)) {
    return;
  }
  replica->DeserializeConstructionExisting(&existing, &connection);
  // An existing source is kept, so the first linking connection stays the one allowed to update
  // and destroy the replica.
  if (replica->source_ == UNASSIGNED_RAKNET_GUID) {
    replica->source_ = connection.GetRakNetGUID();
  }
  connection.links_[replica].constructed = true;
}

void ReplicaManager3::receiveDestruction(BitStream& message, Connection_RM3& connection) {
  NetworkID id = 0;
  BitStream destruction;
  if (!message.Read(id) || !readBlock(message, destruction)) {
    netLog("replica manager: malformed destruction from %s; dropped",
           connection.GetSystemAddress().ToString());
    return;
  }
  Replica3* replica = replicaFor(id);
  if (replica == nullptr) {
    return; // gone already
  }
  // Only the connection the replica came from may destroy it; a replica with an unassigned source
  // refuses every remote destruction.
  if (replica->source_ != connection.GetRakNetGUID()) {
    netLog("replica manager: %s may not destroy network id %llu; refused",
           connection.GetSystemAddress().ToString(), static_cast<unsigned long long>(id));
    return;
  }
  // The sender's link goes first, so even a replica that DeserializeDestruction keeps is no longer
  // counted as present there.
  connection.links_.erase(replica);
  if (replica->QueryRelayDestruction(&connection)) {
    // The relay runs before DeserializeDestruction, so other connections are told even when the
    // replica is then kept here.
    broadcastDestruction(replica, connection.GetRakNetGUID());
  }
  if (replica->DeserializeDestruction(&destruction, &connection)) {
    Dereference(replica);
    replica->DeallocReplica(&connection);
  }
}

void ReplicaManager3::receiveUpdate(BitStream& message, Connection_RM3& connection) {
  NetworkID id = 0;
  unsigned char channel = 0;
  DeserializeParameters parameters;
  // The channel is bounds-checked before it indexes the bitstream array.
  if (!message.Read(id) || !message.Read(channel) || channel >= SerializeParameters::kChannels ||
      !readBlock(message, parameters.serializationBitstream[channel])) {
    netLog("replica manager: malformed update from %s; dropped", connection.GetSystemAddress().ToString());
    return;
  }
  Replica3* replica = replicaFor(id);
  if (replica == nullptr) {
    return; // not constructed yet, or gone
  }
  // Same rule as destruction: only the source connection may update. After that connection is
  // popped and the replica kept, no connection can.
  if (replica->source_ != connection.GetRakNetGUID()) {
    netLog("replica manager: %s may not update network id %llu; refused",
           connection.GetSystemAddress().ToString(), static_cast<unsigned long long>(id));
    return;
  }
  // Only the received channel is flagged as written; the others stay empty.
  parameters.bitstreamWrittenTo[channel] = true;
  parameters.sourceConnection = &connection;
  replica->Deserialize(&parameters);
}

} // namespace RakNet
