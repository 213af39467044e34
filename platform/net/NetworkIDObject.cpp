/*
 * Keeps an object's entry in its manager's map in step with its id and manager. Each change
 * untracks first, then tracks again under the new key.
 */
#include "net/NetworkIDObject.h"

#include "net/NetworkIDManager.h"

namespace RakNet {

NetworkIDObject::~NetworkIDObject() {
  untrack();
}

void NetworkIDObject::untrack() {
  if (tracked_ && manager_ != nullptr) {
    const auto it = manager_->objects_.find(id_);
    // Erases only while the entry is still this object, since another object may have taken the
    // id.
    if (it != manager_->objects_.end() && it->second == this) {
      manager_->objects_.erase(it);
    }
  }
  tracked_ = false;
}

void NetworkIDObject::SetNetworkIDManager(NetworkIDManager* manager) {
  if (manager == manager_) {
    return;
  }
  untrack();
  manager_ = manager;
  if (manager_ == nullptr) {
    return;
  }
  // An object that already has an id keeps it when moved to another manager.
  if (id_ == UNASSIGNED_NETWORK_ID) {
    id_ = NetworkIDManager::newNetworkID();
  }
  manager_->track(this);
}

void NetworkIDObject::SetNetworkID(NetworkID id) {
  untrack();
  id_ = id;
  // An unassigned id is never entered in the map.
  if (manager_ != nullptr && id_ != UNASSIGNED_NETWORK_ID) {
    manager_->track(this);
  }
}

} // namespace RakNet
