// Two machines over loopback, each with the plug-in: this process is the
// client, a forked child the server. The child is driven by commands on a
// pipe and answers on another; everything the client sees, it checks here.
//
// Both processes read the engine clock from the system's monotonic clock, so
// the server time the client reckons can be compared with the time here.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ForkedServer.h"
#include "ReplicationTestSupport.h"
#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/profiling/VProfiling.h"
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

// A profiling clock that moves by one tick at every reading: every measured
// span lasts at least a tick.
std::int64_t steppingTicks() {
  static std::int64_t ticks = 0;
  return ++ticks;
}

// The replication plug-in's figures of one element since the figures were
// last reset, once the frame that runs has ended.
const VProfilingElement& replicationFigures(const char* element) {
  VProfiling& profiling = Vision::GetProfiling();
  profiling.update();
  static const VProfilingElement none;
  const int id = profiling.findElement("Raknet Network", element);
  return id < 0 ? none : *profiling.getElement(id);
}

// Starts this machine's profiling afresh (a forked machine inherits its
// parent's figures).
void restartProfiling() {
  VProfiling& profiling = Vision::GetProfiling();
  profiling.setTickSource(steppingTicks);
  profiling.update();
  profiling.resetFigures();
}

void stopPlugin() {
  Vision::DeInitWorld();
  VisPluginManager_cl::UnloadAllEnginePlugins();
  VClock::setSource({});
}

// The server machine: hosts, and on command spawns, changes, messages and
// removes one networked object. Returns the exit code.
int serverMain(int commands, int replies) {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  startPlugin(manager, {});
  if (!manager.m_pRakPeer || !manager.m_pRakPeer->IsActive())
    return 10;
  restartProfiling();
  manager.m_pRakPeer->SetMaximumIncomingConnections(1);
  manager.SetTypeServer();
  manager.BroadcastServerTime();
  forked::writeLine(replies, "port " + std::to_string(manager.m_pRakPeer->GetMyBoundAddress().GetPort()));

  ReplicaTestEntity* entity = nullptr;
  // Until the test says quit or goes away (its end of the pipe closes).
  const int result = forked::serveCommands(commands, runFrame, [&](const std::string& line) {
    std::istringstream command(line);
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
      forked::writeLine(
          replies, "id " + std::to_string(static_cast<VRakNetNetworkViewComponent*>(view)->GetNetworkID()));
    } else if (word == "set" && entity) {
      command >> entity->value;
    } else if (word == "send" && entity) {
      unsigned char data[] = {1, 2, 3, 4};
      manager.SendDataBlockMessage(entity, 600, data, 4, 0, false, nullptr);
      manager.SendDataBlockMessage(entity, 401, nullptr, 0, 0, false, nullptr);
      manager.SendMessageA(entity, 9, -1, 7, 0, false, nullptr);
    } else if (word == "profiling") {
      // What this machine measured of its sending so far.
      const VProfilingElement& full = replicationFigures("Send full object replica");
      const VProfilingElement& updates = replicationFigures("Send object updates");
      std::ostringstream figures;
      figures << "sent " << full.totalCalls << ' ' << full.totalTicks << ' ' << updates.totalCalls << ' '
              << updates.totalTicks;
      forked::writeLine(replies, figures.str());
    } else if (word == "destroy" && entity) {
      entity->Remove();
      entity = nullptr;
    } else if (word == "quit") {
      return false;
    }
    return true;
  });
  stopPlugin();
  return result;
}

class TwoMachines : public ::testing::Test {
protected:
  void SetUp() override {
    // Forked before this process has any network thread.
    ASSERT_NO_FATAL_FAILURE(server.start(serverMain));

    const std::string port = server.reply();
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
    restartProfiling();
  }

  void TearDown() override {
    server.stop(runFrame);
    manager.m_pPacketListener = nullptr;
    manager.m_iServerGUID = 0;
    manager.SetNetType(VNT_None);
    stopPlugin();
    server.closePipes();
    Vision::GetProfiling().setTickSource(nullptr);
  }

  void command(const std::string& line) { server.tell(line); }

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
    const std::string reply = server.reply();
    EXPECT_EQ(reply.rfind("id ", 0), 0u) << reply;
    if (reply.rfind("id ", 0) != 0)
      return nullptr;
    networkID = std::stoull(reply.substr(3));
    frameUntil([&] { return copyOf(networkID) != nullptr; });
    return copyOf(networkID);
  }

  VRakNetManager& manager = VRakNetManager::GlobalManager();
  RecordingListener listener;
  forked::ServerProcess server;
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

TEST_F(TwoMachines, TheReplicaPathsMeasureThemselvesOnBothMachines) {
  std::uint64_t id = 0;
  ReplicaTestEntity* copy = spawnOnServer(id);
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(frameUntil([&] { return copy->value == 5; }));
  command("set 42");
  ASSERT_TRUE(frameUntil([&] { return copy->value == 42; }));

  // The client: one full replica arrived, and at least the two updates.
  const VProfilingElement& full = replicationFigures("Receive full object replica");
  EXPECT_EQ(full.totalCalls, 1);
  EXPECT_GT(full.totalTicks, 0);
  const VProfilingElement& updates = replicationFigures("Receive object updates");
  EXPECT_GE(updates.totalCalls, 2);
  EXPECT_GT(updates.totalTicks, 0);
  // Every frame's receive loop.
  const std::int64_t loops = replicationFigures("Process Packages").totalCalls;
  runFrame();
  runFrame();
  EXPECT_EQ(replicationFigures("Process Packages").totalCalls, loops + 2);

  // The server: one full replica for its one client; an update query every
  // serialisation tick, two of them with something to send at least.
  command("profiling");
  std::istringstream sent(server.reply());
  std::string word;
  std::int64_t fullCalls = 0, fullTicks = 0, updateCalls = 0, updateTicks = 0;
  ASSERT_TRUE(sent >> word >> fullCalls >> fullTicks >> updateCalls >> updateTicks);
  EXPECT_EQ(word, "sent");
  EXPECT_EQ(fullCalls, 1);
  EXPECT_GT(fullTicks, 0);
  EXPECT_GE(updateCalls, 2);
  EXPECT_GT(updateTicks, 0);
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
