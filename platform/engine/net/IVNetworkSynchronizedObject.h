#pragma once
#include "engine/net/VNetworkSynchronizationGroupInstanceInfo_t.h"

struct VNetworkViewContext;

// An engine object whose state travels in synchronisation groups. Its
// network view asks for the groups when it is attached to the object.
class IVNetworkSynchronizedObject {
public:
  virtual ~IVNetworkSynchronizedObject() = default;

  // Fills up to maxCount entries (group and instance; the view makes the
  // custom data) and returns how many. The order must be the same on every
  // machine.
  virtual int GetSynchronizationGroupList(const VNetworkViewContext& context,
                                          VNetworkSynchronizationGroupInstanceInfo_t* destList,
                                          int maxCount) = 0;
};
