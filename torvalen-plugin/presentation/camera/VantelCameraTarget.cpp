/*
 * Keeps a camera target point on the owner entity. onStart creates the point, which joins the
 * follow-target camera's list when a camera manager exists, places it at the owner and subscribes
 * to Vantel::VantelCallback4. Each callback from that source copies the owner's position into the
 * point. onStop and the destructor drop the reference and unsubscribe. The archive holds only a
 * version byte after the base component data.
 */
#include "presentation/camera/VantelCameraTarget.h"

#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"

VTYPE_IMPLEMENT(VantelCameraTarget, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelCameraTarget)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
}

VantelCameraTarget::~VantelCameraTarget() {
  Vantel::deregisterOnce(Vantel::VantelCallback4, this, m_registered);
  m_point = nullptr;
}

BOOL VantelCameraTarget::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelCameraTarget::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelCameraTarget::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "VantelCameraTarget", " Komponente");
}

void VantelCameraTarget::onStart() {
  m_point = new VantelCameraTargetPoint();
  if (m_owner)
    m_point->setPosition(m_owner->GetPosition());
  Vantel::registerOnce(Vantel::VantelCallback4, this, m_registered);
}

void VantelCameraTarget::onStop() {
  m_point = nullptr;
  Vantel::deregisterOnce(Vantel::VantelCallback4, this, m_registered);
}

void VantelCameraTarget::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Callbacks from other senders are ignored. With no point (before onStart or after onStop) or no
  // owner, nothing moves.
  if (data && data->m_pSender == &Vantel::VantelCallback4 && m_point && m_owner)
    m_point->setPosition(m_owner->GetPosition());
}
