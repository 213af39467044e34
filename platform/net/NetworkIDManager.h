#pragma once
// Finds networked objects by their 64-bit network id.
//
// Fresh ids come from one counter per process that starts at a random value,
// so they are unique within the process and, in practice, across machines.
// Main thread only.

#include "net/NetTypes.h"

#include <unordered_map>

namespace RakNet {

class NetworkIDObject;

class NetworkIDManager {
public:
  static NetworkIDManager* GetInstance();
  static void DestroyInstance(NetworkIDManager* manager);

  NetworkIDManager() = default;
  NetworkIDManager(const NetworkIDManager&) = delete;
  NetworkIDManager& operator=(const NetworkIDManager&) = delete;
  // Objects still tracked are left without a manager.
  ~NetworkIDManager();

  // The object keeps its id but can no longer be found by it.
  void StopTrackingNetworkIDObject(NetworkIDObject* object);

  // Ours: lookup (null when no tracked object has the id), the number of
  // tracked objects, and a fresh id that no other call of this process returns.
  NetworkIDObject* findObject(NetworkID id) const;
  std::size_t trackedCount() const { return objects_.size(); }
  static NetworkID newNetworkID();
  // The next id given is `first` (then counting up): for programs that must
  // repeat themselves exactly, such as fuzz runs.
  static void seedNetworkIDs(NetworkID first);

private:
  friend class NetworkIDObject;
  void track(NetworkIDObject* object);

  std::unordered_map<NetworkID, NetworkIDObject*> objects_;
};

} // namespace RakNet
