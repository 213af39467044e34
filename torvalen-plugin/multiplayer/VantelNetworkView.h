#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelBaseComponent.h"
#include "multiplayer/DeathHeightStop.h"
#include "replication-plugin/VRakNetNetworkViewComponent.h"

// The game's network view: gives its entity a network id by which data
// blocks find it on both machines, passes data blocks on to the damage
// components of the entity's children, and carries the removal of an entity
// from the host to the client (data block RemoveEntity). The game sends data
// blocks itself, so the view's update mask stays 0 and the view is not part
// of the replica manager's construction.
//
// In a network game nothing networked falls without end: after every physics
// step the view stops its entity below the level's death height
// (DeathHeightStop) until it is put back or goes, unless the entity follows
// the other machine's states (they put it where it is). The joiner runs no
// fall handling of its own: its own buggy waits for the host's word, which
// may come late or, once the host's level is over, never; and a copy's wreck
// falls by its own physics, as the other machine's does.
class VantelNetworkView : public VRakNetNetworkViewComponent,
                          public VantelBaseComponent,
                          public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelNetworkView)
public:
  VantelNetworkView();
  ~VantelNetworkView() override;

  static void VantelNetworkView_BuildVarList(VisVariableList_cl* vars);

  // IVObjectComponent.
  void Serialize(VArchive& ar) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The id the host gave this entity (update mask 0).
  void setNetworkId(std::uint64_t id);
  std::uint64_t getNetworkId();
  // On the host: tells the client to remove its copy of the entity.
  void sendRemoveMessage();

  bool isRemoveOnStop() const { return m_removeOnStop; }
  // The owner's step against the level's death height (after every physics
  // step; public for tests).
  void stopBelowDeathHeight();
  bool isHeldBelowDeathHeight() const { return m_deathHeightStop.isHolding(); }

private:
  VantelBaseEntity* m_ownerEntity = nullptr;
  bool m_removeOnStop = false;
  DeathHeightStop m_deathHeightStop;
};
