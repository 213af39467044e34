/*
 * Puts images on the screen at world entities. VantelImageWorldSpace registers for the
 * Vantel::VantelCallback3 tick in onStart and loads its texture there. On each tick it projects
 * its owner's position to a screen point and places the image there while fading it in.
 * VantelGUICollectable turns off owner following and instead moves the point toward a screen
 * corner until it lands and its entity is removed. VantelGUIScore waits for StartFading, fades in
 * and then out while tracking its owner, credits mScore and removes its entity.
 */
#include "presentation/VantelImageWorldSpace.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"

VTYPE_IMPLEMENT(VantelImageWorldSpace, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelImageWorldSpace)
VTYPE_IMPLEMENT(VantelGUICollectable, VantelImageWorldSpace, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelGUICollectable)
VTYPE_IMPLEMENT(VantelGUIScore, VantelImageWorldSpace, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelGUIScore)

namespace {
// Each class writes its own version byte after its base class's data, so a loaded archive is
// checked layer by layer.
constexpr std::uint8_t kImageVersion = 0;
constexpr std::uint8_t kCollectableVersion = 1;
constexpr std::uint8_t kScoreVersion = 0;
constexpr float kMinBlendTime = 1e-5f;

// Only ticks from Vantel::VantelCallback3 move the images; other senders are ignored.
bool isTick(IVisCallbackDataObject_cl* data) {
  return data && data->m_pSender == &Vantel::VantelCallback3;
}

// Fades as the alpha blender policy's own fades do, with the blend time kept
// above 0.
void fadeToward(VantelGUIObjectAlphaBlenderPolicy& policy, float target) {
  policy.alphaBlender.target = target;
  policy.alphaBlender.direction = target > 0.0f ? 1.0f : -1.0f;
  // A fade time of 0 becomes 1e-5 s, which gives a near-instant fade.
  policy.alphaBlender.setTime(std::max(policy.fadeTime, kMinBlendTime));
  // The policy itself is put on the tick, so its blender moves the alpha toward the target.
  Vantel::VantelCallback3.RegisterCallback(&policy);
}
} // namespace

// --- VantelImageWorldSpace -----------------------------------------------------------

void VantelImageWorldSpace::VantelImageWorldSpace_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("mTexture", &VantelImageWorldSpace::mTexture, "", "Die Textur, die angezeigt werden soll",
                  "filepicker(.dds)");
}

VantelImageWorldSpace::~VantelImageWorldSpace() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelImageWorldSpace::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kImageVersion << mTexture;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kImageVersion, "eines", "VantelImageWorldSpace", ""))
    return;
  // Reads into a local first, so an archive error keeps the current texture path.
  VString texture;
  ar >> texture;
  if (!ar.hasError())
    mTexture = texture;
}

void VantelImageWorldSpace::SetOwner(VisTypedEngineObject_cl* owner) {
  // The shared helper runs with the old m_owner before the engine base class records the new
  // owner.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

BOOL VantelImageWorldSpace::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetTypeId(), error);
}

void VantelImageWorldSpace::projectOwner() {
  if (!m_owner)
    return;
  VisRenderContext_cl* context = VisRenderContext_cl::GetCurrentContext();
  if (!context)
    context = VisRenderContext_cl::GetMainRenderContext();
  // Starts from the last point, so a failed projection leaves screenX and screenY as they were; on
  // a fresh start that is (0, 0).
  float x = screenX, y = screenY;
  if (context && context->Project2D(m_owner->GetPosition(), x, y)) {
    screenX = x;
    screenY = y;
  }
}

void VantelImageWorldSpace::placeAndFadeIn() {
  image.x = screenX;
  image.y = screenY;
  image.changed = true;
  fadeToward(image, 1.0f);
}

void VantelImageWorldSpace::onStart() {
  Vantel::VantelCallback3.RegisterCallback(this);
  screenX = screenY = 0.0f;
  followOwner = true;
  projectOwner();
  image.loadTexture(mTexture.AsChar());
  image.setLayerNumber(ImageLayer);
  // The image is placed here but not faded in; the first tick's placeAndFadeIn starts the fade.
  image.x = screenX;
  image.y = screenY;
  image.changed = true;
}

void VantelImageWorldSpace::onStop() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelImageWorldSpace::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!isTick(data))
    return;
  // Collectables clear followOwner, so their point comes from fly rather than from the owner.
  if (followOwner)
    projectOwner();
  placeAndFadeIn();
}

// --- VantelGUICollectable ------------------------------------------------------------

void VantelGUICollectable::VantelGUICollectable_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelGUICollectable;
  vars->AddFloat("mSpeed", &C::mSpeed, "1000.0f", "Wie schnell sollen die Collectables fliegen?");
  vars->AddFloat("mScreenCornerX", &C::mScreenCornerX, "1240.0f", "2D X Zielposition auf dem Bildschirm");
  vars->AddFloat("mScreenCornerY", &C::mScreenCornerY, "40.0f", "2D Y Zielposition auf dem Bildschirm");
}

void VantelGUICollectable::Serialize(VArchive& ar) {
  VantelImageWorldSpace::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kCollectableVersion << mSpeed << mScreenCornerX << mScreenCornerY;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kCollectableVersion, "eines", "VantelGUICollectable", ""))
    return;
  float speed = 0.0f, x = 0.0f, y = 0.0f;
  ar >> speed >> x >> y;
  if (ar.hasError())
    return;
  mSpeed = speed;
  mScreenCornerX = x;
  mScreenCornerY = y;
}

void VantelGUICollectable::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelImageWorldSpace::SetOwner(owner);
}

BOOL VantelGUICollectable::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetTypeId(), error);
}

void VantelGUICollectable::onStart() {
  VantelImageWorldSpace::onStart();
  // Cleared after the base class's onStart has projected the owner once, so the flight starts
  // where the item lies and then leaves it.
  followOwner = false;
}

void VantelGUICollectable::fly(float dt) {
  if (m_arrived)
    return;
  // Example: image at (240, 540), corner at (1240, 40): dx 1000, dy −500, distance about 1118. At
  // 1000 px/s and dt 0.016 the step is 16 px, moving the point by about (14.3, −7.2).
  const float dx = mScreenCornerX - image.x;
  const float dy = mScreenCornerY - image.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // A step never goes past the corner (a long frame would otherwise throw
  // the image back and forth around it).
  const float step = std::min(mSpeed * dt, distance);
  // fly writes only screenX and screenY; the base class's OnHandleCallback copies them to the
  // image afterwards.
  screenX = image.x;
  screenY = image.y;
  // At distance 0 there is no direction, so the point stays where it is.
  if (distance > 0.0f) {
    screenX += dx / distance * step;
    screenY += dy / distance * step;
  }
  // The test uses the distance from before this step, so the item lands on the tick after it comes
  // within 10 px, or on the first tick if it starts there.
  if (dx * dx + dy * dy <= ArrivalDistanceSquared)
    land();
}

void VantelGUICollectable::land() {
  // Set first, so later ticks' fly returns at once; without an owner only this flag changes.
  m_arrived = true;
  if (m_owner) {
    IVScriptManager* scripts = Vision::GetScriptManager();
    if (IVScriptInstance* script = scripts ? scripts->GetScriptInstance(m_owner) : nullptr)
      script->CallFunction("OnDie", "*");
    m_owner->Remove();
  }
}

bool VantelGUICollectable::levelIsPlayed() {
  // Without a state machine only the timer decides; with one, the level must be InGame and not
  // LevelComplete.
  if (VantelStateMachine::sGlobalManager) {
    const VantelStateMachine& states = VantelStateMachine::GlobalManager();
    if (!states.isStateSet(VantelStates::InGame) || states.isStateSet(VantelStates::LevelComplete))
      return false;
  }
  const IVTimer* timer = Vision::GetTimer();
  // A missing timer counts as running.
  return !timer || !timer->IsPaused();
}

void VantelGUICollectable::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!isTick(data))
    return;
  if (!m_arrived && !levelIsPlayed()) {
    // Cut short: the image goes now, not with its entity's removal, and
    // stays gone.
    land();
    // land removes the entity but does not touch the image's alpha, so the alpha is zeroed here;
    // deregistering keeps the base class's handler from fading the image back in.
    image.setAlphaNow(0.0f);
    Vantel::VantelCallback3.DeregisterCallback(this);
    return;
  }
  // Uses Vantel::frameTime() rather than the engine timer. After arrival fly does nothing, but the
  // base class's handler still places the image.
  fly(Vantel::frameTime());
  VantelImageWorldSpace::OnHandleCallback(data);
}

// --- VantelGUIScore ------------------------------------------------------------------

void VantelGUIScore::VantelGUIScore_BuildVarList(VisVariableList_cl* vars) {
  vars->AddInt("mScore", &VantelGUIScore::mScore, "500", "Wieviel Score bekommt der Spieler?");
  vars->AddFloat("mFadeTime", &VantelGUIScore::mFadeTime, "2.0", "Wie lang soll ausgefadet werden (in Sekunden)?");
}

void VantelGUIScore::Serialize(VArchive& ar) {
  VantelImageWorldSpace::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // mScore goes out as a 32-bit int, so its width in the archive is fixed.
    ar << kScoreVersion << std::int32_t(mScore) << mFadeTime;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kScoreVersion, "eines", "VantelGUIScore", ""))
    return;
  std::int32_t score = 0;
  float fadeTime = 0.0f;
  ar >> score >> fadeTime;
  if (ar.hasError())
    return;
  mScore = score;
  mFadeTime = fadeTime;
}

BOOL VantelGUIScore::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetTypeId(), error);
}

void VantelGUIScore::onStart() {
  VantelImageWorldSpace::onStart();
  image.fadeTime = mFadeTime;
  // Sets the blend time at once as well, kept above 0 as in fadeToward.
  image.alphaBlender.setTime(std::max(mFadeTime, kMinBlendTime));
  m_fadingIn = true;
}

void VantelGUIScore::onStop() {
  VantelImageWorldSpace::onStop();
}

void VantelGUIScore::tick() {
  if (!m_started || m_credited)
    return;
  // Full opacity ends the fade-in; from then on each tick fades toward 0.
  if (image.color.a == 255)
    m_fadingIn = false;
  if (m_fadingIn) {
    fadeToward(image, 1.0f);
  } else {
    fadeToward(image, 0.0f);
    if (image.color.a == 0) {
      // Set before crediting, so the score is added only once even if ticks keep coming.
      m_credited = true;
      if (VantelPlayerManager* players = VantelPlayerManager::sGlobalManager) {
        // In a single-player game the score is player 1's.
        const bool single = VantelStateMachine::sGlobalManager &&
                            !VantelStateMachine::GlobalManager().isStateSet(VantelStates::Multiplayer);
        players->addToScore(single ? PlayerNumber::Player1 : PlayerNumber::Player2, float(mScore));
      }
      if (m_owner)
        m_owner->Remove();
      // Returns before placing the image, because its owner has just been removed.
      return;
    }
  }
  // Until the score is credited, the image follows its owner on every tick.
  projectOwner();
  image.x = screenX;
  image.y = screenY;
  image.changed = true;
}

void VantelGUIScore::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (isTick(data))
    tick();
}
