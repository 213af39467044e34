/*
 * Turns a breakable obstacle's rigid body into a trigger volume and breaks it once. onStart
 * registers for game callback 2, moves the body to its collision layer plus
 * CollisionLayer::GroupOffset and creates the VantelTriggerVolume under the physics module's write
 * lock. From then on OnHandleCallback polls the volume and calls breakThrough. breakThrough
 * disarms and deregisters before any listener runs, then pushes the child pieces and brakes the
 * entering body. onStop and the destructor deregister and drop the volume's reference.
 */
#include "vehicles/VantelHavokTrigger.h"

#include <algorithm>
#include <cmath>

#include "combat/DamageType.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/script/IVScriptManager.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "vehicles/HavokManager.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelTriggerVolume.h"

VTYPE_IMPLEMENT(VantelHavokTrigger, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokTrigger)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
constexpr float kTiny = 0.000001f;

// Rejects non-finite vectors and those whose components all lie within 0.000001 of zero, so
// normalize never divides by a near-zero length.
bool isNormalisable(const hkvVec3& v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
    return false;
  return std::fabs(v.x) > kTiny || std::fabs(v.y) > kTiny || std::fabs(v.z) > kTiny;
}

// Uses the centre of the world bounding box, and falls back to the object's position when there is
// no box or it is empty.
hkvVec3 centreOf(VisObject3D_cl* object) {
  VBoundingBox box;
  if (object->GetWorldBoundingBox(box) && !box.isEmpty())
    return box.getCenter();
  return object->GetPosition();
}
} // namespace

void VantelHavokTrigger::VantelHavokTrigger_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat("mvForgeDampFactorAtCollision", &VantelHavokTrigger::mvForgeDampFactorAtCollision, "40.0",
                 "Wie stark soll der Buggy abgedämpft werden ( Impuls gegen die Fahrtrichtung)");
  vars->AddFloat("mVelocityTillMaxDamping", &VantelHavokTrigger::mVelocityTillMaxDamping, "60.0",
                 "Wie hoch muss die Geschwindigkeit sein damit der Damping Faktor zu 100% wirkt (km/h)");
}

VantelHavokTrigger::~VantelHavokTrigger() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  releaseVolume();
}

// The reference is dropped between MarkForWrite and UnmarkForWrite, like the volume's creation in
// onStart. Without a physics module it is dropped without the lock.
void VantelHavokTrigger::releaseVolume() {
  if (!m_volume)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  m_volume->removeReference();
  m_volume = nullptr;
  if (module)
    module->UnmarkForWrite();
}

// Besides the base checks, the entity must already carry a VantelHavokRigidBody, whose body
// onStart turns into the volume.
BOOL VantelHavokTrigger::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  if (!object->Components().GetComponentOfType(VantelHavokRigidBody::GetClassTypeId())) {
    error = "VantelHavokTrigger needs a VantelHavokRigidBody on the same Entity";
    return FALSE;
  }
  return TRUE;
}

void VantelHavokTrigger::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokTrigger::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mvForgeDampFactorAtCollision << mVelocityTillMaxDamping;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelHavokTrigger", " Komponente"))
    return;
  // Values are read into locals and copied in only when the archive shows no error, so a truncated
  // archive leaves the settings unchanged.
  float damp = 40.0f, till = 60.0f;
  ar >> damp >> till;
  if (ar.hasError())
    return;
  mvForgeDampFactorAtCollision = damp;
  mVelocityTillMaxDamping = till;
}

void VantelHavokTrigger::OnDeserializationCallback() {
  // A loaded trigger arms itself outside the editor, or when playing in the editor. In the
  // editor's other modes it stays unarmed until started.
  if (!Vision::Editor.IsInEditor() || Vision::Editor.GetMode() == VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME)
    onStart();
}

void VantelHavokTrigger::attachToCompound(VantelCompoundInterface* compound) {
  m_onDie = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(compound);
}

void VantelHavokTrigger::detachFromCompound(VantelCompoundInterface*) {
  m_onDie = nullptr;
}

void VantelHavokTrigger::onStart() {
  Vantel::VantelCallback2.RegisterCallback(this);
  m_rigidBody = m_owner ? m_owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  if (!m_rigidBody)
    return;
  // Only the layer is replaced; the body keeps its collision group and subsystem settings.
  m_rigidBody->SetCollisionInfo(m_rigidBody->mCollisionLayer + CollisionLayer::GroupOffset,
                                m_rigidBody->GetCollisionGroup(), m_rigidBody->GetSubSystemId(),
                                m_rigidBody->GetSubSystemDontCollideWith());
  hkpRigidBody* body = m_rigidBody->GetHkRigidBody();
  // A volume kept from an earlier start is reused rather than doubled, and m_armed simply follows
  // whether a volume exists.
  if (!m_volume && body) {
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    if (module)
      module->MarkForWrite();
    m_volume = new VantelTriggerVolume(body);
    if (module)
      module->UnmarkForWrite();
  }
  m_armed = m_volume != nullptr;
}

void VantelHavokTrigger::onStop() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  releaseVolume();
  m_armed = false;
}

void VantelHavokTrigger::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Other senders are ignored, and so is the callback once the volume has been released.
  if (!data || data->m_pSender != &Vantel::VantelCallback2 || !m_volume)
    return;
  if (m_volume->entered())
    breakThrough(hkvVec3(0, 0, 0), hkvVec3(0, 0, 0));
}

void VantelHavokTrigger::breakThrough(hkvVec3 push, hkvVec3 position) {
  if (!m_armed || !m_volume)
    return;
  VSmartPtr<vHavokRigidBody> entering = m_volume->enteringComponent();
  const bool entry = entering && !entering->IsDisposed() && entering->GetHkRigidBody();
  hkvVec3 v = push, p = position;
  float energy = 0.0f;
  float enteringMass = 0.0f;
  if (entry) {
    hkpRigidBody* b = entering->GetHkRigidBody();
    v = entering->GetLinearVelocity();
    v.z = 0.0f;
    p = entering->GetPosition();
    enteringMass = b->getMass();
  }
  // s is the horizontal speed, since z was zeroed above. Energy comes only from an entering body:
  // mass × 0.002, capped at 1, times s. Example: 800 kg at 20 m/s gives min(1.6, 1) × 20 = 20.
  // Without an entering body the energy stays 0.
  const float s = v.getLength();
  if (entry)
    energy = std::min(enteringMass * 0.002f, 1.0f) * s;
  if (s < kTiny)
    return; // still armed: nothing moved through yet
  const hkvVec3 d = v / s;

  // From here on the obstacle is broken, whatever the listeners do.
  m_armed = false;
  // Deregistering and marking the volume entered before the listeners run means a break started
  // from inside a listener finds m_armed false and returns.
  Vantel::VantelCallback2.DeregisterCallback(this);
  m_volume->setEntered(true);

  VSmartPtr<VisTypedEngineObject_cl> keep = m_owner; // the listeners may remove the entity
  VantelBaseEntity* owner = m_owner;
  if (IVScriptManager* scripts = Vision::GetScriptManager()) {
    if (IVScriptInstance* script = owner ? scripts->GetScriptInstance(owner) : nullptr)
      script->CallFunction("OnDie", "*");
  }
  if (m_onDie)
    m_onDie->callOnDie(DamageType::Any, DamageType::NoPlayerSource);

  if (owner) {
    for (int i = 0; i < owner->GetNumChildren(); ++i) {
      VisObject3D_cl* child = owner->GetChild(i);
      // Children being removed and children without a kit rigid body are skipped.
      if (!child || child->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
        continue;
      auto* piece = child->Components().GetComponentOfType<VantelHavokRigidBody>();
      hkpRigidBody* hk = piece ? piece->GetHkRigidBody() : nullptr;
      if (!hk)
        continue;
      const float m = hk->getMass();
      const hkvVec3 c = centreOf(child);
      const hkvVec3 o(c.x - p.x, c.y - p.y, 0.0f);
      const float r = o.getLength();
      // Falloff by horizontal distance r from the point of entry: 1.001 within 3 m, then falling
      // by 0.1 per metre to 0.001 beyond 13 m. Example: r = 8 gives t = 0.5 and a falloff of
      // 0.501.
      const float t = r < 3.0f ? 0.0f : (r > 13.0f ? 1.0f : (r - 3.0f) * 0.1f);
      const float falloff = 1.001f - t;
      // A piece straight above the point of entry has no direction of its
      // own: it goes along the driver's path.
      const hkvVec3 h = r > kTiny ? hkvVec3(o.x / r, o.y / r, 0.0f) : d;
      // k measures how far the piece lies along the path: 1 ahead or behind, 0 to the side. A
      // piece ahead has h = d, so n = 4d, which normalises to d. A piece behind gives 2d, also d.
      // A piece directly to the side is pushed straight outward.
      const float k = std::fabs(h.dot(d));
      hkvVec3 n = d * (3.0f * k) + h;
      if (isNormalisable(n))
        n.normalize();
      hk->activate();
      // The impulse is unit n times falloff × energy × the piece's mass. With energy 20, falloff
      // 0.501 and 50 kg that is about 501 N·s.
      hk->applyLinearImpulse(vHavokConversionUtils::VisVecToHkVec(n * (falloff * energy * m)));
      const float u = std::min(energy / 30.0f, 1.0f);
      const float w = (1.0f - k) * 15.0f * u;
      const float side = n.x * d.y - n.y * d.x;
      // The spin about z is set to (1 − k) × 15 × min(energy/30, 1) rad/s, not added to it. With
      // energy 20 a piece to the side spins at 10 rad/s, and one on the path does not spin at all.
      // The sign follows the side of the path that n points to.
      hk->setAngularVelocity(hkVector4(0.0f, 0.0f, side < 0.0f ? w : -w));
    }
  }

  // The entering body is checked again because the listeners ran in between and may have disposed
  // it.
  if (entry && !entering->IsDisposed()) {
    if (hkpRigidBody* b = entering->GetHkRigidBody()) {
      const float vmax = mVelocityTillMaxDamping / 3.6f;
      // The km/h setting is divided by 3.6 to compare with s in m/s. Example with the defaults: 30
      // km/h gives g = 0.5 and a = 200, so the impulse against d is 201 × mass × 0.002, about 322
      // N·s for 800 kg.
      const float g = vmax == 0.0f ? 1.0f : std::clamp(s / vmax, 0.0f, 1.0f);
      const float a = g * mvForgeDampFactorAtCollision * 10.0f;
      const float before = entering->GetLinearVelocity().getLength();
      b->activate();
      b->applyLinearImpulse(vHavokConversionUtils::VisVecToHkVec(-d * ((1.0f + a) * b->getMass() * 0.002f)));
      // before includes vertical speed, while s is horizontal only. An owner with an empty object
      // key is reported as "obstacle".
      Vision::Error.SystemMessage("%s broken through at %.1f km/h: the driver slowed from %.2f to %.2f m/s",
                                  owner && *owner->GetObjectKey() ? owner->GetObjectKey() : "obstacle", s * 3.6f,
                                  before, entering->GetLinearVelocity().getLength());
    }
  }
}
