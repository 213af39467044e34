// The host's frame beside a flooding sender. The host is online on a hub of
// its own with its session's lobby up, as a game that hosts waits for a
// joiner: in its lobby (the peer-to-peer polling reads the join requests),
// or with a joiner answered (the socket-layer override carries the
// transport's datagrams, which the transport's network thread reads); or
// in play, its joiner joined, after a member of its lobby had its session
// accepted while the host waited (the member floods in play). A
// thread of this process floods the host's peer-to-peer socket the whole
// run through, as fast as the host's socket takes it, from other users of
// the hub: junk that is no packet, join requests, packets on channel 1 (one
// user each), join requests from 5,000 users, and junk on channel 0 from a
// member of the host's lobby (whose session the host accepts).
//
// One iteration is one frame: the rest of the game's frame (ONLINE_FLOOD_REST_US
// of the main thread's processor time, 2,000 unless set, standing for the
// update and the drawing) and the frame's online part as the game runs it
// (the callbacks' pump, the main tick with the network manager's look and
// the polling, the packet pass). Reported per benchmark: the frame time,
// "fps", "online_us" (the frame's online part), "main_cpu_us" (the main
// thread's processor time a frame) and "flood_per_frame" (the datagrams the
// flooder got into the host's socket a frame). The benchmarks' repetitions
// run interleaved, so that a busy machine slows the quiet and the flooded
// frames alike; the run ends with each flood's frames per second against
// the quiet ones of the same host state, beside the main thread's processor
// time a frame and the machine's load at the start and the end of the run
// (the flooding thread competes with the host for the processor: on a busy
// machine the shares fall for that alone).
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../RatioBench.h"
#include "engine/Vision.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/P2PHandshake.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelNetworkManager.h"
#include "net/RakPeerInterface.h"
#include "online/OnlineSettings.h"
#include "online/SteamApi.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineService.h"
#include "online/internal/P2PAddress.h"
#include "online/internal/P2PDatagram.h"
#include "online/internal/P2PTransport.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "testing/TempFolder.h"

namespace {

constexpr std::uint64_t kHost = 1;
constexpr std::uint64_t kMember = 2;           // the member of the host's lobby
constexpr std::uint64_t kJoiner = 3;           // the joiner of the host in play
constexpr std::uint64_t kFirstStranger = 1000; // the flooders

double threadMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The rest of the frame: this much of the main thread's processor time.
void restOfFrame(double micros) {
  const double start = threadMicros();
  volatile std::uint64_t sink = 0;
  while (threadMicros() - start < micros)
    for (int i = 0; i < 1000; ++i)
      sink = sink + static_cast<std::uint64_t>(i);
}

double restMicros() {
  const char* s = std::getenv("ONLINE_FLOOD_REST_US");
  return s && std::atof(s) >= 0 ? std::atof(s) : 2000.0;
}

socklen_t address(const std::string& name, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

enum class Flood { None, Junk, JoinRequests, Channel1, ManyUsers, MembersJunk };
enum class HostState { Lobby, Answered, Joined };

// Sends to the host's socket from its own sockets, each bound as one user
// of the hub, in turns, as fast as the socket takes them, until stopped.
class Flooder {
public:
  Flooder(const std::string& hubKey, Flood flood) {
    const int users = flood == Flood::ManyUsers ? 5000 : 1;
    for (int i = 0; i < users; ++i) {
      const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_un self;
      const std::uint64_t user =
          flood == Flood::MembersJunk ? kMember : kFirstStranger + static_cast<std::uint64_t>(i);
      const socklen_t length =
          address(online::P2PAddress::name(hubKey, CSteamID::Individual(user).ConvertToUint64()), self);
      if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&self), length) == 0)
        m_sockets.push_back(fd);
      else if (fd >= 0)
        ::close(fd);
    }
    m_toLength =
        address(online::P2PAddress::name(hubKey, CSteamID::Individual(kHost).ConvertToUint64()), m_to);
    const std::vector<unsigned char> request = P2PHandshake::encode(P2PHandshake::JoinRequest);
    const std::vector<unsigned char> junk(96, 0x55);
    switch (flood) {
    case Flood::Junk:
      m_datagram.assign(junk.begin(), junk.end());
      break;
    case Flood::JoinRequests:
    case Flood::ManyUsers:
      m_datagram = online::P2PDatagram::encode(0, request.data(), request.size());
      break;
    case Flood::Channel1:
      m_datagram = online::P2PDatagram::encode(1, request.data(), request.size());
      break;
    case Flood::MembersJunk:
      m_datagram = online::P2PDatagram::encode(0, junk.data(), junk.size());
      break;
    case Flood::None:
      return;
    }
    m_thread = std::thread([this] { run(); });
  }
  ~Flooder() {
    m_stop = true;
    if (m_thread.joinable())
      m_thread.join();
    for (const int fd : m_sockets)
      ::close(fd);
  }
  std::uint64_t sent() const { return m_sent.load(std::memory_order_relaxed); }

private:
  void run() {
    std::size_t next = 0;
    while (!m_stop.load(std::memory_order_relaxed)) {
      if (::sendto(m_sockets[next], m_datagram.data(), m_datagram.size(), 0,
                   reinterpret_cast<sockaddr*>(&m_to), m_toLength) >= 0)
        m_sent.fetch_add(1, std::memory_order_relaxed);
      next = (next + 1) % m_sockets.size();
    }
  }

  std::vector<int> m_sockets;
  sockaddr_un m_to{};
  socklen_t m_toLength = 0;
  std::vector<unsigned char> m_datagram;
  std::atomic<bool> m_stop{false};
  std::atomic<std::uint64_t> m_sent{0};
  std::thread m_thread;
};

// The hosting game: online as user 1, with the network manager and what it
// needs of the game's managers.
struct Host {
  TempFolder hub{"torvalen-bench-online"};
  VantelStateMachine states;
  VantelLevelInfoManager levels;
  VantelPlayerManager players;
  std::unique_ptr<VantelNetworkManager> network;
  RakNet::RakPeerInterface* peer = nullptr;
  bool online = false;

  Host() {
    Vision::Error.setEchoToStderr(false);
    OnlineSettings::reset();
    OnlineSettings::setEnabled(true);
    OnlineSettings::setHubFolder(hub.str());
    OnlineSettings::setUser(kHost, "Host");
    online = SteamAPI_Init();
    VantelStateMachine::sGlobalManager = &states;
    VantelLevelInfoManager::sGlobalManager = &levels;
    VantelPlayerManager::sGlobalManager = &players;
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    network->playerName = "Host";
    peer = RakNet::RakPeerInterface::GetInstance();
    VRakNetManager::GlobalManager().m_pRakPeer = peer;
    network->setBasePort(static_cast<unsigned short>(23000 + (::getpid() % 500) * 40));
    network->networkMode = NetworkMode::Internet;
    players.setGameMode(GameMode::Storymode);
    Vantel::MenuTimer = new VDefaultTimer(true);
  }
  ~Host() {
    network->deInit(false);
    Vantel::MenuTimer = nullptr;
    VRakNetManager& manager = VRakNetManager::GlobalManager();
    manager.SetNetType(VNT_None);
    manager.m_pRakPeer = nullptr;
    VantelNetworkManager::sGlobalManager = nullptr;
    network.reset();
    RakNet::RakPeerInterface::DestroyInstance(peer);
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelLevelInfoManager::sGlobalManager = nullptr;
    VantelStateMachine::sGlobalManager = nullptr;
    if (online)
      SteamAPI_Shutdown();
    OnlineSettings::reset();
  }

  // A new session with its lobby; in the answered state the member of the
  // lobby asked to join and was answered (it never connects: its seconds
  // are long enough for a run). In play the member sent the host a packet
  // while the host waited, which accepted its session, and left the lobby;
  // then another member asked, was answered and joined (as its join message
  // makes it the host's client).
  bool start(HostState state) {
    if (!network->init())
      return false;
    network->sessionName = "Bench";
    if (!network->createSession())
      return false;
    SteamAPI_RunCallbacks();
    if (!network->currentLobby.IsValid())
      return false;
    if (state == HostState::Lobby)
      return true;
    online::OnlineService& service = *online::OnlineService::current();
    service.hub().joinLobby(network->currentLobby.GetAccountNumber(), kMember, ::getpid(),
                            [](std::int64_t) { return true; });
    if (state == HostState::Answered) {
      network->getOnlineSession().onJoinRequest(CSteamID::Individual(kMember));
      network->getOnlineSession().runWaits(0.0f);
      return network->isSocketLayerOverrideInstalled();
    }
    if (!memberSessionAccepted(service))
      return false;
    // It leaves the lobby's place to the joiner; its session stays.
    service.hub().leaveLobbyAsMember(network->currentLobby.GetAccountNumber(), kMember);
    service.hub().joinLobby(network->currentLobby.GetAccountNumber(), kJoiner, ::getpid(),
                            [](std::int64_t) { return true; });
    network->getOnlineSession().onJoinRequest(CSteamID::Individual(kJoiner));
    network->getOnlineSession().runWaits(0.0f);
    network->getServerListener().clientGUID = 1;
    return network->isSocketLayerOverrideInstalled();
  }
  // The member's one packet, on channel 1, and the host's look that accepts
  // its session: the packet is readable then (and read here).
  bool memberSessionAccepted(online::OnlineService& service) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un self, to;
    const socklen_t selfLength = address(
        online::P2PAddress::name(service.p2p().hubKey(), CSteamID::Individual(kMember).ConvertToUint64()),
        self);
    const socklen_t toLength = address(
        online::P2PAddress::name(service.p2p().hubKey(), CSteamID::Individual(kHost).ConvertToUint64()), to);
    const std::vector<unsigned char> packet = online::P2PDatagram::encode(1, "hello", 5);
    const bool sent =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&self), selfLength) == 0 &&
        ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), toLength) >= 0;
    if (fd >= 0)
      ::close(fd);
    std::uint32_t size = 0;
    for (int frame = 0; sent && frame < 1000 && !SteamNetworking()->IsP2PPacketAvailable(&size, 1); ++frame) {
      SteamAPI_RunCallbacks();
      network->getOnlineSession().runWaits(0.0f);
    }
    unsigned char buffer[1200];
    CSteamID from;
    return SteamNetworking()->ReadP2PPacket(buffer, sizeof buffer, &size, &from, 1);
  }
  void stop() { network->deInit(true); }

  // The frame's online part, as the game's frame runs it.
  static void onlinePartOfFrame() {
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    VRakNetManager::GlobalManager().ProcessPackages();
    SteamAPI_RunCallbacks();
  }
};

std::unique_ptr<Host> g_host;

Host& host() {
  if (!g_host)
    g_host = std::make_unique<Host>();
  return *g_host;
}

void BM_HostFrame(benchmark::State& state) {
  const auto hostState = static_cast<HostState>(state.range(0));
  const auto flood = static_cast<Flood>(state.range(1));
  Host& h = host();
  if (!h.online || !h.start(hostState)) {
    state.SkipWithError("the host could not start its session");
    return;
  }
  const double rest = restMicros();
  double online = 0.0, mainCpu = 0.0;
  {
    Flooder flooder(online::OnlineService::current()->p2p().hubKey(), flood);
    // The flood reaches its pace (and the host its state) first.
    for (int i = 0; i < 30; ++i)
      Host::onlinePartOfFrame();
    const std::uint64_t sentBefore = flooder.sent();
    for (auto _ : state) {
      const double cpuStart = threadMicros();
      restOfFrame(rest);
      const auto start = std::chrono::steady_clock::now();
      Host::onlinePartOfFrame();
      online += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      mainCpu += threadMicros() - cpuStart;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["flood_per_frame"] = static_cast<double>(flooder.sent() - sentBefore) / frames;
    state.counters["online_us"] = online / frames;
    state.counters["main_cpu_us"] = mainCpu / frames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  }
  h.stop();
}

const char* const kFloodNames[] = {"quiet",     "junk",       "join requests",
                                   "channel 1", "5000 users", "member's junk"};
const char* const kStateNames[] = {"lobby", "answered", "in play"};

void frameArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"state", "flood"});
  for (int s = 0; s <= 2; ++s)
    for (int f = 0; f <= 5; ++f)
      b->Args({s, f});
}
BENCHMARK(BM_HostFrame)
    ->Apply(frameArguments)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The medians by state and flood, from the reporter's run names
// ("BM_HostFrame/state:S/flood:F/...").
class FrameReporter : public ratio_bench::MedianReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        medians[r.run_name.args] = r.GetAdjustedRealTime();
        const auto cpu = r.counters.find("main_cpu_us");
        if (cpu != r.counters.end())
          mainCpu[r.run_name.args] = cpu->second.value;
      }
    MedianReporter::ReportRuns(runs);
  }
  std::map<std::string, double> mainCpu; // the main thread's processor time a frame, us
};

// The machine's load averages (1, 5 and 15 minutes), as uptime shows them.
std::string loadAverages() {
  char text[128] = {};
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (!std::fgets(text, sizeof text, f))
      text[0] = 0;
    std::fclose(f);
  }
  std::string out(text);
  for (int i = 0, spaces = 0; i < static_cast<int>(out.size()); ++i)
    if (out[static_cast<std::size_t>(i)] == ' ' && ++spaces == 3)
      return out.substr(0, static_cast<std::size_t>(i));
  return out;
}

} // namespace

int main(int argc, char** argv) {
  ratio_bench::initializeInterleaved(argc, argv);
  FrameReporter reporter;
  const std::string loadBefore = loadAverages();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nframes per second (median frame), the rest of the frame %.0f us of processor time;\n"
              "the machine's load %s at the start, %s at the end; the main thread's processor time a "
              "frame:\n",
              restMicros(), loadBefore.c_str(), loadAverages().c_str());
  const auto cpuOf = [&](const std::string& args) {
    const auto it = reporter.mainCpu.find(args);
    return it == reporter.mainCpu.end() ? 0.0 : it->second;
  };
  for (int s = 0; s <= 2; ++s) {
    const auto quiet = reporter.medians.find("state:" + std::to_string(s) + "/flood:0");
    if (quiet == reporter.medians.end() || quiet->second <= 0)
      continue;
    std::printf("  %-8s quiet          %6.1f fps,                         main thread %6.0f us\n",
                kStateNames[s], 1000.0 / quiet->second, cpuOf(quiet->first));
    for (int f = 1; f <= 5; ++f) {
      const auto flooded =
          reporter.medians.find("state:" + std::to_string(s) + "/flood:" + std::to_string(f));
      if (flooded != reporter.medians.end() && flooded->second > 0)
        std::printf("  %-8s %-14s %6.1f fps, %3.0f%% of the quiet frames, main thread %6.0f us\n",
                    kStateNames[s], kFloodNames[f], 1000.0 / flooded->second,
                    100.0 * quiet->second / flooded->second, cpuOf(flooded->first));
    }
  }
  g_host.reset();
  benchmark::Shutdown();
  return 0;
}
