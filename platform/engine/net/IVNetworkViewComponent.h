#pragma once
#include <cstdint>

#include "engine/net/VNetworkSynchronizationGroupInstanceInfo_t.h"
#include "engine/world/IVObjectComponent.h"

class IVNetworkManager;
class VArchive;
struct VNetworkViewContext;

// The component that makes an engine object a networked object. A network
// manager supplies the concrete class (IVNetworkManager::
// CreateNetworkViewComponent); this base keeps what every such view has: its
// manager, its flags, the construction value, and the synchronisation groups
// of its owner (asked from the owner when it is attached, if the owner is an
// IVNetworkSynchronizedObject) with the mask of those that take part in
// updates.
class IVNetworkViewComponent : public IVObjectComponent {
  VTYPE_DECLARE(IVNetworkViewComponent)
public:
  static constexpr int MAX_SYNCHRONIZATION_GROUPS = 16;

  // Flag bits.
  enum NetworkViewFlags : unsigned {
    // Another machine has authority over the object: it was made from that
    // machine's construction data, or loaded from the scene on a machine
    // that is not the server.
    FLAG_NOT_AUTHORITATIVE = 2,
    // The object exists on every machine from the start (loaded from the
    // scene with a network id), so it is matched by id, never constructed.
    FLAG_EXISTS_EVERYWHERE = 4,
  };

  explicit IVNetworkViewComponent(IVNetworkManager* manager = nullptr);
  ~IVNetworkViewComponent() override;

  IVNetworkManager* GetNetworkManager() const { return m_pNetworkManager; }

  unsigned GetNetworkFlags() const { return m_iNetworkFlags; }
  bool IsNetworkFlagSet(unsigned flag) const { return (m_iNetworkFlags & flag) != 0; }
  void SetNetworkFlag(unsigned flag) { m_iNetworkFlags |= flag; }
  void RemoveNetworkFlag(unsigned flag) { m_iNetworkFlags &= ~flag; }

  // Travels with the object's construction to the other machines.
  std::uint64_t GetConstructionValue() const { return m_iConstructionValue; }
  void SetConstructionValue(std::uint64_t value) { m_iConstructionValue = value; }

  int GetSynchronizationGroupCount() const { return m_iGroupCount; }
  // Null outside 0 .. count-1.
  VNetworkSynchronizationGroupInstanceInfo_t* GetSynchronizationGroup(int index);
  // Bit n: group entry n takes part in updates. Attaching the view to an
  // owner sets a bit for each of the owner's groups.
  std::uint32_t GetUpdateMask() const { return m_iUpdateMask; }
  void SetUpdateMask(std::uint32_t mask) { m_iUpdateMask = mask; }

  // Once per frame, from the network manager: ticks every group entry.
  virtual void TickFunction(const VNetworkViewContext& context, float fTimeDelta);

  // The object's whole description for another machine. Saving writes the
  // owner (with its components) into the archive. Loading creates the owner
  // from the archive, drops the network views that came with it, attaches
  // this view instead, puts the entity into the game and closes the archive;
  // it answers false (archive failed, a warning, everything it created
  // released) when the data do not make an entity that takes this view.
  bool ReplicateObject(VArchive& ar);
  // True while ar is the archive of a ReplicateObject call. A view's
  // Serialize uses it to tell replication from scene files.
  static bool IsReplicationArchive(const VArchive& ar);

  // Registers with the manager's views and takes the owner's groups when an
  // owner is set; lets both go when it is cleared. Overrides call the base.
  void SetOwner(VisTypedEngineObject_cl* pOwner) override;

  static void IVNetworkViewComponent_BuildVarList(class VisVariableList_cl* vars);

protected:
  IVNetworkManager* m_pNetworkManager;

private:
  friend class IVNetworkManager;
  void forgetNetworkManager(); // the manager is going away
  void takeOwnerGroups();
  void releaseGroups();

  unsigned m_iNetworkFlags = 0;
  std::uint64_t m_iConstructionValue = 0;
  VNetworkSynchronizationGroupInstanceInfo_t m_groups[MAX_SYNCHRONIZATION_GROUPS];
  int m_iGroupCount = 0;
  std::uint32_t m_iUpdateMask = 0;
  bool m_bRegistered = false;
};
