#pragma once
#include "engine/net/VNetworkSynchronizationGroupInstanceInfo_t.h"

class VArchive;
class VMessageSettings;
struct VNetworkViewContext;

// A part of an object's state that travels as one unit in the replica
// updates (a transform, a health value, ...). Groups are shared by every
// object that uses them; what belongs to one object lives in the instance
// info and its custom data. Both machines must give an object the same
// groups in the same order.
class IVNetworkSynchronizationGroup {
public:
  virtual ~IVNetworkSynchronizationGroup() = default;

  virtual const char* GetName() const = 0;

  // Per-object data of the group, made when the group is given to an
  // object's network view and freed when the view lets it go.
  virtual void* CreatePerInstanceData() { return nullptr; }
  virtual void DeletePerInstanceData(void* /*data*/) {}

  // Sending side: whether the object has something to send now. The group
  // may set the settings its data needs.
  virtual bool QuerySynchronize(const VNetworkViewContext& context,
                                VNetworkSynchronizationGroupInstanceInfo_t& instanceInfo,
                                VMessageSettings& settings) = 0;
  // Writes the object's data into a saving archive, or reads what the other
  // machine wrote from a loading one. A read must stay within the data; bad
  // data fails the archive (VArchive::fail).
  virtual void Synchronize(const VNetworkViewContext& context,
                           VNetworkSynchronizationGroupInstanceInfo_t& instanceInfo, VArchive& ar) = 0;
  // Once per frame for every object that has the group.
  virtual void TickFunction(const VNetworkViewContext& /*context*/,
                            VNetworkSynchronizationGroupInstanceInfo_t& /*instanceInfo*/,
                            float /*fTimeDelta*/) {}
};
