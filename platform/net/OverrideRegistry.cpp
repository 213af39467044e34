/*
 * Holds one process-wide override pointer. set takes the lock exclusively, so it waits until every
 * network thread holding it shared has finished.
 */
#include "net/OverrideRegistry.h"

#include <mutex>

namespace RakNet {

OverrideRegistry& OverrideRegistry::instance() {
  static OverrideRegistry registry;
  return registry;
}

void OverrideRegistry::set(SocketLayerOverride* override) {
  std::unique_lock<std::shared_mutex> guard(lock_);
  override_ = override;
}

SocketLayerOverride* OverrideRegistry::get() const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  return override_;
}

} // namespace RakNet
