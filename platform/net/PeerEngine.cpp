#include "net/PeerEngine.h"

#include "net/ConnectDatagram.h"
#include "net/MessageIdentifiers.h"
#include "net/NetLog.h"
#include "net/OverrideRegistry.h"
#include "net/RakPeer.h"
#include "net/SocketLayer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <enet/enet.h>
#include <enet/time.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <shared_mutex>
#include <sys/socket.h>

namespace RakNet {

namespace {

// ENet channels. Each RakNet ordering channel has one ENet channel for its
// reliable traffic and another for its unreliable sequenced traffic, because
// ENet holds unreliable packets back behind reliable ones of their channel.
constexpr enet_uint8 kChannelControl = 0;    // handshake, reliable
constexpr enet_uint8 kChannelPing = 1;       // pings, unsequenced
constexpr enet_uint8 kChannelReliable = 2;   // RELIABLE
constexpr enet_uint8 kChannelUnreliable = 3; // UNRELIABLE, unsequenced
constexpr enet_uint8 kChannelOrderedBase = 4;
constexpr enet_uint8 kChannelSequencedBase = kChannelOrderedBase + NUMBER_OF_ORDERED_STREAMS;
constexpr std::size_t kChannelCount = kChannelSequencedBase + NUMBER_OF_ORDERED_STREAMS;

// ENet fills a datagram up to its MTU and then appends its checksum: the MTU
// leaves room for it, so that no datagram is larger than the override path
// carries.
constexpr enet_uint32 kMtu = SocketLayerOverride::kMaxDatagramSize - sizeof(enet_uint32);
constexpr std::size_t kSparePeers = 4; // ENet peers beyond the limit, to answer refused attempts
constexpr std::size_t kMaxPacketSize = 16u << 20;
constexpr int kTickMs = 5;
constexpr Time kPublishIntervalMs = 20;
constexpr Time kRelayIdleMs = 30000;
// An incoming connection that has not finished its handshake (ENet's and
// ours) within this time is dropped, whatever the connection time-out: a
// peer that only sends connect packets must not hold a place for long.
constexpr TimeMS kHandshakeTimeMs = 3000;
// Unfinished incoming connections one network address may hold at once;
// further connect packets from it are dropped until one finishes or expires.
constexpr unsigned kHalfOpenPerAddress = 4;
// An outgoing attempt starts over at most this many times in its window,
// and not more often than every kRetryAtLeastMs.
constexpr Time kAttemptsPerWindow = 4;
constexpr Time kRetryAtLeastMs = 1000;
// Unfinished connections dropped for room are logged at most this often.
constexpr std::uint64_t kEvictionLogEveryMs = 2000;
// A reliable command lost again and again is sent again at least this often
// (or as often as a quarter of the time-out, when that is shorter).
constexpr enet_uint32 kLongestResendWaitMs = 1000;

// An ENet peer that a remote is connecting through and that has not yet
// reached us as a connection.
bool isHalfOpen(const ENetPeer& peer) {
  return peer.data == nullptr && (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                                  peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
                                  peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED);
}

std::uint64_t steadyMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

thread_local PeerEngine* currentEngine = nullptr;

int ENET_CALLBACK interceptCallback(ENetHost*, ENetEvent*) {
  return currentEngine != nullptr ? currentEngine->interceptDatagram() : 0;
}

SystemAddress fromEnet(const ENetAddress& address) {
  return SystemAddress::fromIpv4(address.host, address.port);
}

ENetAddress toEnet(const SystemAddress& address) {
  ENetAddress out;
  out.host = address.ipv4NetworkOrder();
  out.port = address.GetPort();
  return out;
}

bool matches(const SystemAddress& address, RakNetGUID guid, const AddressOrGUID& target) {
  if (target.rakNetGuid != UNASSIGNED_RAKNET_GUID) {
    return guid == target.rakNetGuid;
  }
  return target.systemAddress != UNASSIGNED_SYSTEM_ADDRESS && address == target.systemAddress;
}

void channelAndFlags(PacketReliability reliability, unsigned char orderingChannel, enet_uint8& channel,
                     enet_uint32& flags) {
  switch (reliability) {
  case UNRELIABLE:
    channel = kChannelUnreliable;
    flags = ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    break;
  case UNRELIABLE_SEQUENCED:
    channel = static_cast<enet_uint8>(kChannelSequencedBase + orderingChannel);
    flags = ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    break;
  case RELIABLE:
    channel = kChannelReliable;
    flags = ENET_PACKET_FLAG_RELIABLE;
    break;
  default: // RELIABLE_ORDERED, RELIABLE_SEQUENCED: in order, so never out of sequence
    channel = static_cast<enet_uint8>(kChannelOrderedBase + orderingChannel);
    flags = ENET_PACKET_FLAG_RELIABLE;
    break;
  }
}

// An application message: its id (after an optional time stamp) is one of
// the application's own.
bool isApplicationMessage(const unsigned char* data, std::size_t length) {
  constexpr std::size_t kStamped = 1 + 8;
  if (length > 0 && data[0] == ID_TIMESTAMP) {
    return length > kStamped && data[kStamped] >= ID_USER_PACKET_ENUM;
  }
  return length > 0 && data[0] >= ID_USER_PACKET_ENUM;
}

bool isRefusal(unsigned char id) {
  return id == ID_ALREADY_CONNECTED || id == ID_NO_FREE_INCOMING_CONNECTIONS || id == ID_INVALID_PASSWORD ||
         id == ID_INCOMPATIBLE_PROTOCOL_VERSION;
}

} // namespace

PeerEngine::PeerEngine(PeerShared& shared, Config config) : shared_(shared), config_(std::move(config)) {
  slots_.assign(config_.maxConnections, false);
}

PeerEngine::~PeerEngine() {
  closeHost();
}

void PeerEngine::run(std::promise<EngineStart> started) {
  static std::once_flag enetReady;
  std::call_once(enetReady, [] { enet_initialize(); });
  currentEngine = this;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    settings_ = shared_.settings;
    settingsVersion_ = shared_.settingsVersion;
  }
  EngineStart start;
  if (!openHost(start)) {
    started.set_value(start);
    currentEngine = nullptr;
    return;
  }
  start.ok = true;
  start.bound = bound_;
  started.set_value(start);

  while (!shared_.stopRequested.load()) {
    step(false);
    waitForWork(kTickMs);
  }
  shutdownConnections();
  closeHost();
  currentEngine = nullptr;
}

bool PeerEngine::openHost(EngineStart& start) {
  ENetAddress address;
  address.host = ENET_HOST_ANY;
  address.port = config_.socket.port;
  if (config_.socket.hostAddress[0] != '\0') {
    in_addr parsed{};
    if (inet_pton(AF_INET, config_.socket.hostAddress, &parsed) != 1) {
      netLog("Startup: local address \"%s\" is not an IPv4 address", config_.socket.hostAddress);
      return false;
    }
    address.host = parsed.s_addr;
  }
  host_ = enet_host_create(&address, config_.maxConnections + kSparePeers, kChannelCount, 0, 0);
  if (host_ == nullptr) {
    start.portInUse =
        config_.socket.port != 0 && SocketLayer::IsPortInUse(config_.socket.port, config_.socket.hostAddress);
    return false;
  }
  host_->mtu = kMtu;
  // Peers take the host's MTU when they are reset; the ones made with the host still have the default.
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    enet_peer_reset(&host_->peers[i]);
  }
  halfOpen_.assign(host_->peerCount, HalfOpen{});
  // Every datagram carries ENet's CRC32: one with a bit changed on the way is
  // dropped (and resent when it was reliable) instead of reaching the game.
  host_->checksum = enet_crc32;
  host_->intercept = &interceptCallback;
  host_->maximumPacketSize = kMaxPacketSize;

  sockaddr_in local{};
  socklen_t size = sizeof(local);
  ::getsockname(host_->socket, reinterpret_cast<sockaddr*>(&local), &size);
  bound_ = SystemAddress::fromIpv4(local.sin_addr.s_addr, ntohs(local.sin_port));
  selfReach_ = local.sin_addr.s_addr == htonl(INADDR_ANY)
                   ? SystemAddress::fromIpv4(htonl(INADDR_LOOPBACK), bound_.GetPort())
                   : bound_;
  return true;
}

void PeerEngine::closeHost() {
  relays_.clear();
  for (auto& remote : remotes_) {
    if (remote->enet != nullptr) {
      remote->enet->data = nullptr;
    }
  }
  remotes_.clear();
  if (host_ != nullptr) {
    enet_host_destroy(host_);
    host_ = nullptr;
  }
}

void PeerEngine::step(bool stopping) {
  OverrideRegistry& registry = OverrideRegistry::instance();
  std::shared_lock<std::shared_mutex> overrideGuard(registry.lock());
  override_ = registry.currentWhileLocked();
  syncOverride();
  if (!stopping) {
    takeCommands();
  }
  receiveFromOverride();
  service(stopping);
  if (!stopping) {
    checkTimers();
  }
  keepResendsWithinTimeout();
  enet_host_flush(host_);
  pumpRelays();
  publish(false);
  override_ = nullptr;
  std::size_t heldBack = 0;
  for (const std::unique_ptr<Remote>& remote : remotes_) {
    if (remote->state == State::Closing && remote->enet != nullptr &&
        (remote->enet->state == ENET_PEER_STATE_DISCONNECT_LATER ||
         !enet_list_empty(&remote->enet->outgoingCommands))) {
      ++heldBack;
    }
  }
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.goodbyesHeldBack = heldBack;
    ++shared_.stepsDone;
  }
  shared_.stepped.notify_all();
}

void PeerEngine::waitForWork(int timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(2 + relays_.size());
  fds.push_back(pollfd{shared_.wakeHandle(), POLLIN, 0});
  fds.push_back(pollfd{host_->socket, POLLIN, 0});
  for (const auto& relay : relays_) {
    fds.push_back(pollfd{relay->handle(), POLLIN, 0});
  }
  ::poll(fds.data(), fds.size(), timeoutMs);
  if (fds[0].revents != 0) {
    shared_.drainWake();
  }
}

// ---------------------------------------------------------------- commands

void PeerEngine::takeCommands() {
  std::deque<PeerCommand> commands;
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    commands.swap(shared_.commands);
  }
  refreshSettings();
  for (const PeerCommand& command : commands) {
    switch (command.kind) {
    case PeerCommand::Kind::Connect:
      connect(command);
      break;
    case PeerCommand::Kind::Send:
      send(command);
      break;
    case PeerCommand::Kind::Close:
      close(command);
      break;
    case PeerCommand::Kind::Ping:
      offlinePing(command);
      break;
    }
  }
}

void PeerEngine::refreshSettings() {
  {
    std::lock_guard<std::mutex> lock(shared_.mutex);
    if (shared_.settingsVersion == settingsVersion_) {
      return;
    }
    settings_ = shared_.settings;
    settingsVersion_ = shared_.settingsVersion;
  }
  for (auto& remote : remotes_) {
    if (remote->state == State::Connected || remote->state == State::Welcomed) {
      applyTimeouts(*remote);
    }
  }
}

void PeerEngine::connect(const PeerCommand& command) {
  const SystemAddress& address = command.target.systemAddress;
  if (Remote* existing = findRemote(AddressOrGUID(address), false)) {
    if (existing->state != State::Connecting) {
      clearPending(address);
    }
    return;
  }
  if (usedCount() >= config_.maxConnections) {
    netLog("Connect to %s: every connection slot is in use", address.ToString());
    clearPending(address);
    notify(ID_CONNECTION_ATTEMPT_FAILED, address, UNASSIGNED_RAKNET_GUID);
    return;
  }
  if (overrideInstalled_ && relayFor(address, false) == nullptr) {
    clearPending(address);
    notify(ID_CONNECTION_ATTEMPT_FAILED, address, UNASSIGNED_RAKNET_GUID);
    return;
  }
  auto remote = std::make_unique<Remote>();
  remote->address = address;
  remote->state = State::Connecting;
  remote->password = command.password;
  remote->timeout = command.timeout;
  remote->viaOverride = overrideInstalled_;
  const Time now = config_.clock();
  const Time window = static_cast<Time>(command.attempts) * command.interval;
  remote->deadline = now + window;
  // Within its window an attempt that hears no welcome starts over with a
  // fresh connection: the remote may have dropped the first one (a full
  // table, a lost handshake) and would never answer it.
  remote->retryEvery = std::max<Time>(kRetryAtLeastMs, window / kAttemptsPerWindow);
  if (!startAttempt(*remote, now)) {
    clearPending(address);
    notify(ID_CONNECTION_ATTEMPT_FAILED, address, UNASSIGNED_RAKNET_GUID);
    return;
  }
  remotes_.push_back(std::move(remote));
}

bool PeerEngine::startAttempt(Remote& remote, Time now) {
  if (remote.enet != nullptr) {
    // Tells the remote to let go of the unfinished connection.
    remote.enet->data = nullptr;
    enet_peer_disconnect_now(remote.enet, 0);
    remote.enet = nullptr;
  }
  SystemAddress wireAddress = remote.address;
  if (overrideInstalled_) {
    OverrideRelay* relay = relayFor(remote.address, false);
    if (relay == nullptr) {
      return false;
    }
    wireAddress = relay->localAddress();
  }
  const ENetAddress target = toEnet(wireAddress);
  ENetPeer* peer = enet_host_connect(host_, &target, kChannelCount, wire::kProtocolMagic);
  if (peer == nullptr) {
    return false;
  }
  const Time left = remote.deadline > now ? remote.deadline - now : 1;
  enet_peer_timeout(peer, 0, static_cast<enet_uint32>(left), static_cast<enet_uint32>(left));
  peer->data = &remote;
  remote.enet = peer;
  remote.retryAt = now + remote.retryEvery;
  return true;
}

void PeerEngine::send(const PeerCommand& command) {
  const bool unreliable = command.reliability == UNRELIABLE || command.reliability == UNRELIABLE_SEQUENCED;
  if (unreliable && settings_.unreliableTimeout > 0 &&
      config_.clock() > command.queuedAt + settings_.unreliableTimeout) {
    return; // waited longer than the unreliable time-out
  }
  std::vector<Remote*> targets;
  if (command.broadcast) {
    for (auto& remote : remotes_) {
      if (remote->state == State::Connected && !matches(remote->address, remote->guid, command.target)) {
        targets.push_back(remote.get());
      }
    }
  } else if (Remote* remote = findRemote(command.target, true)) {
    targets.push_back(remote);
  }
  if (targets.empty()) {
    return;
  }
  if (command.frame.size() > kMaxPacketSize) {
    netLog("Send: message of %zu bytes exceeds the %zu-byte limit; dropped", command.frame.size(),
           kMaxPacketSize);
    return;
  }
  enet_uint8 channel = 0;
  enet_uint32 flags = 0;
  channelAndFlags(command.reliability, command.orderingChannel, channel, flags);
  ENetPacket* packet = enet_packet_create(command.frame.data(), command.frame.size(), flags);
  if (packet == nullptr) {
    return;
  }
  for (Remote* remote : targets) {
    enet_peer_send(remote->enet, channel, packet);
  }
  if (packet->referenceCount == 0) {
    enet_packet_destroy(packet);
  }
}

void PeerEngine::close(const PeerCommand& command) {
  Remote* remote = findRemote(command.target, false);
  if (remote == nullptr) {
    return;
  }
  if (remote->state == State::Connected && command.notify) {
    enet_peer_disconnect_later(remote->enet, wire::kCloseData);
    remote->state = State::Closing;
    if (remote->slot >= 0) {
      slots_[static_cast<std::size_t>(remote->slot)] = false;
      remote->slot = -1;
    }
  } else {
    if (remote->state == State::Connecting) {
      clearPending(remote->address);
    }
    enet_peer_reset(remote->enet);
    removeRemote(remote);
  }
  publish(true);
}

void PeerEngine::offlinePing(const PeerCommand& command) {
  SystemAddress to = command.target.systemAddress;
  if (to.ipv4NetworkOrder() == 0xFFFFFFFFu) {
    to = SystemAddress::fromIpv4(settings_.broadcastIp, to.GetPort());
  }
  wire::OfflinePing ping;
  ping.onlyIfAccepting = command.onlyIfAccepting;
  ping.time = static_cast<std::uint32_t>(config_.clock());
  ping.guid = config_.guid.g;
  sendRaw(to, wire::WireFormat::encodeOfflinePing(ping));
}

// ---------------------------------------------------------------- ENet events

void PeerEngine::service(bool stopping) {
  ENetEvent event;
  while (enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (stopping) {
        enet_peer_disconnect_now(event.peer, 0);
        if (event.peer->data != nullptr) {
          removeRemote(static_cast<Remote*>(event.peer->data));
        }
      } else {
        onConnect(event);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      if (auto* remote = static_cast<Remote*>(event.peer->data)) {
        onReceive(*remote, event.packet->data, event.packet->dataLength, stopping);
      }
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      onDisconnect(event);
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
    }
  }
}

void PeerEngine::onConnect(ENetEvent& event) {
  ENetPeer* peer = event.peer;
  if (auto* remote = static_cast<Remote*>(peer->data)) {
    if (remote->state == State::Connecting) {
      wire::Hello hello;
      hello.magic = wire::kProtocolMagic;
      hello.version = wire::kProtocolVersion;
      hello.guid = config_.guid.g;
      hello.time = config_.clock();
      hello.password = remote->password;
      sendFrame(*remote, wire::WireFormat::encodeHello(hello), kChannelControl, ENET_PACKET_FLAG_RELIABLE);
    }
    return;
  }
  const SystemAddress address = gameAddress(fromEnet(peer->address));
  if (event.data != wire::kProtocolMagic) {
    netLog("refused a connection from %s that does not speak this protocol", address.ToString());
    enet_peer_disconnect_now(peer, 0);
    return;
  }
  auto remote = std::make_unique<Remote>();
  remote->enet = peer;
  remote->address = address;
  remote->incoming = true;
  remote->state = State::AwaitingHello;
  remote->deadline = config_.clock() + std::min<Time>(settings_.timeoutTime, kHandshakeTimeMs);
  remote->viaOverride = overrideInstalled_;
  peer->data = remote.get();
  applyTimeouts(*remote);
  remotes_.push_back(std::move(remote));
}

void PeerEngine::onReceive(Remote& remote, const unsigned char* data, std::size_t length, bool stopping) {
  if (stopping || remote.state == State::Closing) {
    return;
  }
  if (length == 0) {
    if (admitLine(droppedFrames_, "dropped frames"))
      netLog("dropped an empty frame from %s", remote.address.ToString());
    return;
  }
  const Time now = config_.clock();
  switch (data[0]) {
  case wire::kHello:
    if (remote.incoming && remote.state == State::AwaitingHello) {
      onHello(remote, data, length);
    }
    return;
  case wire::kWelcome:
    if (!remote.incoming && remote.state == State::Connecting) {
      onWelcome(remote, data, length);
    }
    return;
  case wire::kReject:
    if (!remote.incoming && remote.state == State::Connecting) {
      onReject(remote, data, length);
    }
    return;
  case wire::kConfirm: {
    const auto confirm = wire::WireFormat::decodeConfirm(data, length);
    if (!confirm) {
      if (admitLine(droppedFrames_, "dropped frames"))
        netLog("dropped a malformed confirmation from %s", remote.address.ToString());
      return;
    }
    if (remote.state == State::Welcomed || remote.state == State::Connected) {
      remote.clock.addFromHandshake(confirm->echo, confirm->time, now);
    }
    if (remote.state == State::Welcomed) {
      finishIncoming(remote);
    }
    return;
  }
  case wire::kPing: {
    const auto time = wire::WireFormat::decodePing(data, length);
    if (!time) {
      if (admitLine(droppedFrames_, "dropped frames"))
        netLog("dropped a malformed ping from %s", remote.address.ToString());
      return;
    }
    if (remote.state == State::Welcomed) {
      finishIncoming(remote);
    }
    if (remote.state == State::Connected) {
      sendFrame(remote, wire::WireFormat::encodePong(wire::TimePair{*time, now}), kChannelPing,
                ENET_PACKET_FLAG_UNSEQUENCED);
    }
    return;
  }
  case wire::kPong: {
    const auto pong = wire::WireFormat::decodePong(data, length);
    if (!pong) {
      if (admitLine(droppedFrames_, "dropped frames"))
        netLog("dropped a malformed ping reply from %s", remote.address.ToString());
      return;
    }
    if (remote.state == State::Connected) {
      remote.clock.add(pong->echo, pong->time, now);
      // A late answer (the link or either side stalled for a while) brings
      // the next ping forward: the average ping shows within a round trip
      // whether the link answers promptly again (see ClockSamples). No
      // sooner than a quarter interval after the last one, whatever the
      // remote sends.
      const Time quarter = settings_.pingInterval / 4;
      if (now >= pong->echo && now - pong->echo > quarter) {
        remote.nextPing = std::min(remote.nextPing, std::max(now, remote.lastPingAt + quarter));
      }
    }
    return;
  }
  case wire::kUser:
  case wire::kPlugin:
    if (remote.state == State::Welcomed) {
      finishIncoming(remote);
    }
    if (remote.state == State::Connected) {
      deliverFrame(remote, data, length, data[0] == wire::kPlugin);
    } else {
      if (admitLine(droppedFrames_, "dropped frames"))
        netLog("dropped a message from %s before its connection completed", remote.address.ToString());
    }
    return;
  default:
    if (admitLine(droppedFrames_, "dropped frames"))
      netLog("dropped a frame of unknown kind %u from %s", static_cast<unsigned>(data[0]),
             remote.address.ToString());
    return;
  }
}

void PeerEngine::onHello(Remote& remote, const unsigned char* data, std::size_t length) {
  refreshSettings(); // a limit or password set just now applies
  const auto hello = wire::WireFormat::decodeHello(data, length);
  unsigned char refusal = 0;
  if (!hello || hello->magic != wire::kProtocolMagic || hello->version != wire::kProtocolVersion) {
    netLog("refused %s: incompatible protocol", remote.address.ToString());
    refusal = ID_INCOMPATIBLE_PROTOCOL_VERSION;
  } else {
    Remote* earlier = findRemote(AddressOrGUID(RakNetGUID(hello->guid)), false);
    if (earlier != nullptr && earlier->incoming && earlier->state == State::Welcomed) {
      if (hello->time < earlier->helloTime) {
        // A late hello of an attempt the connector has already given up
        // for the welcomed one (it sends a hello only while an attempt is
        // its current one, so a later attempt's hello is never older): the
        // newer attempt keeps its place.
        netLog("ignored a late hello of an earlier connection attempt from %s", remote.address.ToString());
        enet_peer_disconnect_later(remote.enet, 0);
        remote.state = State::Closing;
        return;
      }
      // The connector started over before our welcome reached it: this
      // attempt replaces the unfinished one (and its place).
      enet_peer_reset(earlier->enet);
      removeRemote(earlier);
      earlier = nullptr;
    }
    if (earlier != nullptr) {
      refusal = ID_ALREADY_CONNECTED;
    } else if (hello->password != settings_.password) {
      refusal = ID_INVALID_PASSWORD;
    } else if (!acceptingConnections()) {
      refusal = ID_NO_FREE_INCOMING_CONNECTIONS;
    }
  }
  if (refusal != 0) {
    sendFrame(remote, wire::WireFormat::encodeReject(wire::Reject{refusal, config_.guid.g}), kChannelControl,
              ENET_PACKET_FLAG_RELIABLE);
    enet_peer_disconnect_later(remote.enet, 0);
    remote.state = State::Closing;
    return;
  }
  remote.guid = RakNetGUID(hello->guid);
  remote.helloTime = hello->time;
  remote.slot = takeSlot();
  wire::Welcome welcome;
  welcome.guid = config_.guid.g;
  welcome.echo = hello->time;
  welcome.time = config_.clock();
  sendFrame(remote, wire::WireFormat::encodeWelcome(welcome), kChannelControl, ENET_PACKET_FLAG_RELIABLE);
  remote.state = State::Welcomed;
}

void PeerEngine::onWelcome(Remote& remote, const unsigned char* data, std::size_t length) {
  const auto welcome = wire::WireFormat::decodeWelcome(data, length);
  if (!welcome) {
    netLog("dropped a malformed welcome from %s", remote.address.ToString());
    return;
  }
  clearPending(remote.address);
  const RakNetGUID guid(welcome->guid);
  const int slot = findRemote(AddressOrGUID(guid), false) == nullptr ? takeSlot() : -1;
  if (slot < 0) {
    // Already connected to that peer under another address.
    enet_peer_disconnect(remote.enet, 0);
    remote.state = State::Closing;
    notify(ID_ALREADY_CONNECTED, remote.address, guid);
    return;
  }
  const Time now = config_.clock();
  remote.guid = guid;
  remote.slot = slot;
  remote.clock.addFromHandshake(welcome->echo, welcome->time, now);
  sendFrame(remote, wire::WireFormat::encodeConfirm(wire::TimePair{welcome->time, now}), kChannelControl,
            ENET_PACKET_FLAG_RELIABLE);
  // On the wire before the caller hears of the connection, so the acceptor
  // completes it even if this process ends right away.
  enet_host_flush(host_);
  remote.state = State::Connected;
  // A first ping at once: its sample replaces the handshake's.
  remote.nextPing = now;
  applyTimeouts(remote);
  notify(ID_CONNECTION_REQUEST_ACCEPTED, remote.address, remote.guid);
  publish(true);
}

void PeerEngine::onReject(Remote& remote, const unsigned char* data, std::size_t length) {
  const auto reject = wire::WireFormat::decodeReject(data, length);
  unsigned char id = reject ? reject->reason : 0;
  if (!isRefusal(id)) {
    netLog("malformed refusal from %s; reported as a failed attempt", remote.address.ToString());
    id = ID_CONNECTION_ATTEMPT_FAILED;
  }
  clearPending(remote.address);
  notify(id, remote.address, reject ? RakNetGUID(reject->guid) : UNASSIGNED_RAKNET_GUID);
  enet_peer_disconnect(remote.enet, 0);
  remote.state = State::Closing;
}

void PeerEngine::finishIncoming(Remote& remote) {
  remote.state = State::Connected;
  remote.nextPing = config_.clock(); // a first ping at once, as on the connecting side
  notify(ID_NEW_INCOMING_CONNECTION, remote.address, remote.guid);
  publish(true);
}

void PeerEngine::deliverFrame(Remote& remote, const unsigned char* data, std::size_t length, bool plugin) {
  if (length < 2) {
    if (admitLine(droppedFrames_, "dropped frames"))
      netLog("dropped an empty message from %s", remote.address.ToString());
    return;
  }
  if (!plugin && !isApplicationMessage(data + 1, length - 1)) {
    // The ids below the application's are this layer's own notifications:
    // a remote must not be able to fake one (a disconnection, say).
    if (admitLine(droppedFrames_, "dropped frames"))
      netLog("dropped a message from %s that starts with the transport's id %u", remote.address.ToString(),
             static_cast<unsigned>(data[1]));
    return;
  }
  Packet* packet = RakPeer::allocatePacket(static_cast<unsigned>(length - 1), plugin);
  std::memcpy(packet->data, data + 1, length - 1);
  if (!plugin && packet->data[0] == ID_TIMESTAMP && packet->length >= 9) {
    // The sender's time, converted into our clock.
    Time remoteTime = 0;
    for (int i = 1; i <= 8; ++i) {
      remoteTime = (remoteTime << 8) | packet->data[i];
    }
    Time local = remote.clock.toLocal(remoteTime);
    for (int i = 8; i >= 1; --i) {
      packet->data[i] = static_cast<unsigned char>(local & 0xFF);
      local >>= 8;
    }
  }
  packet->systemAddress = remote.address;
  packet->guid = remote.guid;
  std::lock_guard<std::mutex> lock(shared_.mutex);
  shared_.received.push_back(packet);
}

void PeerEngine::onDisconnect(ENetEvent& event) {
  auto* remote = static_cast<Remote*>(event.peer->data);
  if (remote == nullptr) {
    return;
  }
  const State state = remote->state;
  const SystemAddress address = remote->address;
  const RakNetGUID guid = remote->guid;
  const TimeMS timeout = remote->timeout != 0 ? remote->timeout : settings_.timeoutTime;
  removeRemote(remote);
  if (state == State::Connecting) {
    clearPending(address);
    notify(ID_CONNECTION_ATTEMPT_FAILED, address, UNASSIGNED_RAKNET_GUID);
  } else if (state == State::Connected) {
    if (event.data != wire::kCloseData) {
      netLog("connection to %s lost: nothing sent to it was acknowledged within the time-out of %u ms",
             address.ToString(true), static_cast<unsigned>(timeout));
    }
    notify(event.data == wire::kCloseData ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST, address,
           guid);
  }
  publish(true);
}

void PeerEngine::expireHalfOpen() {
  const std::uint64_t now = steadyMs();
  for (std::size_t i = 0; i < host_->peerCount && i < halfOpen_.size(); ++i) {
    ENetPeer& peer = host_->peers[i];
    HalfOpen& seen = halfOpen_[i];
    if (!isHalfOpen(peer)) {
      seen.tracked = false;
      continue;
    }
    if (!seen.tracked || seen.connectId != peer.connectID) {
      seen = HalfOpen{true, peer.connectID, now};
      continue;
    }
    if (now - seen.since >= kHandshakeTimeMs) {
      netLog("dropped a connection attempt from %s: no handshake within %u ms",
             fromEnet(peer.address).ToString(), static_cast<unsigned>(kHandshakeTimeMs));
      enet_peer_reset(&peer);
      seen.tracked = false;
    }
  }
}

unsigned PeerEngine::halfOpenFrom(enet_uint32 host) const {
  unsigned count = 0;
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    count += isHalfOpen(host_->peers[i]) && host_->peers[i].address.host == host;
  }
  for (const auto& remote : remotes_) {
    count += remote->state == State::AwaitingHello && remote->enet != nullptr &&
             remote->enet->address.host == host;
  }
  return count;
}

void PeerEngine::checkTimers() {
  expireHalfOpen();
  const Time now = config_.clock();
  for (std::size_t i = 0; i < remotes_.size();) {
    Remote& remote = *remotes_[i];
    if (remote.state == State::Connecting && now < remote.deadline && now >= remote.retryAt &&
        remote.deadline - now >= remote.retryEvery / 2) {
      if (!startAttempt(remote, now)) {
        clearPending(remote.address);
        notify(ID_CONNECTION_ATTEMPT_FAILED, remote.address, UNASSIGNED_RAKNET_GUID);
        removeRemote(&remote);
        continue;
      }
    }
    if (remote.state == State::Connecting && now >= remote.deadline) {
      if (remote.enet != nullptr) {
        enet_peer_reset(remote.enet);
      }
      clearPending(remote.address);
      notify(ID_CONNECTION_ATTEMPT_FAILED, remote.address, UNASSIGNED_RAKNET_GUID);
      removeRemote(&remote);
      continue;
    }
    if (remote.state == State::AwaitingHello && now >= remote.deadline) {
      netLog("dropped %s: no handshake within the time-out", remote.address.ToString());
      enet_peer_reset(remote.enet);
      removeRemote(&remote);
      continue;
    }
    if (remote.state == State::Connected && settings_.occasionalPing && now >= remote.nextPing) {
      sendFrame(remote, wire::WireFormat::encodePing(now), kChannelPing, ENET_PACKET_FLAG_UNSEQUENCED);
      remote.lastPingAt = now;
      remote.nextPing = now + settings_.pingInterval;
    }
    ++i;
  }
}

// ENet doubles a reliable command's wait for its acknowledgement after every
// loss. It ends the connection when a command times out after waiting the
// time-out, however much else is acknowledged meanwhile, or when commands
// that timed out have gone unacknowledged for that long; and it pings only a
// connection with nothing reliable in flight. On a link that loses 30 % of
// the datagrams each way a try fails one time in two, so one message in a
// hundred or two fails seven or eight tries in a row: its doubled wait
// reached the time-out, or, with nothing else reliable to acknowledge,
// nothing was acknowledged for that long, and sessions ended within a minute
// while 70 % of the datagrams still arrived. So each wait is held to at most
// kLongestResendWaitMs (a quarter of the time-out when that is shorter, the
// round-trip estimate's wait when that is longer), ENet looks for time-outs
// when the first wait ends (it only follows the oldest command), and a
// connection whose reliable data has waited a ping interval for an
// acknowledgement is pinged: the time-out ends a connection only when nothing
// at all has been acknowledged for that long.
void PeerEngine::keepResendsWithinTimeout() {
  const enet_uint32 now = host_->serviceTime;
  for (const std::unique_ptr<Remote>& remote : remotes_) {
    ENetPeer* peer = remote->enet;
    if (peer == nullptr || peer->state == ENET_PEER_STATE_DISCONNECTED ||
        peer->state == ENET_PEER_STATE_ZOMBIE) {
      continue;
    }
    const enet_uint32 longest = std::max(std::min(kLongestResendWaitMs, peer->timeoutMaximum / 4),
                                         peer->roundTripTime + 4 * peer->roundTripTimeVariance);
    // Commands that wait to go out again carry their doubled wait along.
    for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands}) {
      for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        command->roundTripTimeout = std::min(command->roundTripTimeout, longest);
        if (list == &peer->sentReliableCommands &&
            ENET_TIME_LESS(command->sentTime + command->roundTripTimeout, peer->nextTimeout)) {
          peer->nextTimeout = command->sentTime + command->roundTripTimeout;
        }
      }
    }
    if (peer->state == ENET_PEER_STATE_CONNECTED && !enet_list_empty(&peer->sentReliableCommands) &&
        ENET_TIME_DIFFERENCE(now, peer->lastReceiveTime) >= peer->pingInterval &&
        ENET_TIME_DIFFERENCE(now, remote->keptAliveAt) >= peer->pingInterval) {
      enet_peer_ping(peer);
      remote->keptAliveAt = now;
    }
  }
}

void PeerEngine::shutdownConnections() {
  const unsigned block = shared_.shutdownBlockMs.load();
  {
    OverrideRegistry& registry = OverrideRegistry::instance();
    std::shared_lock<std::shared_mutex> overrideGuard(registry.lock());
    override_ = registry.currentWhileLocked();
    syncOverride();
    for (std::size_t i = 0; i < remotes_.size();) {
      Remote& remote = *remotes_[i];
      if (remote.state == State::Connected && block > 0) {
        enet_peer_disconnect_later(remote.enet, wire::kCloseData);
        remote.state = State::Closing;
        ++i;
      } else if (remote.state == State::Connected) {
        enet_peer_disconnect_now(remote.enet, wire::kCloseData);
        removeRemote(&remote);
      } else if (remote.state == State::Closing) {
        ++i;
      } else {
        enet_peer_reset(remote.enet);
        removeRemote(&remote);
      }
    }
    pumpRelays();
    override_ = nullptr;
  }
  const Time deadline = config_.clock() + block;
  while (!remotes_.empty() && config_.clock() < deadline) {
    step(true);
    waitForWork(2);
  }
  step(true);
  for (auto& remote : remotes_) {
    enet_peer_reset(remote->enet);
    remote->enet->data = nullptr;
  }
  remotes_.clear();
  publish(true);
}

// ---------------------------------------------------------------- socket-layer override

void PeerEngine::syncOverride() {
  if (override_ != nullptr && !overrideInstalled_) {
    installOverride();
  } else if (override_ == nullptr && overrideInstalled_) {
    removeOverride();
  }
}

void PeerEngine::installOverride() {
  overrideInstalled_ = true;
  for (auto& remote : remotes_) {
    if (OverrideRelay* relay = relayFor(remote->address, true)) {
      remote->enet->address = toEnet(relay->localAddress());
    }
  }
}

void PeerEngine::removeOverride() {
  overrideInstalled_ = false;
  for (std::size_t i = 0; i < remotes_.size();) {
    Remote& remote = *remotes_[i];
    if (!remote.viaOverride) {
      // Back to the real socket, where it was before the override.
      remote.enet->address = toEnet(remote.address);
      ++i;
      continue;
    }
    // Reachable only through the override: nothing of it may reach the network directly.
    enet_peer_reset(remote.enet);
    const State state = remote.state;
    const SystemAddress address = remote.address;
    const RakNetGUID guid = remote.guid;
    removeRemote(&remote);
    if (state == State::Connected) {
      notify(ID_CONNECTION_LOST, address, guid);
    } else if (state == State::Connecting) {
      clearPending(address);
      notify(ID_CONNECTION_ATTEMPT_FAILED, address, UNASSIGNED_RAKNET_GUID);
    }
  }
  relays_.clear();
  publish(true);
}

OverrideRelay* PeerEngine::relayFor(const SystemAddress& remote, bool existedBefore) {
  for (auto& relay : relays_) {
    if (relay->remote() == remote) {
      return relay.get();
    }
  }
  if (relays_.size() >= config_.maxConnections + 8) {
    netLog("socket-layer override: too many remote addresses; datagram for %s dropped", remote.ToString());
    return nullptr;
  }
  auto relay = OverrideRelay::open(selfReach_.ipv4NetworkOrder(), remote);
  if (!relay) {
    netLog("socket-layer override: no relay socket for %s", remote.ToString());
    return nullptr;
  }
  relay->existedBeforeOverride = existedBefore;
  relay->lastUsed = config_.clock();
  relays_.push_back(std::move(relay));
  return relays_.back().get();
}

OverrideRelay* PeerEngine::relayAt(const SystemAddress& local) {
  for (auto& relay : relays_) {
    if (relay->localAddress() == local) {
      return relay.get();
    }
  }
  return nullptr;
}

void PeerEngine::receiveFromOverride() {
  if (override_ == nullptr) {
    return;
  }
  char buffer[SocketLayerOverride::kReceiveBufferSize];
  for (int i = 0; i < 256; ++i) {
    SystemAddress from;
    const int got = override_->RecvFrom(host_->socket, buffer, &from);
    if (got <= 0) {
      break;
    }
    if (got > SocketLayerOverride::kReceiveBufferSize) {
      netLog("socket-layer override reported %d bytes for a %d-byte buffer; dropped", got,
             SocketLayerOverride::kReceiveBufferSize);
      continue;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    if (wire::WireFormat::isOffline(bytes, static_cast<std::size_t>(got))) {
      handleOffline(bytes, static_cast<std::size_t>(got), from);
    } else if (OverrideRelay* relay = relayFor(from, false)) {
      relay->lastUsed = config_.clock();
      relay->forward(bytes, static_cast<std::size_t>(got), selfReach_);
    }
  }
}

void PeerEngine::pumpRelays() {
  unsigned char buffer[2048];
  const Time now = config_.clock();
  for (std::size_t i = 0; i < relays_.size();) {
    OverrideRelay& relay = *relays_[i];
    for (int got; (got = relay.take(buffer, sizeof(buffer), selfReach_)) > 0;) {
      relay.lastUsed = now;
      if (override_ != nullptr) {
        override_->SendTo(host_->socket, reinterpret_cast<const char*>(buffer), got, relay.remote());
      }
    }
    bool inUse = false;
    for (const auto& remote : remotes_) {
      inUse = inUse || remote->address == relay.remote();
    }
    if (!inUse && now > relay.lastUsed + kRelayIdleMs) {
      relays_.erase(relays_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

int PeerEngine::interceptDatagram() {
  const unsigned char* data = host_->receivedData;
  const std::size_t length = host_->receivedDataLength;
  const SystemAddress from = fromEnet(host_->receivedAddress);
  const bool offline = wire::WireFormat::isOffline(data, length);
  if (overrideInstalled_) {
    if (OverrideRelay* relay = relayAt(from)) {
      relay->lastUsed = config_.clock();
      if (offline) {
        handleOffline(data, length, relay->remote());
        return 1;
      }
      return 0;
    }
    if (offline) {
      handleOffline(data, length, from);
      return 1;
    }
    // Straight from a remote's socket: it still goes through a relay, so that
    // ENet answers through the override like every other datagram.
    if (OverrideRelay* relay = relayFor(from, false)) {
      relay->forward(data, length, selfReach_);
    }
    return 1;
  }
  if (offline) {
    handleOffline(data, length, from);
    return 1;
  }
  enet_uint32 connectId = 0;
  if (!readConnectDatagram(data, length, host_->checksum != nullptr, connectId)) {
    return 0;
  }
  // A repeat of a connect packet that is already being answered goes on to
  // ENet, which knows it (the same sender and connection id; a new id from
  // the same socket is a new connection).
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    const ENetPeer& peer = host_->peers[i];
    if (peer.state != ENET_PEER_STATE_DISCONNECTED && peer.address.host == host_->receivedAddress.host &&
        peer.address.port == host_->receivedAddress.port && peer.connectID == connectId) {
      return 0;
    }
  }
  // A new one from an address that holds its share waits until a place of
  // that address frees up; any other gets a place, if need be the place of
  // the oldest unfinished connection: a flood of connect packets only ever
  // replaces its own, and a remote that finishes its handshake keeps its
  // place.
  if (halfOpenFrom(host_->receivedAddress.host) >= kHalfOpenPerAddress) {
    return 1;
  }
  makeRoomForConnect();
  return 0;
}

void PeerEngine::makeRoomForConnect() {
  ENetPeer* oldest = nullptr;
  std::uint64_t oldestSince = 0;
  for (std::size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer& peer = host_->peers[i];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED) {
      return; // there is room
    }
    if (!isHalfOpen(peer)) {
      continue;
    }
    // Not yet seen by the timers: it came just now.
    const std::uint64_t since =
        i < halfOpen_.size() && halfOpen_[i].tracked && halfOpen_[i].connectId == peer.connectID
            ? halfOpen_[i].since
            : steadyMs();
    if (oldest == nullptr || since < oldestSince) {
      oldest = &peer;
      oldestSince = since;
    }
  }
  Remote* waiting = nullptr;
  if (oldest == nullptr) {
    // ENet's handshakes are all done: the oldest connection still without
    // its hello makes room.
    for (const auto& remote : remotes_) {
      if (remote->state == State::AwaitingHello &&
          (waiting == nullptr || remote->deadline < waiting->deadline)) {
        waiting = remote.get();
      }
    }
    if (waiting == nullptr) {
      return; // every place belongs to a connection that finished its handshake
    }
  }
  if (oldest != nullptr) {
    enet_peer_reset(oldest);
  } else {
    enet_peer_reset(waiting->enet);
    removeRemote(waiting);
  }
  ++evicted_;
  const std::uint64_t now = steadyMs();
  if (now >= lastEvictionLog_ + kEvictionLogEveryMs) {
    netLog("every connection place is taken: dropped %llu unfinished connection attempt(s) to make room",
           static_cast<unsigned long long>(evicted_));
    evicted_ = 0;
    lastEvictionLog_ = now;
  }
}

// ---------------------------------------------------------------- offline traffic and helpers

bool PeerEngine::admitLine(os::LogThrottle& throttle, const char* what) {
  std::uint64_t leftOut = 0;
  if (!throttle.admit(leftOut)) {
    return false;
  }
  if (leftOut > 0) {
    netLog("... and %llu more %s", static_cast<unsigned long long>(leftOut), what);
  }
  return true;
}

void PeerEngine::handleOffline(const unsigned char* data, std::size_t length, const SystemAddress& from) {
  if (const auto ping = wire::WireFormat::decodeOfflinePing(data, length)) {
    refreshSettings(); // a response set just now is the one sent
    if (ping->onlyIfAccepting && !acceptingConnections()) {
      return;
    }
    wire::OfflinePong pong;
    pong.guid = config_.guid.g;
    pong.time = ping->time;
    pong.response = settings_.offlineResponse;
    sendRaw(from, wire::WireFormat::encodeOfflinePong(pong));
    return;
  }
  if (const auto pong = wire::WireFormat::decodeOfflinePong(data, length)) {
    Packet* packet = RakPeer::allocatePacket(static_cast<unsigned>(5 + pong->response.size()), false);
    packet->data[0] = ID_UNCONNECTED_PONG;
    packet->data[1] = static_cast<unsigned char>(pong->time >> 24);
    packet->data[2] = static_cast<unsigned char>(pong->time >> 16);
    packet->data[3] = static_cast<unsigned char>(pong->time >> 8);
    packet->data[4] = static_cast<unsigned char>(pong->time);
    if (!pong->response.empty()) {
      std::memcpy(packet->data + 5, pong->response.data(), pong->response.size());
    }
    packet->systemAddress = from;
    packet->guid = RakNetGUID(pong->guid);
    std::lock_guard<std::mutex> lock(shared_.mutex);
    shared_.received.push_back(packet);
    return;
  }
  if (admitLine(droppedOffline_, "malformed offline datagrams dropped"))
    netLog("dropped a malformed offline datagram of %zu bytes from %s", length, from.ToString());
}

void PeerEngine::sendRaw(const SystemAddress& to, const wire::Bytes& bytes) {
  if (override_ != nullptr) {
    override_->SendTo(host_->socket, reinterpret_cast<const char*>(bytes.data()),
                      static_cast<int>(bytes.size()), to);
    return;
  }
  const ENetAddress address = toEnet(to);
  ENetBuffer buffer;
  buffer.data = const_cast<unsigned char*>(bytes.data());
  buffer.dataLength = bytes.size();
  enet_socket_send(host_->socket, &address, &buffer, 1);
}

void PeerEngine::sendFrame(Remote& remote, const wire::Bytes& frame, unsigned char channel, unsigned flags) {
  ENetPacket* packet = enet_packet_create(frame.data(), frame.size(), flags);
  if (packet != nullptr && enet_peer_send(remote.enet, channel, packet) < 0) {
    enet_packet_destroy(packet);
  }
}

PeerEngine::Remote* PeerEngine::findRemote(const AddressOrGUID& target, bool connectedOnly) {
  for (auto& remote : remotes_) {
    if (remote->state == State::Closing || (connectedOnly && remote->state != State::Connected)) {
      continue;
    }
    if (matches(remote->address, remote->guid, target)) {
      return remote.get();
    }
  }
  return nullptr;
}

void PeerEngine::removeRemote(Remote* remote) {
  if (remote->slot >= 0) {
    slots_[static_cast<std::size_t>(remote->slot)] = false;
  }
  if (remote->enet != nullptr) {
    remote->enet->data = nullptr;
  }
  for (auto it = remotes_.begin(); it != remotes_.end(); ++it) {
    if (it->get() == remote) {
      remotes_.erase(it);
      return;
    }
  }
}

void PeerEngine::notify(unsigned char id, const SystemAddress& address, RakNetGUID guid) {
  if (id == ID_CONNECTION_REQUEST_ACCEPTED || id == ID_NEW_INCOMING_CONNECTION ||
      id == ID_DISCONNECTION_NOTIFICATION || id == ID_CONNECTION_LOST) {
    publish(true); // the queries show the change by the time its notification arrives
  }
  Packet* packet = RakPeer::allocatePacket(1, false);
  packet->data[0] = id;
  packet->systemAddress = address;
  packet->guid = guid;
  std::lock_guard<std::mutex> lock(shared_.mutex);
  shared_.received.push_back(packet);
}

void PeerEngine::clearPending(const SystemAddress& address) {
  std::lock_guard<std::mutex> lock(shared_.mutex);
  auto& pending = shared_.pendingConnects;
  for (auto it = pending.begin(); it != pending.end();) {
    it = *it == address ? pending.erase(it) : it + 1;
  }
}

void PeerEngine::publish(bool force) {
  const Time now = config_.clock();
  if (!force && now < lastPublish_ + kPublishIntervalMs) {
    return;
  }
  lastPublish_ = now;
  std::vector<ConnectionEntry> entries;
  for (const auto& remote : remotes_) {
    if (remote->state != State::Connected) {
      continue;
    }
    ConnectionEntry entry;
    entry.address = remote->address;
    entry.guid = remote->guid;
    entry.incoming = remote->incoming;
    entry.slot = static_cast<unsigned>(remote->slot);
    entry.averagePing = remote->clock.averagePing();
    ENetPeer* peer = remote->enet;
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
         it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
      const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(it);
      if (command->packet != nullptr) {
        ++entry.statistics.messageInResendBuffer;
        entry.statistics.bytesInResendBuffer += command->fragmentLength;
      }
    }
    for (ENetListIterator it = enet_list_begin(&peer->outgoingCommands);
         it != enet_list_end(&peer->outgoingCommands); it = enet_list_next(it)) {
      const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(it);
      if (command->packet != nullptr &&
          (command->command.header.command & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE)) {
        ++entry.statistics.messageInResendBuffer;
        entry.statistics.bytesInResendBuffer += command->fragmentLength;
      }
    }
    entries.push_back(entry);
  }
  std::lock_guard<std::mutex> lock(shared_.mutex);
  // A connection the caller is closing stays out of its view.
  for (const PeerCommand& command : shared_.commands) {
    if (command.kind == PeerCommand::Kind::Close) {
      std::erase_if(entries,
                    [&](const ConnectionEntry& e) { return matches(e.address, e.guid, command.target); });
    }
  }
  shared_.connections = std::move(entries);
}

void PeerEngine::applyTimeouts(Remote& remote) {
  const TimeMS timeout = remote.timeout != 0 ? remote.timeout : settings_.timeoutTime;
  enet_peer_timeout(remote.enet, 0, timeout, timeout);
  TimeMS pingInterval = timeout / 4;
  pingInterval = pingInterval < 5 ? 5 : (pingInterval > 500 ? 500 : pingInterval);
  enet_peer_ping_interval(remote.enet, pingInterval);
}

int PeerEngine::takeSlot() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) {
      slots_[i] = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

unsigned PeerEngine::incomingCount() const {
  unsigned count = 0;
  for (const auto& remote : remotes_) {
    count += remote->incoming && (remote->state == State::Welcomed || remote->state == State::Connected);
  }
  return count;
}

unsigned PeerEngine::usedCount() const {
  unsigned count = 0;
  for (const auto& remote : remotes_) {
    count += remote->state == State::Connecting || remote->state == State::Welcomed ||
             remote->state == State::Connected;
  }
  return count;
}

bool PeerEngine::acceptingConnections() const {
  return incomingCount() < settings_.maxIncoming && usedCount() < config_.maxConnections;
}

SystemAddress PeerEngine::gameAddress(const SystemAddress& wireAddress) {
  if (overrideInstalled_) {
    if (OverrideRelay* relay = relayAt(wireAddress)) {
      return relay->remote();
    }
  }
  return wireAddress;
}

} // namespace RakNet
