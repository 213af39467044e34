#pragma once

// One-dimensional fractal gradient noise over time, embedded in its users
// (rumble, flickering lights). update advances the time and recomputes value,
// a number in about [-1, 1].
struct VantelNoiseGenerator {
  float frequency = 1.0f;
  float time = 0.0f;
  float value = 0.0f;       // the last result
  float persistence = 0.5f; // amplitude factor per octave
  float lacunarity = 2.0f;  // frequency factor per octave
  int octaves = 1;

  void update(float dt);

  // The gradient noise of one octave at x.
  static float noise1(float x);
};
