/*
 * Drives skeletal animations for two components. The racing one registers on VantelCallback3 in
 * onStart, and each callback ticks it: it loops the airborne slot while the shared chassis
 * property says airborne, otherwise it picks a weighted look or aggro slot after a jittered idle
 * time, or else it idles. Impact and die listeners, added in attachToCompound, also feed play. The
 * random one collects prefixed sequence names in onStart and plays each animation once with an end
 * event, and MessageFunction chains the next one when that event arrives. Both save a version byte
 * and then their fields, and on load they apply the values only if the whole read succeeded.
 */
#include "presentation/VantelAnimationComponents.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <cstring>

#include "engine/Vision.h"
#include "engine/core/VRandom.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelRandom.h"
#include "players/VantelPlayerManager.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelImpactInfo.h"

VTYPE_IMPLEMENT(VantelAnimationZivedavedeRacing, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelAnimationZivedavedeRacing)
VTYPE_IMPLEMENT(VantelAnimationRandom, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelAnimationRandom)

namespace {
// Written first on save and checked by readVersion on load; a mismatch leaves the fields as they
// are.
constexpr std::uint8_t kRacingVersion = 1;
constexpr std::uint8_t kRandomVersion = 1;

// Without a timer every time reads as 0, so elapsed-time checks see no time pass.
float now() {
  IVTimer* timer = Vision::GetTimer();
  return timer ? float(timer->GetTime()) : 0.0f;
}

using Racing = VantelAnimationZivedavedeRacing;
// Indexed by the Slot enum; the names build the editor variables, e.g. slot 2 becomes
// "mAnimNames[AirborneAnim]".
const char* const kSlotNames[Racing::SlotCount] = {"IdleAnim",       "ImpactAnim",     "AirborneAnim",
                                                   "AggroLeftAnim",  "AggroRightAnim", "LookLeftAnim",
                                                   "LookRightAnim",  "LookBackAnim",   "OnDieAnim"};
const char* const kSlotDescriptions[Racing::SlotCount] = {
    "The Idle Anim to play",
    "The Anim to play on impact with a given chance",
    "The Anim to play while in the air",
    "The Anim to play for aggro left",
    "The Anim to play for aggro right",
    "The Anim to play for looking left",
    "The Anim to play for looking right",
    "The Anim to play for looking back",
    "The Anim to play on die"};
// The order of the names in the archive.
const int kArchiveSlots[Racing::SlotCount] = {Racing::IdleAnim,       Racing::AirborneAnim,  Racing::ImpactAnim,
                                              Racing::AggroLeftAnim,  Racing::AggroRightAnim, Racing::LookLeftAnim,
                                              Racing::LookRightAnim,  Racing::LookBackAnim,  Racing::OnDieAnim};
} // namespace

// --- VantelAnimationZivedavedeRacing ---------------------------------------------

void Racing::VantelAnimationZivedavedeRacing_BuildVarList(VisVariableList_cl* vars) {
  // One string variable per slot, whose accessor lambda captures the slot index to reach the array
  // element of the given object.
  for (int slot = 0; slot < SlotCount; ++slot) {
    const std::string name = std::string("mAnimNames[") + kSlotNames[slot] + "]";
    vars->Add(new VisVariable_cl(
        name.c_str(), VisVariable_cl::TYPE_STRING,
        [slot](VTypedObject* o) -> void* { return &static_cast<Racing*>(o)->mAnimNames[slot]; }, "",
        kSlotDescriptions[slot], "dropdownlist(Animation)"));
  }
  vars->AddFloat("mChangeIdleTime", &Racing::mChangeIdleTime, "3.0",
                 "The time to wait until we change from idle to one of the look animations.");
  vars->AddInt("mTimerOffset", &Racing::mTimerOffset, "1",
               "The offset for the timer.\nExample: If set to 1, the changeIdleTime will be affected randomly by "
               "+/- 1 seconds");
  vars->AddInt("mChanceToPlayImpactAnim", &Racing::mChanceToPlayImpactAnim, "60",
               "The chance to play the impact anim in percent. \nExample: If set to 30 the impact anim has 30% "
               "chance and airborne anim 70% chance of being played");
  vars->AddInt("mChanceToPlayAggroLeftAnim", &Racing::mChanceToPlayAggroLeftAnim, "30",
               "The chance to play the aggro right anim in percent.");
  vars->AddInt("mChanceToPlayAggroRightAnim", &Racing::mChanceToPlayAggroRightAnim, "30",
               "The chance to play aggro right anim in percent.");
  vars->AddInt("mChanceToPlayLookLeftAnim", &Racing::mChanceToPlayLookLeftAnim, "20",
               "The chance to play the look left anim in percent.");
  vars->AddInt("mChanceToPlayLookRightAnim", &Racing::mChanceToPlayLookRightAnim, "20",
               "The chance to play the look right anim in percent.");
  vars->AddInt("mChanceToPlayLookBackAnim", &Racing::mChanceToPlayLookBackAnim, "20",
               "The chance to play the look back in anim percent.");
}

// Deregisters here as well as in onStop, so a component destroyed without being stopped leaves no
// handler behind in the callback list.
Racing::~VantelAnimationZivedavedeRacing() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void Racing::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  // If the base part failed, nothing of this class is read or written.
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kRacingVersion;
    // kArchiveSlots stores Airborne before Impact, unlike the enum; loading walks the same table,
    // so changing either order would swap the two names in existing archives.
    for (int slot : kArchiveSlots)
      ar << mAnimNames[slot];
    ar << mChanceToPlayImpactAnim << mChangeIdleTime << mChanceToPlayLookLeftAnim << mChanceToPlayLookRightAnim
       << mChanceToPlayLookBackAnim << mChanceToPlayAggroLeftAnim << mChanceToPlayAggroRightAnim << mTimerOffset;
    return;
  }
  // On a version mismatch the members keep their current values.
  if (!VantelBaseComponent::readVersion(ar, kRacingVersion, "eines", "VantelAnimationZivedavedeRacing", ""))
    return;
  // Reads go into locals first, so a truncated archive, caught below, leaves every member
  // unchanged.
  VString names[SlotCount];
  for (int slot : kArchiveSlots)
    ar >> names[slot];
  std::int32_t impact = 0, lookLeft = 0, lookRight = 0, lookBack = 0, aggroLeft = 0, aggroRight = 0, offset = 0;
  float changeIdle = 0.0f;
  // The order must match the save order above field for field.
  ar >> impact >> changeIdle >> lookLeft >> lookRight >> lookBack >> aggroLeft >> aggroRight >> offset;
  if (ar.hasError())
    return;
  for (int slot = 0; slot < SlotCount; ++slot)
    mAnimNames[slot] = names[slot];
  mChanceToPlayImpactAnim = impact;
  mChangeIdleTime = changeIdle;
  mChanceToPlayLookLeftAnim = lookLeft;
  mChanceToPlayLookRightAnim = lookRight;
  mChanceToPlayLookBackAnim = lookBack;
  mChanceToPlayAggroLeftAnim = aggroLeft;
  mChanceToPlayAggroRightAnim = aggroRight;
  mTimerOffset = offset;
}

void Racing::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL Racing::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  // Its messages name the component by its old name.
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error)) {
    VString message = error;
    const std::string text = message.AsChar();
    const std::string from = GetTypeName();
    // Only the first occurrence of the type name is replaced, e.g. "...
    // VantelAnimationZivedavedeRacing ..." becomes "... VantelAnimationComponent ...". Without a
    // match the error stays as it is.
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
      error = (text.substr(0, at) + "VantelAnimationComponent" + text.substr(at + from.size())).c_str();
    return FALSE;
  }
  return TRUE;
}

void Racing::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
  // Starts the look timer, so the first look comes only after mChangeIdleTime plus the jitter.
  m_lastLookTime = now();
  // Without an owner the mesh stays null, and play can then only restart controls that already
  // exist.
  m_mesh = m_owner ? m_owner->GetMesh() : nullptr;
}

void Racing::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void Racing::attachToCompound(VantelCompoundInterface* compound) {
  // tick reads the airborne flag from this property, which the compound shares.
  m_chassis = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
  VantelCompoundInterface::addListener<VantelImpactInterfaceCaller>(compound, this);
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void Racing::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelImpactInterfaceCaller>(compound, this);
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  // Cleared so tick no longer reads a property of the detached compound.
  m_chassis = nullptr;
}

VisSkeletalAnimControl_cl* Racing::getControl(int slot) const {
  // Gives null for slots out of range and for slots never started.
  return slot >= 0 && slot < SlotCount ? m_controls[slot].GetPtr() : nullptr;
}

void Racing::play(int slot, bool loop) {
  // The current slot is never restarted, so the looping idle requested on every tick keeps
  // running.
  if (slot < 0 || slot >= SlotCount || slot == m_currentSlot)
    return;
  const float time = now();
  // Until death, a running animation blocks the change until its length has passed, e.g. with
  // length 2.0 started at 10.0, a request at 11.5 is refused and one at 12.5 passes. The initial
  // NoSlot fails the range check, so the first request always passes.
  if (!m_dead && m_currentSlot >= 0 && m_currentSlot < SlotCount) {
    VisSkeletalAnimControl_cl* running = m_controls[m_currentSlot];
    // A sequence without length has ended at once.
    if (running && running->IsPlaying() && running->GetLength() > 0.0f &&
        running->GetLength() >= time - m_animationStartTime)
      return;
  }
  // Set before the sequence is looked up, so a slot without a name or sequence still becomes
  // current, and later requests for it return early.
  m_currentSlot = slot;
  m_animationStartTime = time;
  // A control made earlier for this slot is reused: only its looping flag changes before it
  // replays.
  if (VisSkeletalAnimControl_cl* control = m_controls[slot]) {
    control->SetLooping(loop);
    control->Play();
    return;
  }
  if (mAnimNames[slot].IsEmpty() || !m_mesh || !m_owner)
    return;
  VisSkeletalAnimSequence_cl* sequence = m_mesh->GetSequence(mAnimNames[slot].AsChar());
  if (!sequence)
    return;
  const unsigned flags = loop ? unsigned(VANIMCTRL_LOOP) : 0u;
  // Kept per slot so the next play of this slot takes the reuse path above.
  m_controls[slot] = VisAnimConfig_cl::StartSkeletalAnimation(m_owner, sequence, flags, 1.0f);
}

void Racing::tick() {
  // After death no tick changes the animation again.
  if (m_dead)
    return;
  // Flying overrides the look and idle choice and loops.
  if (m_chassis && m_chassis->airborne) {
    play(AirborneAnim, true);
    return;
  }
  // Negative offsets count as 0, so the modulus below never has a divisor below 1.
  const int offset = std::max(mTimerOffset, 0);
  // k lies in [-offset, offset]; with offset 1 it is vRand() % 3 - 1, one of -1, 0 or 1, so with
  // mChangeIdleTime 3 the wait is 2, 3 or 4 seconds, drawn afresh on each tick.
  const int k = vRand() % (2 * offset + 1) - offset;
  const float time = now();
  if (time - m_lastLookTime > mChangeIdleTime + float(k)) {
    static const int looks[5] = {AggroLeftAnim, AggroRightAnim, LookLeftAnim, LookRightAnim, LookBackAnim};
    const int index = VantelRandom::getWeightedIndex({mChanceToPlayAggroLeftAnim, mChanceToPlayAggroRightAnim,
                                                      mChanceToPlayLookLeftAnim, mChanceToPlayLookRightAnim,
                                                      mChanceToPlayLookBackAnim});
    // Only indexes 1 to 5 map to a look slot; any other result plays nothing.
    if (index >= 1 && index <= 5)
      play(looks[index - 1], false);
    // Reset even when nothing played or play refused, so the next look waits a full interval
    // again.
    m_lastLookTime = time;
    return;
  }
  // Refused by play while a look is still within its length.
  play(IdleAnim, true);
}

void Racing::onImpact(const VantelImpactInfo* impact) {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  // Impacts after death, or without an entity or a player manager, are ignored.
  if (m_dead || !impact || !impact->otherEntity || !players)
    return;
  if (impact->otherEntity != players->getPlayerEntity(PlayerNumber::Player1) &&
      impact->otherEntity != players->getPlayerEntity(PlayerNumber::Player2))
    return;
  // vRand() % 101 spans 0 to 100, so a chance of 60 takes 60 of 101 values for the impact slot;
  // the rest play the airborne slot once.
  play(vRand() % 101 < mChanceToPlayImpactAnim ? ImpactAnim : AirborneAnim, false);
}

void Racing::onDie(int, int) {
  // Set before play, so the running-animation guard is skipped and the death animation cuts in at
  // once; later ticks and impacts then return early.
  m_dead = true;
  m_animationStartTime = now();
  play(OnDieAnim, true);
}

void Racing::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only callbacks sent by VantelCallback3 tick, even if this handler is registered elsewhere.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    tick();
}

// --- VantelAnimationRandom ---------------------------------------------------------

void VantelAnimationRandom::VantelAnimationRandom_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelAnimationRandom;
  vars->AddString("mIdleAnim", &C::mIdleAnim, "",
                  "Diese Animation wird immer wieder im Loop abgespielt. Ohne diese Animation funktioniert die "
                  "Klasse nicht wie erwartet...",
                  "dropdownlist(Animation)");
  vars->AddString("mInitAnim", &C::mInitAnim, "",
                  "Diese Animation wird einmal abgespielt, wenn die Komponente zugewiesen wurde. Kann auch "
                  "leergelassen werden, dann gehts direkt mit der Idle los.",
                  "dropdownlist(Animation)");
  vars->AddString("mRandomPrefix", &C::mRandomPrefix, "R_",
                  "Aus den Animationen werden nur welche mit diesem Prefix für die Zufallswiedergabe ausgewählt.");
  vars->AddInt("mMinIdleLoopsUntilRandom", &C::mMinIdleLoopsUntilRandom, "1",
               "So viele Durchläufe hat die Idle Animation mindestens bis eine Random Animation gestartet wird.");
  vars->AddInt("mMaxIdleLoopsUntilRandom", &C::mMaxIdleLoopsUntilRandom, "4",
               "So viele Durchläufe hat die Idle Animation maximal bis eine Random Animation gestartet wird.");
}

VantelAnimationRandom::~VantelAnimationRandom() {
  // Detaches from the current control so its end event cannot reach a destroyed component.
  stopListening();
}

void VantelAnimationRandom::stopListening() {
  // After this, the old control's end events no longer arrive; MessageFunction also ignores events
  // from any control but m_control.
  if (m_control)
    m_control->RemoveEventListener(this);
  m_control = nullptr;
}

void VantelAnimationRandom::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // Order: version, init, idle, minimum, maximum, prefix; the load below reads the same order.
    ar << kRandomVersion << mInitAnim << mIdleAnim << mMinIdleLoopsUntilRandom << mMaxIdleLoopsUntilRandom
       << mRandomPrefix;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kRandomVersion, "eines", "VantelAnimationRandom", ""))
    return;
  VString init, idle, prefix;
  std::int32_t minimum = 0, maximum = 0;
  // Read into locals so a failed read, checked next, leaves the members unchanged.
  ar >> init >> idle >> minimum >> maximum >> prefix;
  if (ar.hasError())
    return;
  mInitAnim = init;
  mIdleAnim = idle;
  mMinIdleLoopsUntilRandom = minimum;
  mMaxIdleLoopsUntilRandom = maximum;
  mRandomPrefix = prefix;
}

void VantelAnimationRandom::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelAnimationRandom::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelAnimationRandom::drawIdleLoops() {
  // Wide enough for any pair of stored counts.
  const std::int64_t minimum = mMinIdleLoopsUntilRandom;
  // 64-bit so that the difference cannot overflow even for extreme stored counts.
  const std::int64_t span = std::int64_t(mMaxIdleLoopsUntilRandom) - minimum;
  // A span of 0 or less keeps the minimum; at least one idle run.
  const std::int64_t loops = minimum + (span > 0 ? std::int64_t(vRand()) % span : 0);
  // Clamped to at least 1, so a minimum of -5 still gives one idle run.
  m_idleLoopsLeft = int(std::clamp<std::int64_t>(loops, 1, std::numeric_limits<std::int32_t>::max()));
}

void VantelAnimationRandom::onStart() {
  m_randomNames.clear();
  m_idleFound = false;
  bool initFound = false;
  VDynamicMesh* mesh = m_owner ? m_owner->GetMesh() : nullptr;
  const int count = mesh ? mesh->GetSequenceCount() : 0;
  const std::size_t prefixLength = std::strlen(mRandomPrefix.AsChar());
  for (int i = 0; i < count; ++i) {
    VisSkeletalAnimSequence_cl* sequence = mesh->GetSequence(i);
    if (!sequence)
      continue;
    const char* name = sequence->GetName();
    // An empty prefix accepts every sequence, the idle and init included.
    if (prefixLength == 0 || std::strncmp(name, mRandomPrefix.AsChar(), prefixLength) == 0)
      m_randomNames.emplace_back(name);
    if (mIdleAnim == name)
      m_idleFound = true;
    if (!mInitAnim.IsEmpty() && mInitAnim == name)
      initFound = true;
  }
  if (!m_idleFound)
    Vision::Error.Warning("VantelAnimationRandom: idleAnim %s nicht gefunden!!", mIdleAnim.AsChar());
  if (!mInitAnim.IsEmpty() && !initFound)
    Vision::Error.Warning("VantelAnimationRandom: initAnim %s nicht gefunden!!", mInitAnim.AsChar());
  // Without the idle nothing plays at all, init included; no control then exists, so no end event
  // ever chains another animation.
  if (m_idleFound) {
    if (initFound)
      playOnce(mInitAnim.AsChar(), OtherEnded);
    else
      playOnce(mIdleAnim.AsChar(), IdleEnded);
  }
  // Drawn even when nothing plays, so the count is ready before the first idle ends.
  drawIdleLoops();
}

void VantelAnimationRandom::onStop() {
  stopListening();
  // A later onStart rebuilds the list from the mesh.
  m_randomNames.clear();
}

void VantelAnimationRandom::playOnce(const char* name, int endEvent) {
  // Done first so that only the newest control reports its end, even when the start below fails.
  stopListening();
  if (!m_owner || !name)
    return;
  // Started without looping, so each idle run ends with its own event and can be counted.
  VisSkeletalAnimControl_cl* control = VisAnimConfig_cl::StartSkeletalAnimation(m_owner, name, 0, 1.0f);
  if (!control)
    return;
  // The name and count change only when a control was created.
  m_playing = name;
  ++m_startedCount;
  m_control = control;
  // Leaves a single event, placed at the end of the sequence and carrying endEvent as its id;
  // negative lengths become 0.
  control->GetEventList()->RemoveAllEvents();
  control->GetEventList()->AddEvent(std::max(control->GetLength(), 0.0f), endEvent);
  control->AddEventListener(this);
}

void VantelAnimationRandom::overrideCurrentAnim(const char* name) {
  // Ending as OtherEnded makes the idle resume afterwards with a new draw of runs.
  playOnce(name, OtherEnded);
}

void VantelAnimationRandom::MessageFunction(int id, intptr_t paramA, intptr_t paramB) {
  IVObjectComponent::MessageFunction(id, paramA, paramB);
  // paramB must be the current control, so late events from replaced controls do nothing.
  if (id != VIS_MSG_EVENT || !m_control || paramB != reinterpret_cast<intptr_t>(m_control.GetPtr()))
    return;
  if (paramA == IdleEnded) {
    --m_idleLoopsLeft;
    // E.g. a draw of 2 gives one more idle run and then a random animation, picked uniformly from
    // the list.
    if (m_idleLoopsLeft < 1 && !m_randomNames.empty()) {
      const VString name = m_randomNames[std::size_t(vRand()) % m_randomNames.size()];
      playOnce(name.AsChar(), OtherEnded);
      return;
    }
    // Without random names the count is redrawn so the idle keeps repeating.
    if (m_idleLoopsLeft < 1)
      drawIdleLoops();
    playOnce(mIdleAnim.AsChar(), IdleEnded);
  } else if (paramA == OtherEnded) {
    // After the init, a random or an override animation, a fresh count of idle runs begins.
    drawIdleLoops();
    playOnce(mIdleAnim.AsChar(), IdleEnded);
  }
}
