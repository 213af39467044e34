#pragma once
#include <memory>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "framework/VantelStateHolder.h"
#include "multiplayer/VantelPacketListenerClient.h"
#include "multiplayer/VantelPacketListenerServer.h"

// The two-player network session: hosting, joining, the lobby states and the
// control messages. Sessions, discovery and the senders come with the
// network session.
class VantelNetworkManager : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  VantelNetworkManager();
  ~VantelNetworkManager() override;

  static VantelNetworkManager& GlobalManager() { return *sGlobalManager; }
  static VantelNetworkManager* sGlobalManager;

  void setLocalState(int localState) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  int getLocalState() const { return m_localState; }
  VantelPacketListenerServer& getServerListener() { return *m_serverListener; }
  VantelPacketListenerClient& getClientListener() { return *m_clientListener; }

  // What the joining player typed ("set password" until then).
  VString enteredPassword = "set password";
  VString sessionPassword;
  // The other machine has loaded the story's starting level.
  bool levelReady = false;

private:
  std::unique_ptr<VantelPacketListenerServer> m_serverListener;
  std::unique_ptr<VantelPacketListenerClient> m_clientListener;
  int m_localState = 0;
};
