#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelNoiseGenerator.h"

// Vibrates the two game pads for a limited time, with a compulsory pause
// after each vibration, and shakes the camera with noise through the camera
// manager's shake offset. Level scripts reach it as Rumble, StopRumble and
// CamShake.
class VantelRumbleManager : public IVisCallbackHandler_cl {
public:
  VantelRumbleManager();
  ~VantelRumbleManager() override;
  VantelRumbleManager(const VantelRumbleManager&) = delete;
  VantelRumbleManager& operator=(const VantelRumbleManager&) = delete;

  static VantelRumbleManager& GlobalManager() { return *sGlobalManager; }
  static VantelRumbleManager* sGlobalManager;
  // Creates the manager, which registers its callbacks, and stores it in
  // the global pointer.
  static void createGlobalManager();

  // Longest vibration and the pause after every vibration, seconds.
  static constexpr float MAX_RUMBLE_TIME = 32.0f;
  static constexpr float PAUSE_TIME = 2.0f;

  // pad: 0 player 1's pad, 1 player 2's (only while player 2 has a living
  // buggy), 2 both; strength 0, 1, 2 (a third, two thirds, full speed);
  // motor: 0 the first (left) motor, 1 the second (right), 2 both.
  void rumble(int pad, int strength, int motor, float duration);
  // kind 0, 1, 2: amplitude 0.2, 0.3, 0.5 at noise frequency 13, 13, 18.
  // Ignored while a shake runs.
  void camShake(int kind, float duration);
  // Both motors of pad 0 or 1 to speed 0 at once.
  static void stopMotors(int pad) { setMotors(pad, 0, 0); }

  bool isVibrating(int pad) const { return pad == 0 || pad == 1 ? m_vibrating[pad] : false; }
  float getRemainingTime(int pad) const { return pad == 0 || pad == 1 ? m_remaining[pad] : 0.0f; }
  float getRemainingPause(int pad) const { return pad == 0 || pad == 1 ? m_pause[pad] : 0.0f; }
  bool isShaking() const { return m_shaking; }
  float getShakeAmplitude() const { return m_shakeAmplitude; }

  // One noise generator per axis of the camera shake.
  VantelNoiseGenerator noise[3];

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void step(float dt);
  static void setMotors(int pad, unsigned short first, unsigned short second);
  static bool secondPlayerCanRumble();

  float m_remaining[2] = {0.0f, 0.0f};
  float m_pause[2] = {0.0f, 0.0f};
  bool m_vibrating[2] = {false, false};
  float m_shakeRemaining = 0.0f;
  float m_shakeAmplitude = 0.0f;
  bool m_shaking = false;
};
