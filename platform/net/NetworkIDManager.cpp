/*
 * Maps network ids to tracked objects. NetworkIDObject calls track and untrack as its id or
 * manager changes. The destructor detaches every remaining object, so none later reaches into a
 * destroyed manager. Fresh ids come from one process-wide atomic counter.
 */
#include "net/NetworkIDManager.h"

#include "net/NetLog.h"
#include "net/NetworkIDObject.h"

#include <atomic>
#include <random>

namespace RakNet {

NetworkIDManager* NetworkIDManager::GetInstance() {
  return new NetworkIDManager();
}

void NetworkIDManager::DestroyInstance(NetworkIDManager* manager) {
  delete manager;
}

NetworkIDManager::~NetworkIDManager() {
  for (auto& entry : objects_) {
    // With both fields cleared, each object's later untrack does nothing.
    entry.second->tracked_ = false;
    entry.second->manager_ = nullptr;
  }
}

namespace {
// Ids start at a random value, so that two processes rarely give the same
// ones.
std::atomic<NetworkID>& nextNetworkID() {
  static std::atomic<NetworkID> next{[] {
    std::random_device device;
    // Two 32-bit draws are combined into one 64-bit starting value.
    return (static_cast<NetworkID>(device()) << 32) ^ device();
  }()};
  return next;
}
} // namespace

void NetworkIDManager::seedNetworkIDs(NetworkID first) {
  nextNetworkID().store(first, std::memory_order_relaxed);
}

NetworkID NetworkIDManager::newNetworkID() {
  std::atomic<NetworkID>& next = nextNetworkID();
  for (;;) {
    // The loop skips 0 and all ones, even when the counter wraps past them.
    const NetworkID id = next.fetch_add(1, std::memory_order_relaxed);
    // 0 means "no id" in scene files, all ones is UNASSIGNED_NETWORK_ID.
    if (id != 0 && id != UNASSIGNED_NETWORK_ID) {
      return id;
    }
  }
}

void NetworkIDManager::track(NetworkIDObject* object) {
  auto [it, inserted] = objects_.try_emplace(object->id_, object);
  // Tracking the same object again only sets its flag. A different object takes the id over, and
  // the displaced one is marked untracked.
  if (!inserted && it->second != object) {
    netLog("NetworkIDManager: network id %llu given to a second object; the first is no longer found",
           static_cast<unsigned long long>(object->id_));
    it->second->tracked_ = false;
    it->second = object;
  }
  object->tracked_ = true;
}

void NetworkIDManager::StopTrackingNetworkIDObject(NetworkIDObject* object) {
  // Objects registered with another manager are left alone.
  if (object != nullptr && object->manager_ == this) {
    object->untrack();
  }
}

NetworkIDObject* NetworkIDManager::findObject(NetworkID id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second;
}

} // namespace RakNet
