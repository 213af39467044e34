#include "framework/DebugComponents.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/input/VisKey_cl.h"
#include "engine/io/VArchive.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/DebugManager.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelChassisInfoProperty.h"

VTYPE_IMPLEMENT(DebugMovement, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(DebugMovement)
VTYPE_IMPLEMENT(DebugMovementOnSectorGrid, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(DebugMovementOnSectorGrid)
VTYPE_IMPLEMENT(DebugVehicleHUD, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(DebugVehicleHUD)

namespace {
// Written after the engine's component data; on load any other value makes readVersion fail and
// the component keeps its defaults.
constexpr std::uint8_t kArchiveVersion = 0;

// The engine's key codes: keypad 8, 2, 4 and 6, the key 2, keypad + and -.
constexpr int kKeyUp = 28;
constexpr int kKeyDown = 29;
constexpr int kKeyLeft = 30;
constexpr int kKeyRight = 31;
constexpr int kKeyFast = 2;
constexpr int kKeyTurnLeft = 67;
constexpr int kKeyTurnRight = 86;

// Track units per second: the usual pace and the fast one.
constexpr float kTrackPace = 25.0f;
constexpr float kFastTrackPace = 200.0f;
// Degrees per second of the turn keys.
constexpr float kTurnRate = 10.0f;

// Returning 1 or 0 lets each key pair be subtracted into -1, 0 or +1, so pressing both keys of a
// pair cancels out.
float pressed(int code) {
  return Vision::Key.IsPressed(code) ? 1.0f : 0.0f;
}

// The shared registration on one of the game's tick events.
void listen(VisCallback_cl& event, IVisCallbackHandler_cl* handler, bool& registered) {
  // The flag makes a second onStart register nothing, and lets both onStop and the destructor call
  // stopListening while deregistering at most once.
  if (!registered)
    event.RegisterCallback(handler);
  registered = true;
}

void stopListening(VisCallback_cl& event, IVisCallbackHandler_cl* handler, bool& registered) {
  if (registered)
    event.DeregisterCallback(handler);
  registered = false;
}

// The world position of track coordinates, or false when no sector holds
// the progress (no track loaded, or a progress beyond the sectors).
bool worldPositionOnTrack(float progress, float lateral, hkvVec2& position) {
  // The first sector whose span holds the distance wins, so a point on a shared border goes to the
  // earlier sector; position is left untouched when false is returned.
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  if (!mapper || mapper->sectors.empty())
    return false;
  // Progress is a fraction of the whole track; e.g. totalLength 100 and progress 0.5 give 50 units
  // along.
  const float along = progress * mapper->totalLength;
  for (const SectorInfo& s : mapper->sectors)
    if (s.start <= along && along <= s.start + s.length) {
      const float k = mapper->totalLength > 0.0f ? 1.0f / mapper->totalLength : 0.0f;
      const float span = s.length * k;
      // u is the fraction inside the sector: for a sector with start 40 and length 20 on a
      // 100-unit track, k = 0.01, span = 0.2, and progress 0.5 gives u = (0.5 - 0.4) / 0.2 = 0.5.
      // A zero total or sector length yields u = 0 instead of a division by zero.
      const float u = span > 0.0f ? (progress - s.start * k) / span : 0.0f;
      position = s.pointAt(u, lateral);
      return true;
    }
  return false;
}
} // namespace

// --- DebugMovement ---------------------------------------------------------

void DebugMovement::DebugMovement_BuildVarList(VisVariableList_cl* vars) {
  vars->AddFloat("mSpeed", &DebugMovement::mSpeed, "3.0", "Bewegungsgeschwindigkeit");
}

DebugMovement::~DebugMovement() {
  stopListening(Vantel::VantelCallback1, this, m_registered);
}

BOOL DebugMovement::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void DebugMovement::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

// The engine's base data comes first and an error there stops the rest; the version byte then
// precedes mSpeed both when saving and when loading.
void DebugMovement::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mSpeed;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "DebugMovement", " Komponente"))
    return;
  ar >> mSpeed;
}

void DebugMovement::onStart() {
  listen(Vantel::VantelCallback1, this, m_registered);
}

void DebugMovement::onStop() {
  stopListening(Vantel::VantelCallback1, this, m_registered);
}

void DebugMovement::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the matching tick event drives the component, with the game's frame time as dt.
  if (data && data->m_pSender == &Vantel::VantelCallback1)
    tick(Vantel::frameTime());
}

// E.g. mSpeed 3, dt 0.5 and only the right key held give dx = 1.5 and dy = 0; z is never changed.
void DebugMovement::tick(float dt) {
  if (!m_owner)
    return;
  const float dx = (pressed(kKeyRight) - pressed(kKeyLeft)) * mSpeed * dt;
  const float dy = (pressed(kKeyUp) - pressed(kKeyDown)) * mSpeed * dt;
  m_owner->IncPosition(dx, dy, 0.0f);
}

// --- DebugMovementOnSectorGrid ---------------------------------------------

void DebugMovementOnSectorGrid::DebugMovementOnSectorGrid_BuildVarList(VisVariableList_cl*) {}

DebugMovementOnSectorGrid::~DebugMovementOnSectorGrid() {
  stopListening(Vantel::VantelCallback3, this, m_registered);
}

BOOL DebugMovementOnSectorGrid::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void DebugMovementOnSectorGrid::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

// No fields of its own are stored, only the version, so track position and speeds always start
// fresh after loading.
void DebugMovementOnSectorGrid::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  VantelBaseComponent::serializeVersion(ar, kArchiveVersion, "einer", "DebugMovementOnSectorGrid",
                                        " Komponente");
}

// The pace of 25 track units per second becomes a progress rate; a 1000-unit track gives 0.025 per
// second. Progress is then snapped to the owner's current spot, unless the lookup answers -1 for
// no sector. Lateral is not taken from that spot, and the listener is registered even without a
// mapper.
void DebugMovementOnSectorGrid::onStart() {
  if (const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager) {
    m_progressSpeed = mapper->inverseTotalLength * kTrackPace;
    if (m_owner) {
      const hkvVec3& at = m_owner->GetPosition();
      const SectorInterpolationParams here = mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(at.x, at.y));
      if (here.progress != -1.0f)
        m_progress = here.progress;
    }
  }
  listen(Vantel::VantelCallback3, this, m_registered);
}

void DebugMovementOnSectorGrid::onStop() {
  stopListening(Vantel::VantelCallback3, this, m_registered);
}

void DebugMovementOnSectorGrid::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    tick(Vantel::frameTime());
}

void DebugMovementOnSectorGrid::tick(float dt) {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // Without a mapper the rate is 0, so the up and down keys then leave progress unchanged.
  const float inverseLength = mapper ? mapper->inverseTotalLength : 0.0f;
  m_progressSpeed = inverseLength * (Vision::Key.IsPressed(kKeyFast) ? kFastTrackPace : kTrackPace);

  // Right wins over left and up over down when both are held; lateral and progress are clamped to
  // 0..1 in each step.
  if (Vision::Key.IsPressed(kKeyRight))
    m_lateral = std::min(1.0f, m_lateral + m_lateralSpeed * dt);
  else if (Vision::Key.IsPressed(kKeyLeft))
    m_lateral = std::max(0.0f, m_lateral - m_lateralSpeed * dt);
  if (Vision::Key.IsPressed(kKeyUp))
    m_progress = std::min(1.0f, m_progress + m_progressSpeed * dt);
  else if (Vision::Key.IsPressed(kKeyDown))
    m_progress = std::max(0.0f, m_progress - m_progressSpeed * dt);

  // Without a sector at the progress the object stands at the track
  // coordinates themselves.
  hkvVec2 ground(m_progress, m_lateral);
  worldPositionOnTrack(m_progress, m_lateral, ground);
  // The owner is always set on the ground plane, z = 0.
  const hkvVec3 position(ground.x, ground.y, 0.0f);
  if (m_owner)
    m_owner->SetPosition(position);

  // The reverse lookup of the position just set; the second print shows the difference, so a
  // mismatch between the forward and reverse mapping shows as a nonzero error. Without a mapper it
  // keeps its defaults.
  SectorInterpolationParams check;
  if (mapper)
    check = mapper->getSectorInterpolationFromWorldPosExact(ground);

  if (m_owner) {
    // The left turn key raises the yaw and the right one lowers it, at 10 degrees per second.
    if (Vision::Key.IsPressed(kKeyTurnLeft))
      m_owner->IncOrientation(kTurnRate * dt, 0.0f, 0.0f);
    else if (Vision::Key.IsPressed(kKeyTurnRight))
      m_owner->IncOrientation(-kTurnRate * dt, 0.0f, 0.0f);
  }

  DebugManager::printAtWorldPositionWithOffset(position, 0.0f, 50.0f,
                                               "%f  %f (interpol: %f  %f interpolDir: %f  %f)", m_lateral,
                                               m_progress, check.lateral, check.progress, check.dirX, check.dirY);
  DebugManager::printAtWorldPositionWithOffset(position, 0.0f, 75.0f, "error: %f  %f", m_lateral - check.lateral,
                                               m_progress - check.progress);
}

// --- DebugVehicleHUD -------------------------------------------------------

void DebugVehicleHUD::DebugVehicleHUD_BuildVarList(VisVariableList_cl* vars) {
  vars->AddInt("mPosX", &DebugVehicleHUD::mPosX, "10", "X Position on the Screen");
  vars->AddInt("mPosY", &DebugVehicleHUD::mPosY, "10", "Y Position on the Screen");
}

DebugVehicleHUD::~DebugVehicleHUD() {
  stopListening(Vantel::VantelCallback3, this, m_registered);
}

BOOL DebugVehicleHUD::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void DebugVehicleHUD::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void DebugVehicleHUD::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mPosX << mPosY;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "einer", "DebugVehicleHUD", " Komponente"))
    return;
  ar >> mPosX >> mPosY;
}

void DebugVehicleHUD::onStart() {
  listen(Vantel::VantelCallback3, this, m_registered);
}

void DebugVehicleHUD::onStop() {
  stopListening(Vantel::VantelCallback3, this, m_registered);
}

void DebugVehicleHUD::attachToCompound(VantelCompoundInterface* compound) {
  // The property is created if the compound lacks it, so once attached tick always has one; before
  // that m_chassis is null and tick prints nothing.
  m_chassis = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
}

void DebugVehicleHUD::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    tick();
}

void DebugVehicleHUD::tick() {
  if (!m_chassis)
    return;
  // The chassis speed is shown multiplied by 3.6.
  Vision::Message.Print(0, mPosX, mPosY, "Geschwindigkeit: %.2f  Airborne: %s", m_chassis->speed * 3.6f,
                        m_chassis->airborne != 0 ? "true" : "false");
}
