/*
 * Implements the game's network view component. The two level events stay registered for the
 * view's whole life, but the after-physics callback is registered only between onStart and onStop.
 * After each physics step, a free-moving owner that does not follow remote states is held below
 * the death height. A level unload turns off the removal that onStop would otherwise send. A
 * finished level load strips the path follower on a client. Data block messages are passed on to
 * the children's damageable components, and a RemoveEntity block removes the owner.
 */
#include "multiplayer/VantelNetworkView.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/net/VMessageSettings.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "net/NetworkIDManager.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpRigidBody.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"

VTYPE_IMPLEMENT(VantelNetworkView, VRakNetNetworkViewComponent, &gTorvalenModule)

void VantelNetworkView::VantelNetworkView_BuildVarList(VisVariableList_cl*) {
  // Only the variables of the engine's component base.
}
V_REGISTER_VARIABLES(VantelNetworkView)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
} // namespace

VantelNetworkView::VantelNetworkView() {
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelNetworkView::~VantelNetworkView() {
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  // Deregistered here as well, in case the view is destroyed between onStart and onStop.
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
}

void VantelNetworkView::Serialize(VArchive& ar) {
  VRakNetNetworkViewComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "eines", "VantelNetworkView", "");
}

BOOL VantelNetworkView::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelNetworkView::SetOwner(VisTypedEngineObject_cl* owner) {
  // m_ownerEntity is updated through the base helper before the network view base sees the new
  // owner.
  VantelBaseComponent::changeOwner(this, m_ownerEntity, owner);
  VRakNetNetworkViewComponent::SetOwner(owner);
}

void VantelNetworkView::onStart() {
  // The update mask is cleared on every start, as in setNetworkId, so the replica manager never
  // serialises this view.
  SetUpdateMask(0);
  // Re-armed on each start. Only the VantelBeforeLevelUnload callback clears it, so entities
  // stopped by a level unload are not announced as removed.
  m_removeOnStop = true;
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
}

void VantelNetworkView::onStop() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  VRakNetManager& net = VRakNetManager::GlobalManager();
  // The network id is untracked only in a network multiplayer state with an id manager present;
  // otherwise tracking is left as it is.
  if (VantelStateMachine::sGlobalManager &&
      VantelStateMachine::sGlobalManager->isStateSet(VantelStates::NetworkMultiplayer) &&
      GetNetworkIDManager())
    GetNetworkIDManager()->StopTrackingNetworkIDObject(this);
  // Only the host announces removals, and only when no level unload is under way and the view
  // still has an owner.
  if (net.GetNetType() != VNT_Server || !m_removeOnStop || !m_ownerEntity)
    return;
  // The players' buggies are replaced through the player manager, which
  // sends the removal itself.
  VantelPlayerProperty* player = nullptr;
  // An entity whose player property has belongsToPlayer set returns here without a message.
  if (VantelCompoundInterface::tryGetProperty(m_ownerEntity->getCompoundInterface(), player) && player &&
      player->belongsToPlayer)
    return;
  sendRemoveMessage();
}

void VantelNetworkView::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback) {
    stopBelowDeathHeight();
  } else if (data->m_pSender == &Vantel::VantelBeforeLevelUnload) {
    // From here until the next onStart, stopping the view sends no RemoveEntity.
    m_removeOnStop = false;
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    // The host moves path-driven entities; the client only follows them.
    if (VRakNetManager::GlobalManager().GetNetType() == VNT_Client && m_ownerEntity) {
      // Only the client removes the follower; the host keeps it and moves the entity.
      if (IVObjectComponent* follower = m_ownerEntity->Components().GetComponentOfType("VantelPathFollower"))
        m_ownerEntity->RemoveComponent(follower);
    }
  }
}

void VantelNetworkView::stopBelowDeathHeight() {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!players || !m_ownerEntity ||
      m_ownerEntity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  // A copy that follows the other machine's states goes where they put it.
  const auto* physics = m_ownerEntity->Components().GetComponentOfType<VantelNetworkPhysics>();
  // Such an entity is checked only while its physics component is both active and in Receiving
  // mode; a sending or inactive one is still held.
  if (physics && physics->active && physics->mode == VantelNetworkPhysics::Receiving)
    return;
  const auto* rigidBody = m_ownerEntity->Components().GetComponentOfBaseType<vHavokRigidBody>();
  hkpRigidBody* body = rigidBody ? rigidBody->GetHkRigidBody() : nullptr;
  // Fixed or keyframed bodies are not moved by the solver, so they are not held.
  if (!body || body->isFixedOrKeyframed())
    return;
  // Runs once per physics step with the level's current death height; the hold state lives in
  // m_deathHeightStop between calls.
  m_deathHeightStop.step(body, players->getDeathHeight());
}

void VantelNetworkView::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  // The base handles every message first; the forwarding and removal below apply only to data
  // block messages that carry a block description in paramA.
  VRakNetNetworkViewComponent::MessageFunction(id, paramA, paramB);
  if (id != VRAKNET_MSG_DATABLOCK || !m_ownerEntity || paramA == 0)
    return;
  // The damage components of the children hear the entity's blocks too.
  for (int i = 0; i < m_ownerEntity->GetNumChildren(); ++i) {
    VisObject3D_cl* child = m_ownerEntity->GetChild(i);
    if (!child)
      continue;
    if (IVObjectComponent* damageable = child->Components().GetComponentOfType("VantelDamageable"))
      damageable->MessageFunction(id, paramA, paramB);
  }
  // For VRAKNET_MSG_DATABLOCK, paramA is read as a pointer to the block's DataBlockInfo; zero was
  // rejected above.
  const auto* info = reinterpret_cast<const DataBlockInfo*>(paramA);
  if (info->m_iBlockID == NetworkDataBlock::RemoveEntity) {
    // Any VantelPlayer component is taken off before the entity removes itself.
    if (IVObjectComponent* player = m_ownerEntity->Components().GetComponentOfType("VantelPlayer"))
      m_ownerEntity->RemoveComponent(player);
    m_ownerEntity->Remove();
  }
}

void VantelNetworkView::setNetworkId(std::uint64_t id) {
  // The mask is cleared before the id is set, so the view never replicates under the new id.
  SetUpdateMask(0);
  SetNetworkID(static_cast<RakNet::NetworkID>(id));
}

std::uint64_t VantelNetworkView::getNetworkId() {
  return static_cast<std::uint64_t>(GetNetworkID());
}

void VantelNetworkView::sendRemoveMessage() {
  VRakNetManager& net = VRakNetManager::GlobalManager();
  if (net.GetNetType() != VNT_Server || !m_ownerEntity)
    return;
  VMessageSettings settings(0, 3, 2);
  // The block has no payload; its id alone tells the client to remove the entity with the same
  // network id.
  net.SendDataBlockMessage(m_ownerEntity, NetworkDataBlock::RemoveEntity, nullptr, 0, 0, false, &settings);
}
