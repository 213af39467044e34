#pragma once
// The installed socket-layer override and the lock that keeps it alive while a
// network thread calls it.

#include "net/SocketLayerOverride.h"

#include <shared_mutex>

namespace RakNet {

class OverrideRegistry {
public:
  static OverrideRegistry& instance();

  void set(SocketLayerOverride* override);
  SocketLayerOverride* get() const;
  // The override, for a caller that already holds lock().
  SocketLayerOverride* currentWhileLocked() const { return override_; }

  // Held shared by a network thread for as long as it calls the override.
  std::shared_mutex& lock() { return lock_; }

private:
  mutable std::shared_mutex lock_;
  SocketLayerOverride* override_ = nullptr;
};

} // namespace RakNet
