// Stage switching in a network game across two processes over loopback:
// this process is the client, a forked child the server. The server's stage
// changes reach the client as the entity's stage block; the client's own
// script calls change nothing.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/app/VisPluginManager_cl.h"
#include "engine/net/IVNetworkViewComponent.h"
#include "framework/VantelEvents.h"
#include "net/MessageIdentifiers.h"
#include "net/RakPeerInterface.h"
#include "net/SocketDescriptor.h"
#include "replication-plugin/IVRakNetPacketListener.h"
#include "replication-plugin/VRM3ReplicaManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"
#include "replication-plugin/tests/ForkedServer.h"
#include "scripting/VantelStageScripts.h"
#include "scripting/tests/ScriptModuleFixture.h"

namespace {

bool startNetwork(VRakNetManager& manager) {
  if (!VisPluginManager_cl::LoadEnginePlugin("ReplicaBridgePlugin") || !manager.m_pRakPeer)
    return false;
  manager.m_pRakPeer->setTimeoutTime(5000);
  RakNet::SocketDescriptor socket(0, "127.0.0.1");
  manager.m_pRakPeer->Startup(4, &socket, 1);
  manager.m_pReplicaManager->SetAutoManageConnections(true, true);
  return manager.m_pRakPeer->IsActive();
}

void stopNetwork() {
  Vision::DeInitWorld();
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
  VisPluginManager_cl::UnloadAllEnginePlugins();
}

void runFrame() {
  Vision::Callbacks.OnUpdateSceneBegin.TriggerCallbacks();
  VRakNetManager::GlobalManager().ProcessPackages();
  Vision::Game.ProcessMessageQueue();
  IVisCallbackDataObject_cl data(&Vantel::VantelCallback1);
  Vantel::VantelCallback1.TriggerCallbacks(&data);
}

// Frames until condition holds; false after 15000 frames of at least a
// millisecond each (frames, not the wall clock: a loaded machine runs fewer
// of them, as the server process does, in the same time).
bool frameUntil(const std::function<bool()>& condition) {
  for (int frame = 0;; ++frame) {
    runFrame();
    if (condition())
      return true;
    if (frame >= 15000)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The server machine: a networked entity with the stage component; on
// "stage N" it activates the stage. Returns the exit code.
int serverMain(int commands, int replies) {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  if (!startNetwork(manager))
    return 10;
  manager.m_pRakPeer->SetMaximumIncomingConnections(1);
  manager.SetTypeServer();
  forked::writeLine(replies, "port " + std::to_string(manager.m_pRakPeer->GetMyBoundAddress().GetPort()));
  auto* entity = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  entity->SetEntityKey("boss");
  IVNetworkViewComponent* view = manager.CreateNetworkViewComponent();
  entity->AddComponent(view);
  // The stage scripts travel with the entity to the client; this machine
  // has no script files of its own.
  auto* stages = new VantelStageScripts();
  stages->mStage1ScriptName = "scripts/stage1.lua";
  stages->mStage2ScriptName = "scripts/stage2.lua";
  entity->AddComponent(stages);
  entity->start();
  forked::writeLine(replies,
                    "id " + std::to_string(static_cast<VRakNetNetworkViewComponent*>(view)->GetNetworkID()));
  // Until the test says quit or goes away (its end of the pipe closes).
  const int result = forked::serveCommands(commands, runFrame, [&](const std::string& line) {
    if (line.rfind("stage ", 0) == 0)
      stages->activateStage(std::stoi(line.substr(6)));
    return line != "quit";
  });
  stopNetwork();
  return result;
}

struct AcceptListener : IVRakNetPacketListener {
  bool OnPacket(unsigned char id, std::uint64_t, unsigned char*, std::uint32_t, std::uint64_t sender) override {
    if (id == RakNet::ID_CONNECTION_REQUEST_ACCEPTED)
      server = sender;
    return false;
  }
  std::uint64_t server = 0;
};

class StageScriptsTwoMachines : public ScriptModuleFixture {
protected:
  void SetUp() override {
    // Forked before this process has any network thread or script state.
    ASSERT_NO_FATAL_FAILURE(m_server.start(serverMain));
    ScriptModuleFixture::SetUp();
    writeScript("stage1.lua", "function OnEnterStage(self, stage) _G.entered = (_G.entered or '') .. stage end\n");
    writeScript("stage2.lua", "function OnEnterStage(self, stage) _G.entered = (_G.entered or '') .. stage end\n");

    const std::string port = m_server.reply();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << "the server did not start: '" << port << "'";
    const std::string id = m_server.reply();
    ASSERT_EQ(id.rfind("id ", 0), 0u) << id;
    m_networkId = std::stoull(id.substr(3));
    ASSERT_TRUE(startNetwork(manager));
    manager.m_pPacketListener = &m_listener;
    ASSERT_EQ(manager.m_pRakPeer->Connect("127.0.0.1", static_cast<unsigned short>(std::stoi(port.substr(5))),
                                          nullptr, 0, nullptr, 0, 20, 100),
              RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(frameUntil([&] { return m_listener.server != 0; }));
    manager.SetTypeClient();
    manager.m_iServerGUID = m_listener.server;
  }

  void TearDown() override {
    m_server.stop(runFrame);
    manager.m_pPacketListener = nullptr;
    manager.m_iServerGUID = 0;
    stopNetwork();
    ScriptModuleFixture::TearDown();
    m_server.closePipes();
  }

  // The client's copy of the server's entity.
  VantelBaseEntity* copy() const {
    for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
      auto* e = dynamic_cast<VantelBaseEntity*>(Vision::Game.GetEntity(i));
      if (!e || e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
        continue;
      auto* view = e->Components().GetComponentOfBaseType<VRakNetNetworkViewComponent>();
      if (view && view->GetNetworkID() == m_networkId)
        return e;
    }
    return nullptr;
  }

  VRakNetManager& manager = VRakNetManager::GlobalManager();
  AcceptListener m_listener;
  std::uint64_t m_networkId = 0;
  forked::ServerProcess m_server;
};

} // namespace

TEST_F(StageScriptsTwoMachines, TheClientFollowsTheServersStages) {
  ASSERT_TRUE(frameUntil([&] { return copy() != nullptr; }));
  VantelBaseEntity* boss = copy();
  boss->start();
  auto* stages = boss->Components().GetComponentOfType<VantelStageScripts>();
  ASSERT_NE(stages, nullptr);
  ASSERT_NE(stages->getStageScript(1), nullptr);
  // The server's stage script components stay at home: the copy has the two
  // its own stage component made, and no entity script.
  int scriptComponents = 0;
  for (int i = 0; i < boss->Components().Count(); ++i) {
    IVObjectComponent* c = boss->Components().GetAt(i);
    scriptComponents += c && c->IsOfType(VScriptComponent::GetClassTypeId());
  }
  EXPECT_EQ(scriptComponents, 2);
  EXPECT_EQ(boss->GetScriptComponent(), nullptr);
  setGlobal("s", stages);

  // The client's own script call changes nothing.
  EXPECT_EQ(run("s:activateStage(2)"), "");
  runFrame();
  EXPECT_EQ(stages->getPendingStage(), -1);
  EXPECT_EQ(eval("entered"), "nil");

  m_server.tell("stage 1");
  ASSERT_TRUE(frameUntil([&] { return stages->getCurrentStage() == 1; }));
  m_server.tell("stage 2");
  ASSERT_TRUE(frameUntil([&] { return stages->getCurrentStage() == 2; }));
  EXPECT_EQ(eval("entered"), "12");
}
