#pragma once
// Base of every object that is found by network id. Given a manager, an object
// without an id receives a fresh one; SetNetworkID re-keys it; destruction
// stops the tracking.

#include "net/NetTypes.h"

namespace RakNet {

class NetworkIDManager;

class NetworkIDObject {
public:
  NetworkIDObject() = default;
  NetworkIDObject(const NetworkIDObject&) = delete;
  NetworkIDObject& operator=(const NetworkIDObject&) = delete;
  virtual ~NetworkIDObject();

  virtual void SetNetworkIDManager(NetworkIDManager* manager);
  virtual NetworkIDManager* GetNetworkIDManager() const { return manager_; }
  virtual NetworkID GetNetworkID() { return id_; }
  // Another object tracked with the same id is no longer found by it.
  virtual void SetNetworkID(NetworkID id);
  // An object the game associates with this one (e.g. the component that owns it).
  virtual void SetParent(void* parent) { parent_ = parent; }
  virtual void* GetParent() const { return parent_; }

private:
  friend class NetworkIDManager;
  void untrack();

  NetworkIDManager* manager_ = nullptr;
  NetworkID id_ = UNASSIGNED_NETWORK_ID;
  void* parent_ = nullptr;
  bool tracked_ = false;
};

} // namespace RakNet
