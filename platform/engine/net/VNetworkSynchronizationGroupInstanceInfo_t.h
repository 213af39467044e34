#pragma once

class IVNetworkSynchronizationGroup;
class VisTypedEngineObject_cl;

// One synchronisation group of one object: the group, the object whose state
// it carries, and the group's data for that object (made and freed by the
// group).
struct VNetworkSynchronizationGroupInstanceInfo_t {
  IVNetworkSynchronizationGroup* m_pGroup = nullptr;
  VisTypedEngineObject_cl* m_pInstance = nullptr;
  void* m_pCustomData = nullptr;
};
