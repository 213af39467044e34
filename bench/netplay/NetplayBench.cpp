// Two processes on loopback play one session: the host (this program) and a
// client (this program started again with --client). Each has both buggies
// as bodies in its physics world with the game's network view, input and
// physics components; each drives its own buggy under an input script
// (throttle with a slow weave; the script's controls push the body) and
// follows the other one from the network. The run lasts NETPLAY_SECONDS
// (60 unless set) of real time at 60 frames per second.
//
// Reported: the data-block bytes per second in each direction (payloads as
// the replication manager receives them, without the transport's headers;
// goal at most 8 KB/s per direction) and, per buggy, the largest distance
// between the host's and the client's position at the same server time.
//
// NETPLAY_LOSS (a share, 0 unless set) and NETPLAY_DELAY_MS (each way)
// put a bad link between the two (the transport's lossy link, seeded); the
// host also sends NETPLAY_EVENTS events a second (10 unless set) that must
// arrive, as damage does. Also reported: the longest time either side's
// connection watchdog would have counted down (it ends a session at 5 s),
// the highest ping and resend count it saw, and the events that arrived.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/net/VMessageSettings.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "net/SocketDescriptor.h"
#include "net/testing/LossyLink.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "players/VantelInputProperty.h"
#include "replication-plugin/IVRakNetPacketListener.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetMessageIds.h"
#include "vehicles/VantelHavokRigidBody.h"

extern char** environ;

namespace {
constexpr std::uint64_t kBuggyIds[2] = {0x5100, 0x5200};
constexpr float kFrame = 1.0f / 60.0f;

int seconds() {
  const char* s = std::getenv("NETPLAY_SECONDS");
  return s && std::atoi(s) > 0 ? std::atoi(s) : 60;
}
double envNumber(const char* name, double otherwise) {
  const char* s = std::getenv(name);
  return s && *s ? std::atof(s) : otherwise;
}
constexpr std::uint32_t kEventBlock = 500;

// Counts the data-block bytes that arrive, then lets the replication
// manager handle them.
struct ByteCounter : IVRakNetPacketListener {
  bool OnPacket(unsigned char id, std::uint64_t, unsigned char* payload, std::uint32_t length,
                std::uint64_t) override {
    if (id == DataBlockMessage) {
      bytes += length + 1;
      if (length >= 12 && payload[8] == 0 && payload[9] == 0 && payload[10] == (kEventBlock >> 8) &&
          payload[11] == (kEventBlock & 0xFF))
        ++events;
    }
    return false;
  }
  std::uint64_t bytes = 0;
  std::uint64_t events = 0;
};

// What the connection watchdog would see on one side: the longest run of
// frames it would count down, and the worst figures.
struct WatchdogView {
  void frame(float dt) {
    RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
    const RakNet::SystemAddress address = peer->GetSystemAddressFromIndex(0);
    const int ping = peer->GetAveragePing(address);
    RakNet::RakNetStatistics* stats = peer->GetStatistics(address);
    const int resend = stats ? static_cast<int>(stats->messageInResendBuffer) : 0;
    worstPing = std::max(worstPing, ping);
    worstResend = std::max(worstResend, resend);
    if (resend <= 20 && ping != -1 && ping <= 500) {
      bad = 0.0f;
    } else {
      bad += dt;
      longestBad = std::max(longestBad, bad);
    }
  }
  float bad = 0.0f, longestBad = 0.0f;
  int worstPing = -1, worstResend = 0;
};

struct Sample {
  std::int64_t time;
  float position[2][3];
};

// One machine: engine and physics, the replication manager's peer, the two
// buggies.
class Side {
public:
  explicit Side(bool host) : m_host(host) {
    m_app = new VisionApp_cl("netplay bench");
    Vision::SetApplication(m_app);
    m_ok = VisPluginManager_cl::LoadEnginePlugin("vHavok") && Vision::Init(VisAppConfig_cl());
    VantelStateMachine::sGlobalManager = &m_states;
    VRakNetManager& net = VRakNetManager::GlobalManager();
    net.OneTimeInit();
    net.m_Context.m_iUpdateIntervalMS = 33;
    net.m_pPacketListener = &counter;
    // Ground.
    VisBaseEntity_cl* ground = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, -1));
    auto* floor = new vHavokRigidBody();
    floor->InitBoxRb(hkvVec3(4000, 4000, 2), hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{5, -1, -1.0f});
    ground->AddComponent(floor);
  }
  ~Side() {
    VRakNetManager& net = VRakNetManager::GlobalManager();
    net.m_pPacketListener = nullptr;
    Vision::DeInitWorld();
    net.OneTimeDeInit();
    VantelStateMachine::sGlobalManager = nullptr;
    Vision::DeInit();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::SetApplication(nullptr);
  }
  bool ok() const { return m_ok; }

  bool startHost(unsigned short& port) {
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
    if (peer->Startup(2, &socket, 1) != RakNet::RAKNET_STARTED)
      return false;
    peer->SetMaximumIncomingConnections(1);
    port = peer->GetMyBoundAddress().GetPort();
    VRakNetManager::GlobalManager().SetNetType(VNT_Server);
    return true;
  }
  bool waitForClient() {
    RakNet::RakPeerInterface* peer = VRakNetManager::GlobalManager().m_pRakPeer;
    for (int i = 0; i < 20000; ++i) {
      if (peer->NumberOfConnections() > 0) {
        VRakNetManager::GlobalManager().BroadcastServerTime();
        return true;
      }
      VRakNetManager::GlobalManager().ProcessPackages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool joinHost(unsigned short port) {
    RakNet::SocketDescriptor socket(0, "127.0.0.1");
    VRakNetManager& net = VRakNetManager::GlobalManager();
    if (net.m_pRakPeer->Startup(2, &socket, 1) != RakNet::RAKNET_STARTED ||
        net.m_pRakPeer->Connect("127.0.0.1", port, nullptr, 0) != RakNet::CONNECTION_ATTEMPT_STARTED)
      return false;
    for (int i = 0; i < 20000; ++i) {
      if (RakNet::Packet* p = net.m_pRakPeer->Receive()) {
        const bool accepted = p->data[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED;
        if (accepted)
          net.m_iServerGUID = p->guid.g;
        net.m_pRakPeer->DeallocatePacket(p);
        if (accepted) {
          net.SetNetType(VNT_Client);
          // The host's clock first.
          for (int j = 0; j < 20000 && !net.isClockSynchronized(); ++j) {
            net.ProcessPackages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          return net.isClockSynchronized();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Both buggies side by side; this machine drives buggy 0 (host) or 1
  // (client).
  void spawnBuggies() {
    for (int b = 0; b < 2; ++b) {
      auto* e = static_cast<VantelBaseEntity*>(
          Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(b * 6.0f, 0.0f, 0.6f)));
      auto* body = new VantelHavokRigidBody();
      body->InitBoxRb(hkvVec3(2, 3, 1), hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{1, -1, 800.0f});
      e->AddComponent(body);
      auto* view = new VantelNetworkView();
      view->setNetworkId(kBuggyIds[b]);
      e->AddComponent(view);
      const bool own = (b == 0) == m_host;
      auto* physics = new VantelNetworkPhysics();
      e->AddComponent(physics);
      physics->configure(own ? VantelNetworkPhysics::Sending : VantelNetworkPhysics::Receiving);
      auto* input = new VantelNetworkInput();
      e->AddComponent(input);
      input->configure(own ? VantelNetworkInput::Sending : VantelNetworkInput::Receiving);
      m_buggies[b] = e;
      m_bodies[b] = body;
    }
  }

  // One frame of play at time t (seconds since the start).
  void frame(float t) {
    const int own = m_host ? 0 : 1;
    VantelInputProperty* input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(
        m_buggies[own]->getCompoundInterface());
    // The input script: throttle with a slow weave, a pause every 12 s.
    input->throttle = std::fmod(t, 12.0f) < 10.0f ? 1.0f : -0.5f;
    input->steering = 0.6f * std::sin(t * (m_host ? 0.7f : 0.9f));
    input->boostWanted = std::fmod(t, 5.0f) < 1.0f;
    // The controls push the own body (no chassis here).
    hkpRigidBody* body = m_bodies[own]->GetHkRigidBody();
    const hkvMat3 rotation = m_buggies[own]->GetRotationMatrix();
    const hkvVec3 forward = rotation.getColumn(1);
    body->applyForce(kFrame, hkVector4(forward.x, forward.y, 0) * (input->throttle * 6000.0f));
    body->applyTorque(kFrame, hkVector4(0, 0, -input->steering * 2500.0f));
    Vantel::fireWithoutData(Vantel::VantelCallback3); // the input components
    vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
    physics->RunPhysics(kFrame);
    physics->FetchPhysicsResults();
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback); // the physics components
    VRakNetManager::GlobalManager().ProcessPackages();
    watchdog.frame(kFrame);
    // Events that must arrive (as damage): the host's, at their rate.
    if (m_host && m_eventsPerSecond > 0 &&
        static_cast<int>((t + kFrame) * m_eventsPerSecond) > static_cast<int>(t * m_eventsPerSecond)) {
      std::uint32_t words[3] = {5, 2, static_cast<std::uint32_t>(++eventsSent)};
      VMessageSettings settings(3, 3, 2);
      VRakNetManager::GlobalManager().SendDataBlockMessage(m_buggies[1], kEventBlock, words, sizeof words, 0,
                                                           false, &settings);
    }
    Sample s;
    s.time = VRakNetManager::GlobalManager().m_Context.m_iServerTimeMS;
    for (int b = 0; b < 2; ++b) {
      const hkVector4 p = m_bodies[b]->GetHkRigidBody()->getPosition();
      s.position[b][0] = p.x;
      s.position[b][1] = p.y;
      s.position[b][2] = p.z;
    }
    samples.push_back(s);
  }

  void play(int totalSeconds) {
    const auto start = std::chrono::steady_clock::now();
    const int frames = totalSeconds * 60;
    for (int f = 0; f < frames; ++f) {
      frame(f * kFrame);
      std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<long>((f + 1) * 16667)));
    }
  }

  ByteCounter counter;
  WatchdogView watchdog;
  std::uint64_t eventsSent = 0;
  std::vector<Sample> samples;

private:
  double m_eventsPerSecond = envNumber("NETPLAY_EVENTS", 10.0);
  bool m_host;
  bool m_ok = false;
  VSmartPtr<VisionApp_cl> m_app;
  VantelStateMachine m_states;
  VantelBaseEntity* m_buggies[2] = {};
  VantelHavokRigidBody* m_bodies[2] = {};
};

void writeSamples(const std::string& file, const Side& side) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&side.counter.bytes), sizeof side.counter.bytes);
  out.write(reinterpret_cast<const char*>(&side.counter.events), sizeof side.counter.events);
  out.write(reinterpret_cast<const char*>(&side.watchdog), sizeof side.watchdog);
  out.write(reinterpret_cast<const char*>(side.samples.data()),
            static_cast<std::streamsize>(side.samples.size() * sizeof(Sample)));
}

bool readSamples(const std::string& file, std::uint64_t& bytes, std::uint64_t& events, WatchdogView& watchdog,
                 std::vector<Sample>& samples) {
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(&bytes), sizeof bytes) ||
      !in.read(reinterpret_cast<char*>(&events), sizeof events) ||
      !in.read(reinterpret_cast<char*>(&watchdog), sizeof watchdog))
    return false;
  Sample s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s))
    samples.push_back(s);
  return !samples.empty();
}

// The client: joins the host on the port, plays, writes what it saw.
int runClient(unsigned short port, const std::string& file) {
  Side side(false);
  if (!side.ok() || !side.joinHost(port))
    return 2;
  side.spawnBuggies();
  side.play(seconds());
  writeSamples(file, side);
  return 0;
}

// The largest distance of each buggy between the host's sample and the
// client's sample nearest in server time (samples of the first second, while
// both start, do not count).
void largestGaps(const std::vector<Sample>& host, const std::vector<Sample>& client, float gaps[2]) {
  gaps[0] = gaps[1] = 0.0f;
  if (host.empty() || client.empty())
    return;
  const std::int64_t from = std::max(host.front().time, client.front().time) + 1000;
  const std::int64_t to = std::min(host.back().time, client.back().time);
  for (const Sample& h : host) {
    if (h.time < from || h.time > to)
      continue;
    auto it = std::lower_bound(client.begin(), client.end(), h.time,
                               [](const Sample& s, std::int64_t t) { return s.time < t; });
    if (it == client.end())
      continue;
    for (int b = 0; b < 2; ++b) {
      const float dx = h.position[b][0] - it->position[b][0];
      const float dy = h.position[b][1] - it->position[b][1];
      const float dz = h.position[b][2] - it->position[b][2];
      gaps[b] = std::max(gaps[b], std::sqrt(dx * dx + dy * dy + dz * dz));
    }
  }
}

void BM_NetplaySession(benchmark::State& state) {
  for (auto _ : state) {
    Side host(true);
    unsigned short port = 0;
    if (!host.ok() || !host.startHost(port)) {
      state.SkipWithError("the host could not start");
      return;
    }
    // The client reaches the host through the bad link, if one is asked for.
    RakNet::testing::Impairment link;
    link.drop = envNumber("NETPLAY_LOSS", 0.0);
    link.delayMs = static_cast<unsigned>(envNumber("NETPLAY_DELAY_MS", 0.0));
    std::unique_ptr<RakNet::testing::LossyLink> lossy;
    if (link.drop > 0.0 || link.delayMs > 0) {
      lossy = std::make_unique<RakNet::testing::LossyLink>(port, link, link, 1);
      port = lossy->port();
    }
    char file[] = "/tmp/netplay-client-XXXXXX";
    const int fd = ::mkstemp(file);
    if (fd >= 0)
      ::close(fd);
    std::string self = "/proc/self/exe";
    std::string role = "--client";
    std::string portText = std::to_string(port);
    char* argv[] = {self.data(), role.data(), portText.data(), file, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0 || !host.waitForClient()) {
      state.SkipWithError("the client did not join");
      if (pid > 0)
        ::kill(pid, SIGKILL);
      return;
    }
    host.spawnBuggies();
    host.play(seconds());
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::uint64_t clientBytes = 0, clientEvents = 0;
    WatchdogView clientWatchdog;
    std::vector<Sample> clientSamples;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !readSamples(file, clientBytes, clientEvents, clientWatchdog, clientSamples)) {
      state.SkipWithError("the client failed");
      std::remove(file);
      return;
    }
    std::remove(file);
    float gaps[2];
    largestGaps(host.samples, clientSamples, gaps);
    const double duration = seconds();
    state.counters["client_to_host_Bps"] = static_cast<double>(host.counter.bytes) / duration;
    state.counters["host_to_client_Bps"] = static_cast<double>(clientBytes) / duration;
    state.counters["host_buggy_gap_m"] = gaps[0];
    state.counters["client_buggy_gap_m"] = gaps[1];
    state.counters["watchdog_longest_bad_s"] = std::max(host.watchdog.longestBad, clientWatchdog.longestBad);
    state.counters["worst_ping_ms"] = std::max(host.watchdog.worstPing, clientWatchdog.worstPing);
    state.counters["worst_resend"] = std::max(host.watchdog.worstResend, clientWatchdog.worstResend);
    state.counters["events_sent"] = static_cast<double>(host.eventsSent);
    state.counters["events_arrived"] = static_cast<double>(clientEvents);
  }
}
BENCHMARK(BM_NetplaySession)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--client") == 0)
    return runClient(static_cast<unsigned short>(std::atoi(argv[2])), argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
