// The plug-in as the engine's loader sees it.

#include <gtest/gtest.h>

#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/core/VTypeManager.h"
#include "engine/net/IVNetworkManager.h"
#include "engine/net/IVNetworkViewComponent.h"
#include "net/RakPeerInterface.h"
#include "replication-plugin/VRakNetManager.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"
#include "replication-plugin/vRakNetPlugin_cl.h"

namespace {

// Runs one load and unload cycle on the global manager and checks it before, during and after. It
// ends fully unloaded, so later tests find the manager without a peer.
TEST(ReplicaBridgePlugin, LoadsByNameAndBecomesTheNetworkManagerUntilShutdown) {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  IVisPlugin_cl* plugin = GetEnginePlugin();
  EXPECT_EQ(plugin, GetEnginePlugin_ReplicaBridgePlugin());
  EXPECT_STREQ(plugin->getPluginName(), "vRakNet");
  EXPECT_EQ(plugin->getInterfaceVersion(), 1);
  EXPECT_EQ(manager.m_pRakPeer, nullptr);

  // The plug-in loads under this registered name, although getPluginName reports another one. If
  // loading fails, the loader's last error is printed.
  ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("ReplicaBridgePlugin"))
      << VisPluginManager_cl::getLastError();
  EXPECT_EQ(VisPluginManager_cl::GetPlugin("ReplicaBridgePlugin"), plugin);
  EXPECT_TRUE(Vision::GetTypeManager()->isModuleRegistered(&g_vRakNetModule));
  EXPECT_STREQ(g_vRakNetModule.getName(), "RakNet");
  EXPECT_STREQ(g_vRakNetModule.getDescription(), "RakNet engine binding");
  EXPECT_EQ(g_vRakNetModule.getHeaderWord(), 0x0100u);
  // Loading installs the global manager as the engine's network manager. It also creates the peer,
  // the replica manager and the network id manager.
  EXPECT_EQ(Vision::GetNetworkManager(), &manager);
  ASSERT_NE(manager.m_pRakPeer, nullptr);
  EXPECT_NE(manager.m_pReplicaManager, nullptr);
  EXPECT_NE(manager.m_pNetworkIDManager, nullptr);
  EXPECT_FALSE(manager.m_pRakPeer->IsActive()); // the game starts it
  // The context holds a copy of the peer's own GUID, taken when the plug-in loads.
  EXPECT_EQ(manager.m_Context.m_iOwnGUID, manager.m_pRakPeer->GetMyGUID().g);
  // The manager is hooked to the start of every scene update, which is the first step runFrame
  // triggers.
  EXPECT_TRUE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(&manager));

  // Unloading undoes each step: the peer and replica manager are released, the network manager is
  // cleared, and the module and the callback are unregistered.
  VisPluginManager_cl::UnloadAllEnginePlugins();
  EXPECT_EQ(manager.m_pRakPeer, nullptr);
  EXPECT_EQ(manager.m_pReplicaManager, nullptr);
  EXPECT_EQ(Vision::GetNetworkManager(), nullptr);
  EXPECT_FALSE(Vision::GetTypeManager()->isModuleRegistered(&g_vRakNetModule));
  EXPECT_FALSE(Vision::Callbacks.OnUpdateSceneBegin.IsRegistered(&manager));
}

TEST(ReplicaBridgePlugin, ViewClassIsRegisteredInTheModule) {
  VType* type = Vision::GetTypeManager()->findType("VRakNetNetworkViewComponent");
  ASSERT_EQ(type, VRakNetNetworkViewComponent::GetClassTypeId());
  // The view class derives from the engine's network view interface and belongs to the plug-in's
  // module.
  EXPECT_EQ(type->getBase(), IVNetworkViewComponent::GetClassTypeId());
  EXPECT_EQ(type->getModule(), &g_vRakNetModule);
  VTypedObject* created = type->CreateObject();
  ASSERT_NE(created, nullptr);
  auto* view = static_cast<VRakNetNetworkViewComponent*>(created);
  // A view created through the type system is bound to the global manager and starts empty: no
  // construction value, no update mask and no groups.
  EXPECT_EQ(view->GetNetworkManager(), &VRakNetManager::GlobalManager());
  EXPECT_EQ(view->GetConstructionValue(), 0u);
  EXPECT_EQ(view->GetUpdateMask(), 0u);
  EXPECT_EQ(view->GetSynchronizationGroupCount(), 0);
  delete view;
}

TEST(ReplicaBridgePlugin, StartsWithoutSessionAndStoresAnyRole) {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  EXPECT_EQ(manager.GetNetType(), VNT_None);
  EXPECT_EQ(manager.m_Context.m_iUpdateIntervalMS, 30);
  EXPECT_EQ(manager.m_Context.m_iSyncSetting0, 100);
  EXPECT_EQ(manager.m_Context.m_iSyncSetting1, 200);
  EXPECT_EQ(manager.m_pPacketListener, nullptr);
  EXPECT_EQ(manager.m_iServerGUID, 0u);
  EXPECT_EQ(manager.m_iShutdownOrderingChannel, 0);

  EXPECT_TRUE(manager.SetTypeServer());
  EXPECT_EQ(manager.GetNetType(), VNT_Server);
  EXPECT_TRUE(manager.SetTypeClient());
  EXPECT_EQ(manager.GetNetType(), VNT_Client);
  EXPECT_TRUE(manager.SetTypePeer());
  EXPECT_EQ(manager.GetNetType(), VNT_Peer);
  // SetNetType stores any value, even one outside the enum, and GetNetType returns it unchanged.
  manager.SetNetType(static_cast<VNetType_e>(-4));
  EXPECT_EQ(manager.GetNetType(), -4);
  // Resets the role to none because the manager is a single global shared with every later test.
  manager.SetNetType(VNT_None);
}

} // namespace
