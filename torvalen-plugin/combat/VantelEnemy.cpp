/*
 * Adds its owner to the global level info manager's enemy list on start, and removes it on stop.
 * On the first death it fires the static OnEnemyDied callback, then clears the owner's slot in
 * that list. m_done makes death one-time: afterwards start no longer re-adds the owner and stop no
 * longer searches the list.
 */
#include "combat/VantelEnemy.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "players/VantelLevelInfoManager.h"

VTYPE_IMPLEMENT(VantelEnemy, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelEnemy)

VisCallback_cl VantelEnemy::OnEnemyDied;

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

void VantelEnemy::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // Only a version byte is stored; serializeVersion handles both saving and loading.
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "eines", "VantelEnemy", "");
}

void VantelEnemy::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelEnemy::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelEnemy::attachToCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelEnemy::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelEnemy::onStart() {
  if (VantelLevelInfoManager::sGlobalManager && m_owner && !m_done)
    VantelLevelInfoManager::sGlobalManager->addEnemy(m_owner);
}

void VantelEnemy::onStop() {
  if (!m_done)
    leaveEnemyList(m_owner);
}

// The slot is set to null rather than removed, so the indices of the other enemies stay put; only
// the first matching slot is cleared.
void VantelEnemy::leaveEnemyList(VisBaseEntity_cl* owner) {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (!levels || !owner)
    return;
  for (int i = 0; i < levels->enemies.GetSize(); ++i) {
    if (levels->enemies.Get(i) == owner) {
      levels->enemies[i] = nullptr;
      return;
    }
  }
}

void VantelEnemy::onDie(int, int) {
  if (m_done || !m_owner)
    return;
  // Set before the callbacks, so a listener that causes another death or stops the component does
  // not fire OnEnemyDied twice.
  m_done = true;
  // The listeners may remove this component or its entity: both stay until
  // the list slot is emptied.
  VSmartPtr<VantelEnemy> keep = this;
  VantelBaseEntityDataObject data(&OnEnemyDied, m_owner);
  OnEnemyDied.TriggerCallbacks(&data);
  // Runs after the callbacks, so listeners still find the entity in the enemy list.
  leaveEnemyList(data.mEntity);
}
