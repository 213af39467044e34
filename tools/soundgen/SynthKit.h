#pragma once
// Small building blocks for synthesising placeholder sounds: a seeded random
// source, oscillators, envelopes, filters and loop helpers. Everything is
// deterministic for a given seed.
#include <cmath>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double PI = 3.14159265358979323846;

// A rendered sound: interleaved samples at `rate`.
struct Sound {
  std::vector<float> samples;
  int channels = 1;
  int rate = 44100;
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

class Random {
public:
  explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
  // 0..1
  double uniform() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return (m_state & 0xFFFFFF) / 16777216.0;
  }
  double range(double a, double b) { return a + (b - a) * uniform(); }
  // -1..1
  double noise() { return uniform() * 2.0 - 1.0; }

private:
  std::uint32_t m_state;
};

// Band-limited saw and square (polyBLEP), sine and triangle, with a running
// phase so the frequency may change every sample.
class Oscillator {
public:
  enum class Shape { Sine, Triangle, Saw, Square };
  explicit Oscillator(Shape shape, double phase = 0.0) : m_shape(shape), m_phase(phase) {}
  double next(double hz, int rate);

private:
  Shape m_shape;
  double m_phase;
};

// Resonant two-pole filter (state variable, Chamberlin) with low-, band- and
// high-pass outputs.
class Filter {
public:
  enum class Mode { LowPass, BandPass, HighPass };
  explicit Filter(Mode mode) : m_mode(mode) {}
  // q: 0.5 gentle .. 10 ringing.
  double process(double in, double cutoff, double q, int rate);

private:
  Mode m_mode;
  double m_low = 0.0;
  double m_band = 0.0;
};

// One-pole smoothing low-pass.
class OnePole {
public:
  double process(double in, double cutoff, int rate) {
    double a = 1.0 - std::exp(-2.0 * PI * cutoff / rate);
    m_state += a * (in - m_state);
    return m_state;
  }

private:
  double m_state = 0.0;
};

// Attack then exponential decay: 0 at t = 0, 1 at `attack`, falling by
// 60 dB over `decay`.
inline double hitEnvelope(double t, double attack, double decay) {
  if (t < 0.0)
    return 0.0;
  if (t < attack)
    return t / attack;
  return std::exp(-6.9 * (t - attack) / decay);
}

// Linear attack, hold at 1, linear release ending at `length`.
inline double padEnvelope(double t, double attack, double release, double length) {
  if (t < 0.0 || t > length)
    return 0.0;
  double a = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
  double r = release > 0.0 ? std::min(1.0, (length - t) / release) : 1.0;
  return std::min(a, r);
}

inline double midiToHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Scales so the loudest sample reaches `peak`.
void normalise(Sound& sound, double peak);
// Fades the first and last `seconds` to silence (one-shots: no clicks).
void fadeEdges(Sound& sound, double inSeconds, double outSeconds);
// Makes a loop seamless: the sound is rendered `overlap` frames longer than
// the loop; the extra tail is cross-faded into the start and cut off.
void closeLoop(Sound& sound, std::size_t overlapFrames);
// Mono to stereo with the same signal on both sides.
Sound toStereo(const Sound& mono);

} // namespace synth
