#pragma once

// How a blender behaves when it passes its target.
struct VantelBlenderMode {
  enum Enum : int {
    Stop = 0,     // stop at the target
    Wrap = 1,     // wrap around
    PingPong = 2, // turn back
  };
};

// A number that runs towards a target at a fixed rate: `time` seconds for a
// change of 1. The GUI's fades, state blends and highlights use it.
class VantelFactorBlenderOverTime {
public:
  static constexpr float kMinTime = 1e-5f;

  float time = 1.0f;
  float factor = 0.0f;
  float target = 0.0f;
  float direction = 0.0f; // +1, -1, or 0 when finished
  VantelBlenderMode::Enum mode = VantelBlenderMode::Stop;

  void setTime(float seconds) { time = seconds > kMinTime ? seconds : kMinTime; }
  void setMode(VantelBlenderMode::Enum m) { mode = m; }
  VantelBlenderMode::Enum getBlendMode() const { return mode; }

  void blendToOne() {
    target = 1.0f;
    direction = 1.0f;
  }
  void blendToZero() {
    target = 0.0f;
    direction = -1.0f;
  }
  void blendTo(float t) {
    target = t;
    direction = t > factor ? 1.0f : (t < factor ? -1.0f : 0.0f);
  }
  void setToZero() { setTo(0.0f); }
  void setToOne() { setTo(1.0f); }
  void setTo(float value) {
    factor = target = value;
    direction = 0.0f;
  }

  float getFactor() const { return factor; }
  float getBlendDirection() const { return direction; }
  int isFinishedBlending() const { return direction == 0.0f ? 1 : 0; }

  void update(float dt);

  // Cubic through 0 and 1 with slope 1 - a at 0 and b at 1: (0, 1) is linear,
  // (1, 0) the smoothstep.
  float getFactorCubic(float a, float b) const;
  // (factor - 1)^|n| + 1 for n >= 0, 1 / (factor - 1)^|n| + 1 for n < 0.
  float getFactorExp(int n) const;

  // 3f^2 - 2f^3.
  static float smoothstep(float f) { return f * f * (3.0f - 2.0f * f); }
};
