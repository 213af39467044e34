/*
 * Keeps per-pad timers for the vibration and for the compulsory pause after it, plus a timer for
 * the camera shake; step advances all of them on each Vantel::VantelCallback3 with the menu
 * timer's frame time. rumble checks that the pads are free and out of their pause, then sets the
 * motor speeds and starts the timer. When that timer runs out, step stops the motors and starts
 * the pause. camShake sets an amplitude and a noise frequency; step then feeds the three noise
 * generators into the camera manager's shake offset and sets the offset back to zero at the end.
 * VantelOnPause stops both pads' motors.
 */
#include "presentation/camera/VantelRumbleManager.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VJoypad.h"
#include "engine/time/VDefaultTimer.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "players/VantelPlayerManager.h"
#include "presentation/camera/VantelCameraManager.h"

// Set by createGlobalManager.
VantelRumbleManager* VantelRumbleManager::sGlobalManager = nullptr;

namespace {

// Motor speeds indexed by rumble's strength argument.
const unsigned short STRENGTHS[3] = {0x5555, 0xAAAA, 0xFFFF};

struct ShakeKind {
  float amplitude;
  float frequency;
};
// Amplitude and noise frequency indexed by camShake's kind.
const ShakeKind SHAKES[3] = {{0.2f, 13.0f}, {0.3f, 13.0f}, {0.5f, 18.0f}};

} // namespace

void VantelRumbleManager::createGlobalManager() {
  sGlobalManager = new VantelRumbleManager();
}

VantelRumbleManager::VantelRumbleManager() {
  // Every axis starts with the same noise settings; camShake later overrides the frequency and the
  // start time.
  for (VantelNoiseGenerator& n : noise) {
    n.frequency = 1.0f;
    n.time = 0.0f;
    n.value = 0.0f;
    n.persistence = 0.5f;
    n.lacunarity = 2.0f;
    n.octaves = 3;
  }
  // Registered for the manager's whole life: the per-frame step and the pause handler.
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelOnPause.RegisterCallback(this);
}

VantelRumbleManager::~VantelRumbleManager() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelOnPause.DeregisterCallback(this);
}

void VantelRumbleManager::setMotors(int pad, unsigned short first, unsigned short second) {
  VInputDeviceManagerPC::GetPad(pad).SetMotorSpeeds(first, second);
}

bool VantelRumbleManager::secondPlayerCanRumble() {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  // Player 2's pad vibrates only while that player has an entity whose level state is not dead.
  return players && players->getPlayerEntity(PlayerNumber::Player2) &&
         !players->getPlayerLevelState(PlayerNumber::Player2).isDead;
}

void VantelRumbleManager::rumble(int pad, int strength, int motor, float duration) {
  if (pad < 0 || pad > 2)
    return; // there are two pads
  const bool wantsPad0 = pad == 0 || pad == 2;
  const bool wantsPad1 = pad == 1 || pad == 2;
  // A running vibration on any requested pad refuses the whole request, so for pad 2 a busy pad 1
  // also blocks pad 0.
  if ((wantsPad0 && m_vibrating[0]) || (wantsPad1 && m_vibrating[1])) {
    Vision::Error.Warning("Tried to rumble Controller%i, but it is already rumbling", pad + 1);
    return;
  }
  if (wantsPad0 && m_pause[0] > 0.0f) {
    Vision::Error.Warning("Tried to rumble Controller1, but it is still pausing for another %f seconds",
                          static_cast<double>(m_pause[0]));
    return;
  }
  if (wantsPad1 && m_pause[1] > 0.0f) {
    Vision::Error.Warning("Tried to rumble Controller2, but it is still pausing for another %f seconds",
                          static_cast<double>(m_pause[1]));
    return;
  }
  // An out-of-range strength is dropped without a warning, and only after the busy and pause
  // checks.
  if (strength < 0 || strength > 2)
    return;
  const unsigned short speed = STRENGTHS[strength];
  // A motor value other than 0, 1 or 2 sets both speeds to 0 but still starts the timer and the
  // later pause.
  const unsigned short first = motor == 0 || motor == 2 ? speed : 0;
  const unsigned short second = motor == 1 || motor == 2 ? speed : 0;
  // Capped at MAX_RUMBLE_TIME: a 40-second request lasts 32 seconds.
  const float d = std::min(duration, MAX_RUMBLE_TIME);
  switch (pad) {
  case 0:
    setMotors(0, first, second);
    m_remaining[0] = d;
    m_vibrating[0] = true;
    break;
  case 1:
    // A request for pad 1 alone is dropped when player 2 cannot rumble, and its timer is not
    // started.
    if (!secondPlayerCanRumble())
      return;
    setMotors(1, first, second);
    m_remaining[1] = d;
    m_vibrating[1] = true;
    break;
  default:
    // For both pads, pad 1's motors are skipped when player 2 cannot rumble, yet both timers run,
    // so both pads pause afterwards.
    setMotors(0, first, second);
    if (secondPlayerCanRumble())
      setMotors(1, first, second);
    m_remaining[0] = m_remaining[1] = d;
    m_vibrating[0] = m_vibrating[1] = true;
    break;
  }
}

void VantelRumbleManager::camShake(int kind, float duration) {
  // A running shake or an unknown kind is ignored.
  if (m_shaking || kind < 0 || kind > 2)
    return;
  m_shakeAmplitude = SHAKES[kind].amplitude;
  m_shakeRemaining = duration;
  m_shaking = true;
  for (VantelNoiseGenerator& n : noise) {
    n.frequency = SHAKES[kind].frequency;
    // A random start between -50 and 50 seconds, so the axes move apart.
    n.update(VantelHelper::sfrand() * 50.0f);
  }
}

void VantelRumbleManager::step(float dt) {
  // Pauses count down to 0 and stop there.
  for (float& pause : m_pause) {
    if (pause > 0.0f)
      pause = std::max(0.0f, pause - dt);
  }
  for (int pad = 0; pad < 2; ++pad) {
    if (!m_vibrating[pad])
      continue;
    m_remaining[pad] -= dt;
    // A 1-second rumble at 60 fps ends after about 60 steps, then blocks that pad for PAUSE_TIME,
    // 2 seconds.
    if (m_remaining[pad] <= 0.0f) {
      setMotors(pad, 0, 0);
      m_pause[pad] = PAUSE_TIME;
      m_remaining[pad] = 0.0f;
      m_vibrating[pad] = false;
    }
  }
  if (!m_shaking)
    return;
  VantelCameraManager* camera = VantelCameraManager::sGlobalManager;
  m_shakeRemaining -= dt;
  // When the shake ends, the offset is set back to zero so the camera does not stay displaced.
  if (m_shakeRemaining <= 0.0f) {
    if (camera)
      camera->setShakeOffset(hkvVec3(0.0f, 0.0f, 0.0f));
    m_shaking = false;
    return;
  }
  // Each axis advances by dt; at kind 2 (amplitude 0.5), noise values (0.5, -1, 0) give the offset
  // (0.25, -0.5, 0).
  for (VantelNoiseGenerator& n : noise)
    n.update(dt);
  if (camera)
    camera->setShakeOffset(hkvVec3(noise[0].value, noise[1].value, noise[2].value) * m_shakeAmplitude);
}

void VantelRumbleManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VisCallback_cl* sender = data ? data->m_pSender : nullptr;
  if (sender == &Vantel::VantelCallback3) {
    // The timers run on the menu timer's frame difference, and on 0 when there is no menu timer.
    step(Vantel::MenuTimer ? Vantel::MenuTimer->GetTimeDifference() : 0.0f);
  } else if (sender == &Vantel::VantelOnPause) {
    // Both pads' motors stop, but the vibration flags and the timers are left as they are.
    setMotors(0, 0, 0);
    setMotors(1, 0, 0);
  }
}
