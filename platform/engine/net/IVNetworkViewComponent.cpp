/*
 * Implements the network view base. Attaching the view to an owner registers it with its manager
 * and copies the owner's synchronisation groups into a fixed array, creating each group's
 * per-object data; detaching or destroying the view frees that data and unregisters it. The
 * manager ticks registered views, and each view ticks its group entries. ReplicateObject writes
 * the owner into an archive, or builds the entity from a loading archive, swaps this view in for
 * the views that came with it and closes the archive. A file-scope pointer marks the running
 * replication's archive for IsReplicationArchive.
 */
#include "engine/net/IVNetworkViewComponent.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/net/IVNetworkManager.h"
#include "engine/net/IVNetworkSynchronizationGroup.h"
#include "engine/net/IVNetworkSynchronizedObject.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT_ABSTRACT(IVNetworkViewComponent, IVObjectComponent, &gEngineModule)

void IVNetworkViewComponent::IVNetworkViewComponent_BuildVarList(VisVariableList_cl*) {
  // No editor variables beyond those of IVObjectComponent.
}
V_REGISTER_VARIABLES(IVNetworkViewComponent)

namespace {
// The archive of the ReplicateObject call that is running (main thread only).
const VArchive* g_replicationArchive = nullptr;

// Marks the archive for one ReplicateObject call and restores the previous mark on exit, so after
// a nested call returns, the outer archive is marked again.
struct ReplicationScope {
  explicit ReplicationScope(const VArchive& ar) : previous(g_replicationArchive) {
    g_replicationArchive = &ar;
  }
  ~ReplicationScope() { g_replicationArchive = previous; }
  const VArchive* previous;
};

// A view without a manager still asks its owner for groups; it gets a shared default context whose
// net type is VNT_None.
const VNetworkViewContext& contextOf(IVNetworkManager* manager) {
  static const VNetworkViewContext noSession;
  return manager ? manager->m_Context : noSession;
}
} // namespace

IVNetworkViewComponent::IVNetworkViewComponent(IVNetworkManager* manager)
    : IVObjectComponent(0, 0), m_pNetworkManager(manager) {}

// Groups are released first, so their per-object data is freed while the view still holds them.
// forgetNetworkManager clears both m_bRegistered and the manager pointer, so a view that outlives
// its manager skips the removal.
IVNetworkViewComponent::~IVNetworkViewComponent() {
  releaseGroups();
  if (m_bRegistered && m_pNetworkManager)
    m_pNetworkManager->removeViewComponent(this);
}

void IVNetworkViewComponent::forgetNetworkManager() {
  m_bRegistered = false;
  m_pNetworkManager = nullptr;
}

VNetworkSynchronizationGroupInstanceInfo_t* IVNetworkViewComponent::GetSynchronizationGroup(int index) {
  return index >= 0 && index < m_iGroupCount ? &m_groups[index] : nullptr;
}

void IVNetworkViewComponent::SetOwner(VisTypedEngineObject_cl* pOwner) {
  // Changing or clearing the owner drops the old owner's groups and registration before the base
  // class switches owners; setting the same owner again changes nothing here.
  if (m_pOwner && pOwner != m_pOwner) {
    releaseGroups();
    if (m_bRegistered && m_pNetworkManager)
      m_pNetworkManager->removeViewComponent(this);
    m_bRegistered = false;
  }
  // Computed before the base call replaces m_pOwner, because afterwards the comparison would
  // always find the two equal.
  const bool newOwner = pOwner && pOwner != m_pOwner;
  IVObjectComponent::SetOwner(pOwner);
  if (newOwner) {
    if (m_pNetworkManager) {
      m_pNetworkManager->addViewComponent(this);
      m_bRegistered = true;
    }
    takeOwnerGroups();
  }
}

void IVNetworkViewComponent::takeOwnerGroups() {
  auto* source = dynamic_cast<IVNetworkSynchronizedObject*>(m_pOwner);
  if (!source)
    return;
  VNetworkSynchronizationGroupInstanceInfo_t list[MAX_SYNCHRONIZATION_GROUPS] = {};
  const int offered =
      source->GetSynchronizationGroupList(contextOf(m_pNetworkManager), list, MAX_SYNCHRONIZATION_GROUPS);
  // A negative or oversized count from the owner is clamped to 0..16, so the copy below never runs
  // past either array.
  const int count = std::clamp(offered, 0, MAX_SYNCHRONIZATION_GROUPS);
  int taken = 0;
  for (; taken < count; ++taken) {
    VNetworkSynchronizationGroupInstanceInfo_t& entry = list[taken];
    // Entries after the first one without a group are dropped, so the taken entries stay
    // contiguous from index 0.
    if (!entry.m_pGroup) {
      Vision::Error.Warning("%s: synchronisation group %d of %s is missing; the groups after it are ignored",
                            GetTypeName(), taken, m_pOwner->GetTypeName());
      break;
    }
    m_groups[taken].m_pGroup = entry.m_pGroup;
    // An entry without an instance stands for the owner itself.
    m_groups[taken].m_pInstance = entry.m_pInstance ? entry.m_pInstance : m_pOwner;
    m_groups[taken].m_pCustomData = entry.m_pGroup->CreatePerInstanceData();
  }
  m_iGroupCount = taken;
  // One bit per taken group, lowest bit first: 3 groups give (1 << 3) - 1 = 0x7, and no groups
  // give 0.
  m_iUpdateMask = taken == 0 ? 0u : (taken >= 32 ? ~0u : (1u << taken) - 1u);
}

void IVNetworkViewComponent::releaseGroups() {
  for (int i = 0; i < m_iGroupCount; ++i) {
    VNetworkSynchronizationGroupInstanceInfo_t& entry = m_groups[i];
    if (entry.m_pGroup)
      entry.m_pGroup->DeletePerInstanceData(entry.m_pCustomData);
    entry = VNetworkSynchronizationGroupInstanceInfo_t();
  }
  m_iGroupCount = 0;
  m_iUpdateMask = 0;
}

void IVNetworkViewComponent::TickFunction(const VNetworkViewContext& context, float fTimeDelta) {
  for (int i = 0; i < m_iGroupCount; ++i) {
    if (m_groups[i].m_pGroup)
      m_groups[i].m_pGroup->TickFunction(context, m_groups[i], fTimeDelta);
  }
}

bool IVNetworkViewComponent::IsReplicationArchive(const VArchive& ar) {
  return g_replicationArchive == &ar;
}

bool IVNetworkViewComponent::ReplicateObject(VArchive& ar) {
  ReplicationScope scope(ar);
  if (ar.IsSaving()) {
    if (!m_pOwner) {
      Vision::Error.Warning("%s: a network view without an owner cannot be replicated", GetTypeName());
      // An ownerless view still writes an object slot (a null one) and answers false.
      ar.WriteObject(nullptr);
      return false;
    }
    ar.WriteObject(m_pOwner);
    return !ar.hasError();
  }

  VTypedObject* object = ar.ReadObject(VisBaseEntity_cl::GetClassTypeId());
  // Everything the archive made is held here until the new object is in
  // place, so whatever nobody takes over goes when these references do.
  std::vector<VSmartPtr<VRefCounter>> created;
  for (VTypedObject* o : ar.getCreatedObjects()) {
    if (auto* counted = dynamic_cast<VRefCounter*>(o))
      created.emplace_back(counted);
  }
  auto* entity = static_cast<VisBaseEntity_cl*>(object);
  if (!entity || ar.hasError()) {
    ar.fail("no entity in the data");
    Vision::Error.Warning("%s: the replicated object could not be created", GetTypeName());
    return false;
  }
  // The views that came along belong to the sending machine; this view takes
  // their place.
  for (int i = 0; i < entity->Components().Count(); ++i) {
    IVObjectComponent* c = entity->Components().GetAt(i);
    if (c && c != this && c->IsOfType(IVNetworkViewComponent::GetClassTypeId()))
      entity->RemoveComponent(c);
  }
  if (!entity->AddComponent(this)) {
    // Failing the archive keeps its deserialisation callbacks from running
    // on objects that are about to go.
    ar.fail("the replicated %s refused its network view", entity->GetTypeName());
    return false;
  }
  // The entity is registered with the game and initialised only after it accepted this view; every
  // failure above returns before this point.
  Vision::Game.registerEntity(entity);
  entity->InitFunction();
  // Deserialisation callbacks run now, while everything read is still held.
  ar.Close();
  return true;
}
