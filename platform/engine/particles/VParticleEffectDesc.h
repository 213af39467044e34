#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"

// What a particle effect file describes: one or more emitters, each a layer
// of particles with its own texture, blending, emission and look over life.
//
// The file is XML:
//
//   <particleeffect>
//     <emitter name="fire" texture="textures/particles/fire.dds" blend="additive"
//              burst="30" rate="0" delay="0" duration="0.2" max="64"
//              lifetime="0.4 0.9" speed="2 6" direction="0 0 1" spread="180"
//              radius="0.5" offset="0 0 0" gravity="0 0 3" drag="2"
//              size="1 2" rotation="0 360" spin="-90 90" stretch="0">
//       <size t="0" value="0.5"/>  <size t="1" value="1.8"/>
//       <color t="0" value="FFE6A0FF"/>  <color t="1" value="40100000"/>
//     </emitter>
//   </particleeffect>
//
// Ranges are "min max" (one number: both); a particle draws its value once.
// - texture: the particle picture (none: a plain square); blend: "alpha"
//   (default) or "additive".
// - burst: particles emitted at once when the emitter starts; rate: particles
//   per second after that; delay: seconds from the effect's start to the
//   emitter's; duration: seconds the emitter emits (0: until the effect is
//   finished); max: the most particles of the emitter alive at once.
// - lifetime (seconds), speed (m/s) along direction (in the effect's frame)
//   within spread degrees of it (180: any direction); radius: start points lie
//   in a ball of that radius around offset (in the effect's frame).
// - gravity: acceleration in the world (m/s^2); drag: per-second slowdown
//   (the velocity shrinks by exp(-drag * dt)).
// - size: edge length in metres; rotation: start angle and spin: degrees per
//   second of the picture on the screen; stretch > 0 turns the quad along its
//   screen motion and lengthens it by stretch x speed (sparks, streaks).
// - <size> keys scale the size over the particle's life (t 0..1), <color>
//   keys give its colour and alpha (RRGGBBAA, RRGGBB or "r g b a"); between
//   keys the values are interpolated, before the first and after the last the
//   end key holds. Without keys: size factor 1, colour white.
struct VParticleRange {
  float min = 0.0f;
  float max = 0.0f;
  float lerp(float t) const { return min + (max - min) * t; }
};

struct VParticleSizeKey {
  float t = 0.0f;
  float value = 1.0f;
};

struct VParticleColorKey {
  float t = 0.0f;
  VColorRef color{255, 255, 255, 255};
};

struct VParticleEmitterDesc {
  enum class Blend { Alpha, Additive };

  std::string name;
  std::string texture;
  Blend blend = Blend::Alpha;
  int burst = 0;
  float rate = 0.0f;
  float delay = 0.0f;
  float duration = 0.0f;
  int maxParticles = 500;
  VParticleRange lifetime{1.0f, 1.0f};
  VParticleRange speed{0.0f, 0.0f};
  hkvVec3 direction{0.0f, 0.0f, 1.0f}; // unit length
  float spread = 0.0f;                 // degrees, 0..180
  float radius = 0.0f;
  hkvVec3 offset;
  hkvVec3 gravity;
  float drag = 0.0f;
  VParticleRange size{1.0f, 1.0f};
  VParticleRange rotation{0.0f, 0.0f}; // degrees
  VParticleRange spin{0.0f, 0.0f};     // degrees per second
  float stretch = 0.0f;
  std::vector<VParticleSizeKey> sizeKeys;   // sorted by t
  std::vector<VParticleColorKey> colorKeys; // sorted by t

  // Emits only a burst and a limited stream: ends by itself.
  bool endsByItself() const { return duration > 0.0f || rate <= 0.0f; }
  // Size factor and colour at the normalised age t (0..1). Inline: the
  // particles' geometry asks for both per particle and frame.
  float sizeAt(float t) const {
    return curveAt(sizeKeys, t, 1.0f, &VParticleSizeKey::value,
                   [](float a, float b, float f) { return a + (b - a) * f; });
  }
  VColorRef colorAt(float t) const {
    return curveAt(colorKeys, t, VColorRef(255, 255, 255, 255), &VParticleColorKey::color,
                   [](VColorRef a, VColorRef b, float f) {
#if defined(__SSE2__)
                     // The four channels side by side, each worked out
                     // exactly as below.
                     const __m128i zero = _mm_setzero_si128();
                     auto channels = [zero](VColorRef c) {
                       const __m128i bytes = _mm_cvtsi32_si128(std::bit_cast<int>(c));
                       return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
                     };
                     const __m128 x = channels(a), y = channels(b);
                     const __m128 mixed = _mm_add_ps(
                         _mm_add_ps(x, _mm_mul_ps(_mm_sub_ps(y, x), _mm_set1_ps(f))), _mm_set1_ps(0.5f));
                     const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(mixed), zero);
                     return std::bit_cast<VColorRef>(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
#else
                     auto mix = [f](std::uint8_t x, std::uint8_t y) {
                       return std::uint8_t(float(x) + (float(y) - float(x)) * f + 0.5f);
                     };
                     return VColorRef(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a));
#endif
                   });
  }

private:
  // The value of sorted keys at t: the end keys' beyond them, interpolated
  // between two.
  template <class Key, class Value, class Lerp>
  static Value curveAt(const std::vector<Key>& keys, float t, Value fallback, Value Key::*member, Lerp lerp) {
    if (keys.empty())
      return fallback;
    if (t <= keys.front().t)
      return keys.front().*member;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (t <= keys[i].t) {
        const Key& a = keys[i - 1];
        const Key& b = keys[i];
        float span = b.t - a.t;
        return lerp(a.*member, b.*member, span > 0.0f ? (t - a.t) / span : 1.0f);
      }
    }
    return keys.back().*member;
  }
};

class VParticleEffectDesc {
public:
  // Limits a file must keep to; larger values are refused as damage.
  static constexpr int MAX_EMITTERS = 16;
  static constexpr int MAX_PARTICLES_PER_EMITTER = 10000;
  static constexpr int MAX_KEYS = 32;
  static constexpr float MAX_RATE = 10000.0f;
  static constexpr float MAX_SECONDS = 600.0f;
  static constexpr float MIN_LIFETIME = 0.01f;
  static constexpr float MAX_MAGNITUDE = 10000.0f;

  std::vector<VParticleEmitterDesc> emitters;

  // Reads an effect file. False with a reason when the text is not an effect
  // description or holds a value out of its range (nothing is kept then).
  // Attributes and elements it does not know are reported in `notes` and
  // skipped.
  bool parse(const char* text, std::size_t size, std::string& error,
             std::vector<std::string>* notes = nullptr);

  // The description shown in place of a damaged file: magenta puffs for two
  // seconds, impossible to overlook and gone by themselves.
  static VParticleEffectDesc makeStandIn();
};
