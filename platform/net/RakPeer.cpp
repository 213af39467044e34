// How this transport carries the RakNet-shaped contract over ENet
//
// Threads. Startup starts one network thread per peer (PeerEngine). It is the
// only code that calls ENet: it services the ENet host and runs the handshake,
// pings, resends, acknowledgements and time-outs, also while the caller's
// thread is blocked (a level load). The caller's thread only queues commands
// (connect, send, close, unconnected ping) and takes packets from the receive
// queue. A send with IMMEDIATE_PRIORITY wakes the network thread at once;
// other sends go out on its next tick, 5 ms at most. Plug-ins run inside
// Receive, on the caller's thread.
//
// Our protocol inside ENet. ENet provides reliability, ordering,
// fragmentation and acknowledgement. Channels: 0 handshake, 1 pings,
// 2 RELIABLE, 3 UNRELIABLE (unsequenced), 4-35 reliable ordered and reliable
// sequenced traffic of ordering channels 0-31, 36-67 unreliable sequenced
// traffic of ordering channels 0-31. Unreliable sequenced streams get channels
// of their own because ENet holds an unreliable packet back until the
// reliable ones before it on its channel have arrived. Every ENet packet is a
// frame whose first byte is its kind (WireFormat.h); the application's bytes
// follow a user byte and a plug-in's bytes a plug-in byte, so plug-in traffic
// never reaches a caller.
//
// Handshake. ENet connects, its connect data naming our protocol. The
// connector sends hello {protocol, GUID, its time, password}. The acceptor
// either refuses with reject {18, 20, 24 or 25} and disconnects, or answers
// welcome {GUID, echoed time, its time}. The connector then has its first
// round trip and clock sample, delivers 16 and sends confirm {echoed time, its
// time}; the acceptor delivers 19 on the confirm (or on an earlier frame of
// the connector) and takes its own sample. ENet retransmits the connect
// request; the attempt fails with 17 when attempts x interval ms pass without
// a welcome. A close with notification is ENet's graceful disconnect carrying
// a tag (the remote delivers 21); ENet's own time-out turns a connection of
// which nothing has been acknowledged for the time-out into 22 (ENet pings an
// idle connection, the network thread one whose reliable data waits, and it
// keeps ENet's resend waits from doubling up to the time-out).
//
// Time. Our pings carry the sender's time and the answers the responder's
// time; each answer is a sample {round trip, remote clock minus ours}. The
// average of the last five round trips, or the latest round trip when that is
// shorter, is GetAveragePing (ClockSamples; ENet's round-trip estimate is
// never used, so -1 stays until a sample exists); a late answer brings the
// next ping forward. The differential of the lowest-ping sample rewrites the
// time of a received ID_TIMESTAMP message into our clock.
//
// Offline traffic. Unconnected pings and pongs are raw UDP datagrams on the
// ENet socket. Their prefix names ENet peer id 0xFFE, which ENet never uses
// for our peer counts; ENet's intercept hook takes them before ENet parses.
//
// Socket-layer override. ENet has no send hook, so while an override is
// installed every ENet peer talks to a relay: a UDP socket of ours on the
// host's local address that stands for one remote. The network thread hands
// what ENet sends to a relay to the override's SendTo with the remote's
// address, polls RecvFrom and injects each datagram into the ENet socket
// through the sender's relay, so ENet sees the relay as the remote. Datagrams
// that still arrive straight at the socket are passed through a relay too.
// ENet's MTU leaves room for the checksum it appends, so no datagram on that
// path is larger than 1200 bytes. Installing points existing connections at
// relays; removing points them back at the real socket and drops the
// connections made through the override (22, or 17 for an attempt): their
// addresses, such as 1.0.0.0:256, mean nothing on the real network, and
// nothing is ever sent to them without the override.

#include "net/RakPeer.h"

#include "net/GetTime.h"
#include "net/NetLog.h"
#include "net/PeerEngine.h"
#include "net/PeerPlugin.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <random>

namespace RakNet {

namespace {

RakNetGUID randomGuid() {
  std::random_device device;
  for (;;) {
    const std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    if (value != 0 && value != ~std::uint64_t{0}) {
      return RakNetGUID(value);
    }
  }
}

} // namespace

RakPeerInterface* RakPeerInterface::GetInstance() {
  return new RakPeer();
}

void RakPeerInterface::DestroyInstance(RakPeerInterface* peer) {
  delete peer;
}

RakPeer::RakPeer() : shared_(std::make_unique<PeerShared>()), guid_(randomGuid()), clock_(&GetTime) {}

RakPeer::~RakPeer() {
  Shutdown(0);
  for (PeerPlugin* plugin : std::vector<PeerPlugin*>(plugins_)) {
    plugin->onDetach();
  }
}

StartupResult RakPeer::Startup(unsigned int maxConnections, SocketDescriptor* socketDescriptors,
                               unsigned int socketDescriptorCount, int /*threadPriority*/) {
  if (active_) {
    return RAKNET_ALREADY_STARTED;
  }
  if (maxConnections == 0 || maxConnections > 1024) {
    return INVALID_MAX_CONNECTIONS;
  }
  if (socketDescriptors == nullptr || socketDescriptorCount != 1) {
    return INVALID_SOCKET_DESCRIPTORS;
  }
  shared_->stopRequested = false;
  PeerEngine::Config config;
  config.maxConnections = maxConnections;
  config.socket = socketDescriptors[0];
  config.guid = guid_;
  config.clock = clock_;
  engine_ = std::make_unique<PeerEngine>(*shared_, std::move(config));
  std::promise<EngineStart> started;
  std::future<EngineStart> result = started.get_future();
  try {
    thread_ = std::thread(&PeerEngine::run, engine_.get(), std::move(started));
  } catch (const std::system_error&) {
    engine_.reset();
    return FAILED_TO_CREATE_NETWORK_THREAD;
  }
  const EngineStart start = result.get();
  if (!start.ok) {
    thread_.join();
    engine_.reset();
    return start.portInUse ? SOCKET_PORT_ALREADY_IN_USE : SOCKET_FAILED_TO_BIND;
  }
  bound_ = start.bound;
  active_ = true;
  return RAKNET_STARTED;
}

void RakPeer::stopEngine(unsigned blockMs) {
  shared_->shutdownBlockMs = blockMs;
  shared_->stopRequested = true;
  shared_->wake();
  if (thread_.joinable()) {
    thread_.join();
  }
  engine_.reset();
}

void RakPeer::Shutdown(unsigned int blockDuration, unsigned char, PacketPriority) {
  if (!active_) {
    return;
  }
  std::vector<ConnectionEntry> connections;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    connections = shared_->connections;
  }
  for (const ConnectionEntry& connection : connections) {
    for (PeerPlugin* plugin : std::vector<PeerPlugin*>(plugins_)) {
      plugin->onClosedConnection(connection.address, connection.guid);
    }
  }
  stopEngine(blockDuration);
  active_ = false;
  bound_ = UNASSIGNED_SYSTEM_ADDRESS;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  for (Packet* packet : shared_->received) {
    DeallocatePacket(packet);
  }
  shared_->received.clear();
  shared_->commands.clear();
  shared_->connections.clear();
  shared_->pendingConnects.clear();
}

void RakPeer::SetMaximumIncomingConnections(unsigned short numberAllowed) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.maxIncoming = numberAllowed;
  ++shared_->settingsVersion;
}

unsigned short RakPeer::GetMaximumIncomingConnections() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->settings.maxIncoming;
}

void RakPeer::SetIncomingPassword(const char* passwordData, int passwordDataLength) {
  std::string password;
  if (passwordData != nullptr && passwordDataLength > 0) {
    std::size_t length = static_cast<std::size_t>(passwordDataLength);
    if (length > wire::kMaxPasswordLength) {
      netLog("SetIncomingPassword: password cut to %zu bytes", wire::kMaxPasswordLength);
      length = wire::kMaxPasswordLength;
    }
    password.assign(passwordData, length);
  }
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.password = std::move(password);
  ++shared_->settingsVersion;
}

ConnectionAttemptResult RakPeer::Connect(const char* host, unsigned short remotePort,
                                         const char* passwordData, int passwordDataLength,
                                         PublicKey* publicKey, unsigned connectionSocketIndex,
                                         unsigned sendConnectionAttemptCount,
                                         unsigned timeBetweenSendConnectionAttemptsMS, TimeMS timeoutTime) {
  if (publicKey != nullptr) {
    return SECURITY_INITIALIZATION_FAILED;
  }
  if (!active_ || host == nullptr || *host == '\0' || remotePort == 0 || connectionSocketIndex != 0 ||
      sendConnectionAttemptCount == 0 || passwordDataLength < 0 ||
      static_cast<std::size_t>(passwordDataLength) > wire::kMaxPasswordLength ||
      (passwordData == nullptr && passwordDataLength > 0)) {
    return INVALID_PARAMETER;
  }
  SystemAddress address;
  if (!address.FromStringExplicitPort(host, remotePort)) {
    return CANNOT_RESOLVE_DOMAIN_NAME;
  }
  PeerCommand command;
  command.kind = PeerCommand::Kind::Connect;
  command.target = AddressOrGUID(address);
  if (passwordDataLength > 0) {
    command.password.assign(passwordData, static_cast<std::size_t>(passwordDataLength));
  }
  command.attempts = sendConnectionAttemptCount;
  command.interval = timeBetweenSendConnectionAttemptsMS;
  command.timeout = timeoutTime;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (findConnection(AddressOrGUID(address)) != nullptr) {
      return ALREADY_CONNECTED_TO_ENDPOINT;
    }
    auto& pending = shared_->pendingConnects;
    if (std::find(pending.begin(), pending.end(), address) != pending.end()) {
      return CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS;
    }
    pending.push_back(address);
    shared_->commands.push_back(std::move(command));
  }
  shared_->wake();
  return CONNECTION_ATTEMPT_STARTED;
}

void RakPeer::CloseConnection(const AddressOrGUID target, bool sendDisconnectionNotification, unsigned char,
                              PacketPriority) {
  if (!active_) {
    return;
  }
  bool connected = false;
  SystemAddress address;
  RakNetGUID guid;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    PeerCommand command;
    command.kind = PeerCommand::Kind::Close;
    command.notify = sendDisconnectionNotification;
    if (const ConnectionEntry* entry = findConnection(target)) {
      connected = true;
      address = entry->address;
      guid = entry->guid;
      command.target = AddressOrGUID(guid);
      std::erase_if(shared_->connections, [&](const ConnectionEntry& e) { return e.guid == guid; });
    } else {
      // Cancels an attempt still in progress.
      auto& pending = shared_->pendingConnects;
      const auto it = std::find(pending.begin(), pending.end(), target.systemAddress);
      if (it == pending.end()) {
        return;
      }
      pending.erase(it);
      command.target = AddressOrGUID(target.systemAddress);
    }
    shared_->commands.push_back(std::move(command));
  }
  shared_->wake();
  if (connected) {
    for (PeerPlugin* plugin : std::vector<PeerPlugin*>(plugins_)) {
      plugin->onClosedConnection(address, guid);
    }
  }
}

std::uint32_t RakPeer::Send(const BitStream* bitStream, PacketPriority priority,
                            PacketReliability reliability, char orderingChannel,
                            const AddressOrGUID systemIdentifier, bool broadcast) {
  if (bitStream == nullptr) {
    return 0;
  }
  return queueSend(wire::kUser, reinterpret_cast<const char*>(bitStream->GetData()),
                   static_cast<int>(bitStream->GetNumberOfBytesUsed()), priority, reliability,
                   orderingChannel, systemIdentifier, broadcast);
}

std::uint32_t RakPeer::Send(const char* data, const int length, PacketPriority priority,
                            PacketReliability reliability, char orderingChannel,
                            const AddressOrGUID systemIdentifier, bool broadcast) {
  return queueSend(wire::kUser, data, length, priority, reliability, orderingChannel, systemIdentifier,
                   broadcast);
}

std::uint32_t RakPeer::sendPluginMessage(const BitStream* bitStream, PacketPriority priority,
                                         PacketReliability reliability, char orderingChannel,
                                         const AddressOrGUID systemIdentifier, bool broadcast) {
  if (bitStream == nullptr) {
    return 0;
  }
  return queueSend(wire::kPlugin, reinterpret_cast<const char*>(bitStream->GetData()),
                   static_cast<int>(bitStream->GetNumberOfBytesUsed()), priority, reliability,
                   orderingChannel, systemIdentifier, broadcast);
}

std::uint32_t RakPeer::queueSend(unsigned char frameKind, const char* data, int length,
                                 PacketPriority priority, PacketReliability reliability, char orderingChannel,
                                 const AddressOrGUID& target, bool broadcast) {
  if (!active_ || data == nullptr || length <= 0 || priority < IMMEDIATE_PRIORITY ||
      priority >= NUMBER_OF_PRIORITIES || reliability < UNRELIABLE ||
      reliability >= NUMBER_OF_RELIABILITIES || orderingChannel < 0 ||
      orderingChannel >= NUMBER_OF_ORDERED_STREAMS) {
    return 0;
  }
  PeerCommand command;
  command.kind = PeerCommand::Kind::Send;
  command.target = target;
  command.broadcast = broadcast;
  command.frame.reserve(static_cast<std::size_t>(length) + 1);
  command.frame.push_back(frameKind);
  command.frame.insert(command.frame.end(), data, data + length);
  command.reliability = reliability;
  command.orderingChannel = static_cast<unsigned char>(orderingChannel);
  command.priority = priority;
  command.queuedAt = clock_();
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (!broadcast && findConnection(target) == nullptr) {
      return 0; // nobody to send to
    }
    shared_->commands.push_back(std::move(command));
  }
  if (priority == IMMEDIATE_PRIORITY) {
    shared_->wake();
  }
  if (++sendNumber_ == 0) {
    ++sendNumber_;
  }
  return sendNumber_;
}

Packet* RakPeer::Receive() {
  for (PeerPlugin* plugin : std::vector<PeerPlugin*>(plugins_)) {
    plugin->update();
  }
  for (;;) {
    Packet* packet = nullptr;
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      if (shared_->received.empty()) {
        return nullptr;
      }
      packet = shared_->received.front();
      shared_->received.pop_front();
    }
    if (!packet->pluginsSeen_) {
      packet->pluginsSeen_ = true;
      const std::vector<PeerPlugin*> plugins(plugins_);
      if (!packet->internal_) {
        const unsigned char id = packet->data[0];
        for (PeerPlugin* plugin : plugins) {
          if (id == ID_CONNECTION_REQUEST_ACCEPTED || id == ID_NEW_INCOMING_CONNECTION) {
            plugin->onNewConnection(packet->systemAddress, packet->guid, id == ID_NEW_INCOMING_CONNECTION);
          } else if (id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) {
            plugin->onClosedConnection(packet->systemAddress, packet->guid);
          }
        }
      }
      bool consumed = false;
      for (PeerPlugin* plugin : plugins) {
        if (plugin->onReceive(packet) == PluginReceiveResult::Consumed) {
          consumed = true;
          break;
        }
      }
      if (consumed) {
        DeallocatePacket(packet);
        continue;
      }
    }
    if (packet->internal_) {
      DeallocatePacket(packet); // no plug-in wanted it
      continue;
    }
    return packet;
  }
}

Packet* RakPeer::allocatePacket(unsigned int length, bool internal) {
  auto* packet = new Packet();
  packet->data = new unsigned char[length > 0 ? length : 1];
  packet->length = length;
  packet->bitSize = length * 8;
  packet->internal_ = internal;
  return packet;
}

void RakPeer::DeallocatePacket(Packet* packet) {
  if (packet != nullptr) {
    delete[] packet->data;
    delete packet;
  }
}

void RakPeer::PushBackPacket(Packet* packet, bool pushAtHead) {
  if (packet == nullptr) {
    return;
  }
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (pushAtHead) {
    shared_->received.push_front(packet);
  } else {
    shared_->received.push_back(packet);
  }
}

bool RakPeer::Ping(const char* host, unsigned short remotePort, bool onlyReplyOnAcceptingConnections,
                   unsigned connectionSocketIndex) {
  SystemAddress address;
  if (!active_ || connectionSocketIndex != 0 || !address.FromStringExplicitPort(host, remotePort)) {
    return false;
  }
  PeerCommand command;
  command.kind = PeerCommand::Kind::Ping;
  command.target = AddressOrGUID(address);
  command.onlyIfAccepting = onlyReplyOnAcceptingConnections;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->commands.push_back(std::move(command));
  }
  shared_->wake();
  return true;
}

void RakPeer::SetOfflinePingResponse(const char* data, const unsigned int length) {
  wire::Bytes response;
  if (data != nullptr && length > 0) {
    std::size_t kept = length;
    if (kept > wire::kMaxOfflineResponse) {
      netLog("SetOfflinePingResponse: %u bytes cut to %zu", length, wire::kMaxOfflineResponse);
      kept = wire::kMaxOfflineResponse;
    }
    response.assign(data, data + kept);
  }
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.offlineResponse = std::move(response);
  ++shared_->settingsVersion;
}

void RakPeer::SetOccasionalPing(bool doPing) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.occasionalPing = doPing;
  ++shared_->settingsVersion;
}

void RakPeer::SetUnreliableTimeout(TimeMS timeoutMS) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.unreliableTimeout = timeoutMS;
  ++shared_->settingsVersion;
}

const ConnectionEntry* RakPeer::findConnection(const AddressOrGUID& target) const {
  for (const ConnectionEntry& entry : shared_->connections) {
    if (target.rakNetGuid != UNASSIGNED_RAKNET_GUID ? entry.guid == target.rakNetGuid
                                                    : entry.address == target.systemAddress) {
      return &entry;
    }
  }
  return nullptr;
}

int RakPeer::GetAveragePing(const AddressOrGUID systemIdentifier) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  const ConnectionEntry* entry = findConnection(systemIdentifier);
  return entry != nullptr ? entry->averagePing : -1;
}

RakNetStatistics* RakPeer::GetStatistics(const SystemAddress systemAddress, RakNetStatistics* rns) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  const ConnectionEntry* entry = findConnection(AddressOrGUID(systemAddress));
  if (entry == nullptr) {
    return nullptr;
  }
  RakNetStatistics* out = rns != nullptr ? rns : &statistics_;
  *out = entry->statistics;
  return out;
}

SystemAddress RakPeer::GetSystemAddressFromIndex(unsigned int index) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  for (const ConnectionEntry& entry : shared_->connections) {
    if (entry.slot == index) {
      return entry.address;
    }
  }
  return UNASSIGNED_SYSTEM_ADDRESS;
}

unsigned short RakPeer::NumberOfConnections() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return static_cast<unsigned short>(shared_->connections.size());
}

void RakPeer::GetSystemList(std::vector<SystemAddress>& addresses, std::vector<RakNetGUID>& guids) const {
  std::vector<ConnectionEntry> entries;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    entries = shared_->connections;
  }
  std::sort(entries.begin(), entries.end(),
            [](const ConnectionEntry& a, const ConnectionEntry& b) { return a.slot < b.slot; });
  addresses.clear();
  guids.clear();
  for (const ConnectionEntry& entry : entries) {
    addresses.push_back(entry.address);
    guids.push_back(entry.guid);
  }
}

void RakPeer::AttachPlugin(PeerPlugin* plugin) {
  if (plugin == nullptr || std::find(plugins_.begin(), plugins_.end(), plugin) != plugins_.end()) {
    return;
  }
  plugins_.push_back(plugin);
  plugin->onAttach(this);
}

void RakPeer::DetachPlugin(PeerPlugin* plugin) {
  const auto it = std::find(plugins_.begin(), plugins_.end(), plugin);
  if (it != plugins_.end()) {
    plugins_.erase(it);
    plugin->onDetach();
  }
}

void RakPeer::setGuid(RakNetGUID guid) {
  if (active_) {
    netLog("setGuid: ignored while the peer runs");
    return;
  }
  if (guid.g == 0 || guid.g == ~std::uint64_t{0}) {
    return;
  }
  guid_ = guid;
}

void RakPeer::setClock(std::function<Time()> clock) {
  if (active_) {
    netLog("setClock: ignored while the peer runs");
    return;
  }
  clock_ = clock ? std::move(clock) : std::function<Time()>(&GetTime);
}

void RakPeer::setTimeoutTime(TimeMS timeoutMS) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.timeoutTime = timeoutMS > 0 ? timeoutMS : 1;
  ++shared_->settingsVersion;
}

void RakPeer::setPingInterval(TimeMS intervalMS) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.pingInterval = intervalMS > 0 ? intervalMS : 1;
  ++shared_->settingsVersion;
}

void RakPeer::setBroadcastAddress(const char* host) {
  SystemAddress address;
  if (!address.FromStringExplicitPort(host, 0)) {
    netLog("setBroadcastAddress: cannot resolve \"%s\"", host != nullptr ? host : "");
    return;
  }
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->settings.broadcastIp = address.ipv4NetworkOrder();
  ++shared_->settingsVersion;
}

std::uint64_t RakPeer::markOutgoing() {
  std::uint64_t mark = 0;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // The step under way may have taken the commands before this call; the
    // one after it takes them and sends what they made.
    mark = shared_->stepsDone + 2;
  }
  if (active_) {
    shared_->wake();
  }
  return mark;
}

bool RakPeer::waitOutgoing(std::uint64_t mark, unsigned maxWaitMs) {
  if (!active_) {
    return false;
  }
  std::unique_lock<std::mutex> lock(shared_->mutex);
  // A goodbye behind unacknowledged reliable data goes out only once the
  // other machine has acknowledged that data: wait for it too.
  return shared_->stepped.wait_for(lock, std::chrono::milliseconds(maxWaitMs), [&] {
    return shared_->stepsDone >= mark && shared_->goodbyesHeldBack == 0;
  });
}

} // namespace RakNet
