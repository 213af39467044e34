/*
 * Keeps a list of network view components, ticks each one, and tracks one process-wide manager
 * through Vision::SetNetworkManager and GetNetworkManager. A removal during a tick only nulls the
 * slot, and the outermost tick compacts the list afterwards. The destructor detaches every
 * remaining view and clears the global if it still points here.
 */
#include "engine/net/IVNetworkManager.h"

#include <algorithm>

#include "engine/net/IVNetworkViewComponent.h"

namespace {
IVNetworkManager* g_networkManager = nullptr;
}

void Vision::SetNetworkManager(IVNetworkManager* manager) {
  g_networkManager = manager;
}
IVNetworkManager* Vision::GetNetworkManager() {
  return g_networkManager;
}

IVNetworkManager::IVNetworkManager() : m_pCallbackSenderQueue(new VCallbackSenderQueue(true)) {}

IVNetworkManager::~IVNetworkManager() {
  for (IVNetworkViewComponent* view : m_views) {
    if (view)
      view->forgetNetworkManager();
  }
  if (g_networkManager == this)
    g_networkManager = nullptr;
}

void IVNetworkManager::addViewComponent(IVNetworkViewComponent* view) {
  // Adding a view that is already listed has no effect.
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
    m_views.push_back(view);
}

void IVNetworkManager::removeViewComponent(IVNetworkViewComponent* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end())
    return;
  if (m_tickDepth > 0)
    *it = nullptr; // the tick walks by index; the slot goes afterwards
  else
    m_views.erase(it);
}

void IVNetworkManager::TickViewComponents(float fTimeDelta) {
  ++m_tickDepth;
  // Views registered during the tick wait for the next one.
  const std::size_t count = m_views.size();
  // count fixes the bound before the loop, and the size check keeps i inside the list if it has
  // shrunk.
  for (std::size_t i = 0; i < count && i < m_views.size(); ++i) {
    if (IVNetworkViewComponent* view = m_views[i])
      view->TickFunction(m_Context, fTimeDelta);
  }
  // Only the outermost of nested ticks compacts, so an inner tick never shifts the indices an
  // outer one is walking.
  if (--m_tickDepth == 0)
    m_views.erase(std::remove(m_views.begin(), m_views.end(), nullptr), m_views.end());
}
