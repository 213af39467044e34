#pragma once
// The network thread of one peer: owns the ENet host and is the only code
// that calls ENet. See RakPeer.cpp for how the layer's contract is carried.

#include "net/ClockSamples.h"
#include "net/OverrideRelay.h"
#include "net/PeerShared.h"
#include "net/RakNetGUID.h"
#include "net/SocketDescriptor.h"
#include "net/SocketLayerOverride.h"
#include "os/LogThrottle.h"

#include <functional>
#include <future>
#include <memory>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace RakNet {

struct EngineStart {
  bool ok = false;
  bool portInUse = false;
  SystemAddress bound;
};

class PeerEngine {
public:
  struct Config {
    unsigned maxConnections = 1;
    SocketDescriptor socket;
    RakNetGUID guid;
    std::function<Time()> clock;
  };

  PeerEngine(PeerShared& shared, Config config);
  ~PeerEngine();
  PeerEngine(const PeerEngine&) = delete;
  PeerEngine& operator=(const PeerEngine&) = delete;

  // The thread body: binds the socket, reports through started, then runs
  // until the shared stop flag is set, and closes every connection.
  void run(std::promise<EngineStart> started);

  // ENet's receive hook (called through a C callback on this thread).
  int interceptDatagram();

private:
  enum class State {
    Connecting,    // outgoing: ENet connecting or hello sent, waiting for welcome
    AwaitingHello, // incoming: ENet connected, waiting for the hello
    Welcomed,      // incoming: welcome sent, waiting for the confirmation or first frame
    Connected,
    Closing, // we are disconnecting; nothing more is delivered
  };
  struct Remote {
    ENetPeer* enet = nullptr;
    SystemAddress address; // as the game sees it
    RakNetGUID guid;
    State state = State::Connecting;
    bool incoming = false;
    Time deadline = 0;
    Time retryAt = 0;    // outgoing: when an attempt without a welcome starts over
    Time retryEvery = 0; // outgoing: the time one attempt gets
    std::string password;
    TimeMS timeout = 0;
    Time helloTime = 0; // incoming: the connector's clock when it sent the hello (orders its attempts)
    ClockSamples clock;
    Time nextPing = 0;
    Time lastPingAt = 0;           // when the last ping went out
    std::uint32_t keptAliveAt = 0; // ENet's clock: when the last ping for want of acknowledgements went out
    int slot = -1;
    bool viaOverride = false; // carried through a relay made while the override was installed
  };

  bool openHost(EngineStart& start);
  void closeHost();
  void step(bool stopping);
  void waitForWork(int timeoutMs);

  void takeCommands();
  void refreshSettings();
  void connect(const PeerCommand& command);
  // Starts the ENet connection of an outgoing remote (again).
  bool startAttempt(Remote& remote, Time now);
  void send(const PeerCommand& command);
  void close(const PeerCommand& command);
  void offlinePing(const PeerCommand& command);

  void service(bool stopping);
  void onConnect(ENetEvent& event);
  void onReceive(Remote& remote, const unsigned char* data, std::size_t length, bool stopping);
  void onDisconnect(ENetEvent& event);
  void onHello(Remote& remote, const unsigned char* data, std::size_t length);
  void onWelcome(Remote& remote, const unsigned char* data, std::size_t length);
  void onReject(Remote& remote, const unsigned char* data, std::size_t length);
  void finishIncoming(Remote& remote);
  void deliverFrame(Remote& remote, const unsigned char* data, std::size_t length, bool plugin);
  void checkTimers();
  // Holds back ENet's resend back-off and pings connections whose reliable
  // data waits for acknowledgements (see the definition).
  void keepResendsWithinTimeout();
  // Drops incoming ENet connections whose handshake takes too long.
  void expireHalfOpen();
  // Unfinished incoming connections from one IPv4 host (network order).
  unsigned halfOpenFrom(std::uint32_t host) const;
  // With every ENet peer in use, drops the oldest unfinished incoming
  // connection so that a new connect packet finds a place.
  void makeRoomForConnect();
  void shutdownConnections();

  // Socket-layer override.
  void syncOverride();
  void installOverride();
  void removeOverride();
  void receiveFromOverride();
  void pumpRelays();
  OverrideRelay* relayFor(const SystemAddress& remote, bool existedBefore);
  OverrideRelay* relayAt(const SystemAddress& local);

  void handleOffline(const unsigned char* data, std::size_t length, const SystemAddress& from);
  // Whether a line of a throttled kind is written now (after telling how
  // many of `what` were left out before it).
  bool admitLine(os::LogThrottle& throttle, const char* what);
  void sendRaw(const SystemAddress& to, const wire::Bytes& bytes);
  void sendFrame(Remote& remote, const wire::Bytes& frame, unsigned char channel, unsigned flags);

  Remote* findRemote(const AddressOrGUID& target, bool connectedOnly);
  void removeRemote(Remote* remote);
  void notify(unsigned char id, const SystemAddress& address, RakNetGUID guid);
  void clearPending(const SystemAddress& address);
  void publish(bool force);
  void applyTimeouts(Remote& remote);
  int takeSlot();
  unsigned incomingCount() const;
  unsigned usedCount() const;
  bool acceptingConnections() const;
  SystemAddress gameAddress(const SystemAddress& wireAddress);

  PeerShared& shared_;
  Config config_;
  ENetHost* host_ = nullptr;
  SystemAddress bound_;
  SystemAddress selfReach_; // where relays deliver to the host socket
  std::vector<std::unique_ptr<Remote>> remotes_;
  std::vector<bool> slots_;
  struct HalfOpen {
    bool tracked = false;
    std::uint32_t connectId = 0;
    std::uint64_t since = 0; // steady clock, ms
  };
  std::vector<HalfOpen> halfOpen_; // by ENet peer index
  // Refusals a remote (or anyone, offline) can repeat at will are logged
  // through these.
  os::LogThrottle droppedFrames_;
  os::LogThrottle droppedOffline_;
  std::uint64_t evicted_ = 0; // unfinished connections dropped for room, not yet logged
  std::uint64_t lastEvictionLog_ = 0;
  PeerSettings settings_;
  unsigned settingsVersion_ = ~0u;
  Time lastPublish_ = 0;

  SocketLayerOverride* override_ = nullptr; // valid while the registry lock is held
  bool overrideInstalled_ = false;
  std::vector<std::unique_ptr<OverrideRelay>> relays_;
};

} // namespace RakNet
