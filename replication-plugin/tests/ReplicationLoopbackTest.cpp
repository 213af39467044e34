// Two machines over loopback, each with the plug-in: this process is the
// client, a forked child the server. The child is driven by commands on a
// pipe and answers on another; everything the client sees, it checks here.
//
// Both processes read the engine clock from the system's monotonic clock, so
// the server time the client reckons can be compared with the time here.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "ReplicationTestSupport.h"
#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/time/VClock.h"
#include "engine/world/VisGame_cl.h"
#include "net/GetTime.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

namespace {

using namespace repltest;

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void startPlugin(VRakNetManager& manager, std::function<RakNet::Time()> peerClock) {
  VClock::setSource(monotonicSeconds);
  if (!VisPluginManager_cl::LoadEnginePlugin("ReplicaBridgePlugin"))
    return;
  RakNet::RakPeerInterface* peer = manager.m_pRakPeer;
  if (peerClock)
    peer->setClock(std::move(peerClock));
  peer->setTimeoutTime(5000);
  peer->setPingInterval(20);
  RakNet::SocketDescriptor socket(0, "127.0.0.1");
  peer->Startup(4, &socket, 1);
  manager.m_pReplicaManager->SetAutoManageConnections(true, true);
}

void stopPlugin() {
  Vision::DeInitWorld();
  VisPluginManager_cl::UnloadAllEnginePlugins();
  VClock::setSource({});
}

// Reads one line; empty when the writer is gone or nothing came within
// `limit` worth of empty polls of 10 ms (polls, not the wall clock: a loaded
// machine runs fewer of them in the same time, and the other process fewer
// frames).
std::string readLine(int fd, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  std::string line;
  for (long long polls = 0; polls < limit.count() / 10;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 10) <= 0) {
      ++polls;
      continue;
    }
    char c = 0;
    if (::read(fd, &c, 1) != 1)
      return line;
    if (c == '\n')
      return line;
    line += c;
  }
  return line;
}

void writeLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
}

// The server machine: hosts, and on command spawns, changes, messages and
// removes one networked object. Returns the exit code.
int serverMain(int commands, int replies) {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  startPlugin(manager, {});
  if (!manager.m_pRakPeer || !manager.m_pRakPeer->IsActive())
    return 10;
  manager.m_pRakPeer->SetMaximumIncomingConnections(1);
  manager.SetTypeServer();
  manager.BroadcastServerTime();
  writeLine(replies, "port " + std::to_string(manager.m_pRakPeer->GetMyBoundAddress().GetPort()));

  ReplicaTestEntity* entity = nullptr;
  std::string pending;
  // Until the test says quit or goes away (its end of the pipe closes).
  for (;;) {
    runFrame();
    pollfd p{commands, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0) {
      char c = 0;
      if (::read(commands, &c, 1) != 1) {
        stopPlugin();
        return 11; // the test went away
      }
      if (c != '\n') {
        pending += c;
        continue;
      }
      std::istringstream command(pending);
      pending.clear();
      std::string word;
      command >> word;
      if (word == "spawn") {
        entity =
            static_cast<ReplicaTestEntity*>(Vision::Game.CreateEntity("ReplicaTestEntity", hkvVec3(1, 2, 3)));
        entity->SetEntityKey("replicated");
        entity->value = 5;
        IVNetworkViewComponent* view = manager.CreateNetworkViewComponent();
        view->SetConstructionValue(77);
        entity->AddComponent(view);
        writeLine(replies,
                  "id " + std::to_string(static_cast<VRakNetNetworkViewComponent*>(view)->GetNetworkID()));
      } else if (word == "set" && entity) {
        command >> entity->value;
      } else if (word == "send" && entity) {
        unsigned char data[] = {1, 2, 3, 4};
        manager.SendDataBlockMessage(entity, 600, data, 4, 0, false, nullptr);
        manager.SendDataBlockMessage(entity, 401, nullptr, 0, 0, false, nullptr);
        manager.SendMessageA(entity, 9, -1, 7, 0, false, nullptr);
      } else if (word == "destroy" && entity) {
        entity->Remove();
        entity = nullptr;
      } else if (word == "quit") {
        stopPlugin();
        return 0;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

class TwoMachines : public ::testing::Test {
protected:
  void SetUp() override {
    int toServer[2];
    int fromServer[2];
    ASSERT_EQ(::pipe(toServer), 0);
    ASSERT_EQ(::pipe(fromServer), 0);
    // Forked before this process has any network thread.
    server_ = ::fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      ::close(toServer[1]);
      ::close(fromServer[0]);
      ::_exit(serverMain(toServer[0], fromServer[1]));
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    commands_ = toServer[1];
    replies_ = fromServer[0];

    const std::string port = readLine(replies_);
    ASSERT_EQ(port.rfind("port ", 0), 0u) << "the server did not start: '" << port << "'";

    // This machine's transport clock runs on another base than the server's.
    startPlugin(manager, [] { return RakNet::GetTime() + 7000000; });
    ASSERT_NE(manager.m_pRakPeer, nullptr);
    ASSERT_TRUE(manager.m_pRakPeer->IsActive());
    manager.m_pPacketListener = &listener;
    ASSERT_EQ(manager.m_pRakPeer->Connect("127.0.0.1", static_cast<unsigned short>(std::stoi(port.substr(5))),
                                          nullptr, 0, nullptr, 0, 20, 100),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(
        frameUntil([&] { return listener.first(RakNet::ID_CONNECTION_REQUEST_ACCEPTED) != nullptr; }));
    // What the game does when its connection is accepted.
    manager.SetTypeClient();
    manager.m_iServerGUID = listener.first(RakNet::ID_CONNECTION_REQUEST_ACCEPTED)->sender;
  }

  void TearDown() override {
    if (commands_ >= 0)
      command("quit");
    int status = -1;
    if (server_ > 0) {
      // Frames of this side, each of at least 2 ms, not the wall clock.
      for (int frame = 0; ::waitpid(server_, &status, WNOHANG) == 0; ++frame) {
        if (frame >= 7500) {
          ::kill(server_, SIGKILL);
          ::waitpid(server_, &status, 0);
          ADD_FAILURE() << "the server did not stop";
          break;
        }
        runFrame(); // lets this side answer the server's shutdown
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server status " << status;
    }
    manager.m_pPacketListener = nullptr;
    manager.m_iServerGUID = 0;
    manager.SetNetType(VNT_None);
    stopPlugin();
    if (commands_ >= 0)
      ::close(commands_);
    if (replies_ >= 0)
      ::close(replies_);
  }

  void command(const std::string& line) { writeLine(commands_, line); }

  bool frameUntil(const std::function<bool()>& condition) { return waitUntil(condition, runFrame); }

  // The client's copy of the object with that network id, or null.
  ReplicaTestEntity* copyOf(std::uint64_t networkID) const {
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      auto* e = dynamic_cast<ReplicaTestEntity*>(Vision::Game.GetEntity(i));
      if (!e || e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
        continue;
      auto* view = e->Components().GetComponentOfBaseType<VRakNetNetworkViewComponent>();
      if (view && view->GetNetworkID() == networkID)
        return e;
    }
    return nullptr;
  }

  // Spawns the object on the server and waits for its copy here.
  ReplicaTestEntity* spawnOnServer(std::uint64_t& networkID) {
    command("spawn");
    const std::string reply = readLine(replies_);
    EXPECT_EQ(reply.rfind("id ", 0), 0u) << reply;
    if (reply.rfind("id ", 0) != 0)
      return nullptr;
    networkID = std::stoull(reply.substr(3));
    frameUntil([&] { return copyOf(networkID) != nullptr; });
    return copyOf(networkID);
  }

  VRakNetManager& manager = VRakNetManager::GlobalManager();
  RecordingListener listener;
  pid_t server_ = -1;
  int commands_ = -1;
  int replies_ = -1;
};

TEST_F(TwoMachines, AServerObjectIsConstructedUpdatedAndDestroyedOnTheClient) {
  std::uint64_t id = 0;
  ReplicaTestEntity* copy = spawnOnServer(id);
  ASSERT_NE(copy, nullptr);
  auto* view = copy->Components().GetComponentOfBaseType<VRakNetNetworkViewComponent>();
  EXPECT_STREQ(copy->GetEntityKey(), "replicated");
  EXPECT_TRUE(copy->GetPosition() == hkvVec3(1, 2, 3));
  EXPECT_EQ(view->GetConstructionValue(), 77u);
  EXPECT_TRUE(view->IsNetworkFlagSet(IVNetworkViewComponent::FLAG_NOT_AUTHORITATIVE));
  EXPECT_EQ(manager.GetObjectByNetworkID(id), copy);
  EXPECT_EQ(copy->Components().CountValid(), 1); // the server's view stayed there

  // The first update carries the value the object had; later ones each change.
  ASSERT_TRUE(frameUntil([&] { return copy->value == 5; }));
  for (int value : {42, -7}) {
    command("set " + std::to_string(value));
    ASSERT_TRUE(frameUntil([&] { return copy->value == value; })) << value;
  }

  command("destroy");
  ASSERT_TRUE(frameUntil([&] { return copyOf(id) == nullptr; }));
  EXPECT_EQ(manager.GetObjectByNetworkID(id), nullptr);
}

TEST_F(TwoMachines, BlocksMessagesAndTheServerClockReachTheClient) {
  std::uint64_t id = 0;
  ReplicaTestEntity* copy = spawnOnServer(id);
  ASSERT_NE(copy, nullptr);

  command("send");
  ASSERT_TRUE(frameUntil([&] { return copy->received.size() >= 3; }));
  ASSERT_EQ(copy->received.size(), 3u);
  EXPECT_EQ(copy->received[0].id, VRAKNET_MSG_DATABLOCK);
  EXPECT_EQ(copy->received[0].blockID, 600u);
  EXPECT_EQ(copy->received[0].bytes, (std::vector<unsigned char>{1, 2, 3, 4}));
  EXPECT_EQ(copy->received[0].sender, manager.m_iServerGUID);
  EXPECT_EQ(copy->received[1].blockID, 401u);
  EXPECT_EQ(copy->received[1].size, 0u);
  EXPECT_EQ(copy->received[2].id, 9);
  EXPECT_EQ(copy->received[2].paramA, -1);
  EXPECT_EQ(copy->received[2].paramB, 7);

  // The server sends its time at least once a second or so.
  ASSERT_TRUE(frameUntil([&] { return manager.isClockSynchronized(); }));
  runFrame();
  const std::int64_t error = manager.m_Context.m_iServerTimeMS - VRakNetManager::engineTimeMS();
  EXPECT_LE(std::llabs(error), 10) << "the client's server time is " << error << " ms off";
}

} // namespace
