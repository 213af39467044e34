/*
 * Pushes physical entities that stay inside the owner's VantelTriggerBox. onStart looks up that
 * box and subscribes to its stay callback. Each stay report reaches OnHandleCallback, which hands
 * the reported entity to push, and push applies forceFor of the body's mass for the frame's time.
 * In the editor the constructor also subscribes to the pre-render callback, and those calls go to
 * drawDebug instead. The archive holds the direction, strength and norm mass, but not mDebug.
 */
#include "vehicles/VantelHavokForceField.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/IVRenderInterface.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelBaseEntityDataObject.h"
#include "framework/VantelTriggerBox.h"
#include "physics/kit/hkpRigidBody.h"
#include "vehicles/VantelHavokRigidBody.h"

VTYPE_IMPLEMENT(VantelHavokForceField, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokForceField)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
// The frame rate at which the force's strength was tuned.
constexpr float kTunedFrameTime = 1.0f / 60.0f;

// True while the editor is open but the game is not running in it. push then does nothing, and
// drawDebug draws whatever mDebug says.
bool inEditorNotPlaying() {
  return Vision::Editor.IsInEditor() && Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME;
}
} // namespace

void VantelHavokForceField::VantelHavokForceField_BuildVarList(VisVariableList_cl* vars) {
  vars->AddVector("mDirection", &VantelHavokForceField::mDirection, "0.0/1.0/0.0",
                  "In welche Richtung (worldspace) soll die Kraft wirken? (Der Vector wird automatisch normalisiert)");
  vars->AddFloat("mForceStrength", &VantelHavokForceField::mForceStrength, "1000.0",
                 "Wie groß soll die ausgeübte Kraft sein?");
  vars->AddFloat("mNormMass", &VantelHavokForceField::mNormMass, "-1.0",
                 "Bei dieser Masse wird genau mForceStrength ausgeübt, bei doppelter Masse die doppelte Kraft etc. "
                 "(bei -1 wird immer die gleiche Kraft ausgeübt)");
  vars->AddBool("mDebug", &VantelHavokForceField::mDebug, "TRUE",
                "Soll eine Debugvisualisierung im Play the Game Modus gerendert werden?");
}

VantelHavokForceField::VantelHavokForceField() {
  if (Vision::Editor.IsInEditor())
    Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
}

// Drops the pre-render and trigger box subscriptions, so neither callback reaches a destroyed
// component.
VantelHavokForceField::~VantelHavokForceField() {
  Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this);
  if (m_box) {
    m_box->stayCallback.DeregisterCallback(this);
    m_box = nullptr;
  }
}

BOOL VantelHavokForceField::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelHavokForceField::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokForceField::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mDirection << mForceStrength << mNormMass;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "VantelHavokForceField", " Komponente"))
    return;
  // Values are read into locals and copied only after an error-free read, so a short archive
  // leaves the members as they were.
  hkvVec3 direction;
  float strength = 1000.0f, normMass = -1.0f;
  ar >> direction >> strength >> normMass;
  if (ar.hasError())
    return;
  mDirection = direction;
  mForceStrength = strength;
  mNormMass = normMass;
}

void VantelHavokForceField::onStart() {
  // Drops any earlier box subscription first, so a second start neither subscribes twice nor keeps
  // listening to a box that has been replaced.
  if (m_box)
    m_box->stayCallback.DeregisterCallback(this);
  m_box = m_owner ? m_owner->Components().GetComponentOfType<VantelTriggerBox>() : nullptr;
  if (m_box)
    m_box->stayCallback.RegisterCallback(this);
  mDirection.normalize(); // unchanged when it cannot be
}

void VantelHavokForceField::onStop() {
  if (m_box)
    m_box->stayCallback.DeregisterCallback(this);
}

void VantelHavokForceField::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnFrameUpdatePreRender) {
    drawDebug();
    return;
  }
  // Any sender other than the pre-render callback is taken as the trigger box's stay report, whose
  // data carries the entity inside the box.
  push(static_cast<VantelBaseEntityDataObject*>(data)->mEntity.GetPtr());
}

hkvVec3 VantelHavokForceField::forceFor(float mass) const {
  // With mNormMass at -1 every body gets the same push; otherwise the push scales with mass.
  // Example: strength 1000 and norm mass 500 give a = 2000 for a 1000 kg body, and the force is
  // mDirection x 2000 x 1000 / 60, about 33,333 N along a unit direction.
  const float a = mNormMass == -1.0f ? mForceStrength : mass * mForceStrength / mNormMass;
  return mDirection * (a * 1000.0f * kTunedFrameTime);
}

void VantelHavokForceField::push(VisTypedEngineObject_cl* entity) {
  if (inEditorNotPlaying())
    return;
  // Entities already being removed are skipped, as are those without a VantelHavokRigidBody or
  // without a Havok body behind it.
  if (!entity || entity->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  auto* rb = entity->Components().GetComponentOfType<VantelHavokRigidBody>();
  hkpRigidBody* body = rb ? rb->GetHkRigidBody() : nullptr;
  if (!body)
    return;
  IVTimer* timer = Vision::GetTimer();
  const float dt = timer ? timer->GetTimeDifference() : 0.0f;
  const hkvVec3 force = forceFor(body->getMass());
  // No push for a zero force, nor when there is no timer or the frame time is zero, negative or
  // not a number.
  if (force.isZero(0.0f) || !(dt > 0.0f))
    return;
  // The body is woken first so that a sleeping body inside the zone reacts to the force.
  rb->Activate();
  rb->ApplyForce(force, dt);
}

void VantelHavokForceField::drawDebug() {
  // Draws while editing, or while playing in the editor when mDebug is set. Outside the editor
  // this is never reached, because the pre-render subscription is made only there.
  if (!(inEditorNotPlaying() || mDebug) || !m_owner)
    return;
  IVRenderInterface* debug = Vision::Renderer.GetDebugRenderInterface();
  if (!debug)
    return;
  const hkvVec3 at = m_owner->GetPosition();
  // Eight cones, one at each corner of a 1.5-unit cube whose far corner is the owner's position
  // (offset -1.5 or 0 on each axis), each oriented along -mDirection.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k)
        debug->RenderCone(at + hkvVec3(-1.5f + 1.5f * i, -1.5f + 1.5f * j, -1.5f + 1.5f * k), -mDirection, 15.0f,
                          0.5f, VColorRef(0, 0, 255, 255), VSimpleRenderState_t(), 3, 14);
}
