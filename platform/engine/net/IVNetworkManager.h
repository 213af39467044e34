#pragma once
#include <memory>
#include <vector>

#include "engine/net/VCallbackSenderQueue.h"
#include "engine/net/VNetworkViewContext.h"

class IVNetworkViewComponent;

// The engine's network manager: the session context every network view and
// synchronisation group works with, the queue of callbacks that fire on every
// machine, and the network views of the running world (each registers itself
// while it has an owner). A plug-in supplies the implementation and makes it
// the engine's manager with Vision::SetNetworkManager.
class IVNetworkManager {
public:
  IVNetworkManager();
  virtual ~IVNetworkManager();
  IVNetworkManager(const IVNetworkManager&) = delete;
  IVNetworkManager& operator=(const IVNetworkManager&) = delete;

  // A new network view of the manager's kind.
  virtual IVNetworkViewComponent* CreateNetworkViewComponent() = 0;

  VNetworkViewContext& GetViewContext() { return m_Context; }
  VNetType_e GetNetType() const { return m_Context.m_eNetType; }
  VCallbackSenderQueue& GetCallbackSenderQueue() { return *m_pCallbackSenderQueue; }

  // The registered views, in registration order.
  const std::vector<IVNetworkViewComponent*>& GetViewComponents() const { return m_views; }
  // TickFunction of every registered view (views may come and go meanwhile).
  void TickViewComponents(float fTimeDelta);

  // The session context; the game reads and writes its fields directly.
  VNetworkViewContext m_Context;

protected:
  std::unique_ptr<VCallbackSenderQueue> m_pCallbackSenderQueue;

private:
  friend class IVNetworkViewComponent;
  void addViewComponent(IVNetworkViewComponent* view);
  void removeViewComponent(IVNetworkViewComponent* view);

  std::vector<IVNetworkViewComponent*> m_views; // null: removed during a tick
  int m_tickDepth = 0;
};

namespace Vision {
// The engine's network manager (null when none is installed).
void SetNetworkManager(IVNetworkManager* manager);
IVNetworkManager* GetNetworkManager();
} // namespace Vision
