/*
 * Implements the per-sample generators and whole-sound helpers declared in SynthKit.h.
 * Oscillator::next and Filter::process each advance their own stored state by one sample per call,
 * so samples must be fed in time order with one instance per voice. The helpers normalise,
 * fadeEdges, closeLoop and toStereo work on a finished Sound's interleaved samples. closeLoop
 * shortens the buffer, so anything applied after it sees the loop's final length.
 */
#include "SynthKit.h"

#include <algorithm>

namespace synth {
namespace {

// polyBLEP correction around a discontinuity at phase 0.
double blep(double t, double dt) {
  // Within one step after the wrap, t is rescaled to 0..1 and the correction runs from -1 at t=0
  // to 0 at t=1; e.g. t=0.5 gives 0.5+0.5-0.25-1 = -0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Within one step before the wrap, t becomes -1..0 and the correction rises from 0 at -1 to 1 at
  // 0, so the two halves meet at the jump.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

} // namespace

double Oscillator::next(double hz, int rate) {
  // Clamping dt below 0.49 keeps the windows before and after a jump (t < dt and t > 1-dt) from
  // overlapping; a negative hz freezes the phase instead of running it backwards.
  const double dt = std::clamp(hz / rate, 0.0, 0.49);
  double out = 0.0;
  switch (m_shape) {
  case Shape::Sine:
    out = std::sin(2.0 * PI * m_phase);
    break;
  case Shape::Triangle:
    out = 1.0 - 4.0 * std::fabs(m_phase - 0.5);
    break;
  case Shape::Saw:
    out = 2.0 * m_phase - 1.0 - blep(m_phase, dt);
    break;
  // The square jumps up at phase 0 and down at 0.5; the second blep is taken at the phase shifted
  // half a cycle and subtracted because that jump goes the other way.
  case Shape::Square: {
    out = m_phase < 0.5 ? 1.0 : -1.0;
    out += blep(m_phase, dt);
    double shifted = m_phase + 0.5;
    if (shifted >= 1.0)
      shifted -= 1.0;
    out -= blep(shifted, dt);
    break;
  }
  }
  // The phase advances after the sample is computed, so the first call returns the value at the
  // starting phase; with the phase in 0..1 and dt below 0.49, one subtraction is enough to wrap
  // it.
  m_phase += dt;
  if (m_phase >= 1.0)
    m_phase -= 1.0;
  return out;
}

double Filter::process(double in, double cutoff, double q, int rate) {
  // Two passes keep the filter stable up to about a third of the rate.
  double f = 2.0 * std::sin(PI * std::clamp(cutoff, 10.0, rate / 6.0) / (2.0 * rate));
  // q is floored at 0.5, so damp never exceeds 2, and a q of zero or below acts as 0.5.
  double damp = 1.0 / std::max(q, 0.5);
  double high = 0.0;
  for (int i = 0; i < 2; ++i) {
    high = in - m_low - damp * m_band;
    m_band += f * high;
    m_low += f * m_band;
  }
  switch (m_mode) {
  case Mode::LowPass:
    return m_low;
  case Mode::BandPass:
    return m_band;
  case Mode::HighPass:
    return high;
  }
  return m_low;
}

// An empty or silent sound is left as it is rather than divided by zero; otherwise one factor
// scales every sample, so quiet sounds are raised as well as loud ones lowered.
void normalise(Sound& sound, double peak) {
  float loudest = 0.0f;
  for (float s : sound.samples)
    loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0.0f)
    return;
  const float scale = static_cast<float>(peak / loudest);
  for (float& s : sound.samples)
    s *= scale;
}

void fadeEdges(Sound& sound, double inSeconds, double outSeconds) {
  const std::size_t frames = sound.frames();
  // Fade lengths are capped at the sound's length. On a short sound the two fades may overlap and
  // their gains multiply; in=4 gives gains 0, 0.25, 0.5, 0.75.
  const std::size_t in = std::min(frames, static_cast<std::size_t>(inSeconds * sound.rate));
  const std::size_t out = std::min(frames, static_cast<std::size_t>(outSeconds * sound.rate));
  const std::size_t ch = static_cast<std::size_t>(sound.channels);
  for (std::size_t f = 0; f < in; ++f) {
    float g = static_cast<float>(f) / static_cast<float>(in);
    for (std::size_t c = 0; c < ch; ++c)
      sound.samples[f * ch + c] *= g;
  }
  for (std::size_t f = 0; f < out; ++f) {
    float g = static_cast<float>(f) / static_cast<float>(out);
    std::size_t frame = frames - 1 - f;
    for (std::size_t c = 0; c < ch; ++c)
      sound.samples[frame * ch + c] *= g;
  }
}

void closeLoop(Sound& sound, std::size_t overlapFrames) {
  const std::size_t ch = static_cast<std::size_t>(sound.channels);
  const std::size_t frames = sound.frames();
  // The overlap may be at most half the sound, so the head being blended never shares frames with
  // the tail folded into it.
  if (overlapFrames == 0 || overlapFrames * 2 > frames)
    return;
  const std::size_t loop = frames - overlapFrames;
  for (std::size_t f = 0; f < overlapFrames; ++f) {
    // Equal-power cross-fade of the tail into the head.
    double t = (static_cast<double>(f) + 0.5) / static_cast<double>(overlapFrames);
    float head = static_cast<float>(std::sin(0.5 * PI * t));
    float tail = static_cast<float>(std::cos(0.5 * PI * t));
    for (std::size_t c = 0; c < ch; ++c)
      sound.samples[f * ch + c] =
          head * sound.samples[f * ch + c] + tail * sound.samples[(loop + f) * ch + c];
  }
  // After the tail is dropped, the last kept frame leads into a head that starts almost wholly as
  // the tail's own continuation.
  sound.samples.resize(loop * ch);
}

Sound toStereo(const Sound& mono) {
  Sound out;
  out.channels = 2;
  out.rate = mono.rate;
  // Each mono sample fills both channels of its frame, so the frame count is unchanged.
  out.samples.resize(mono.samples.size() * 2);
  for (std::size_t i = 0; i < mono.samples.size(); ++i) {
    out.samples[2 * i] = mono.samples[i];
    out.samples[2 * i + 1] = mono.samples[i];
  }
  return out;
}

} // namespace synth
