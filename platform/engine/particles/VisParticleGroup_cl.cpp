/*
 * Steps the particles of one emitter. simulate ages, moves and drops the existing particles, then
 * uses the emitter's clock to work out how many to emit for the step and passes them to emit. emit
 * places each new particle along the effect's path and moves it on by the rest of the step. The
 * clock, the burst flag and the remainder of the rate carry state from one step to the next until
 * reset. The cached bounding box is cleared by simulate, reset and the writable particle accessor,
 * and getBoundingBox works it out again on demand.
 */
#include "engine/particles/VisParticleGroup_cl.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "engine/math/hkvMath.h"

VisParticleGroup_cl::VisParticleGroup_cl(const VParticleEmitterDesc& desc, VTextureObject* texture)
    : m_pDesc(&desc), m_spTexture(texture) {
  // With size keys, the largest key value becomes the factor for the box's reach; the search
  // starts from 0, so a curve whose keys all lie below 1 gives a factor below 1. Without keys the
  // factor stays at 1.
  if (!desc.sizeKeys.empty()) {
    m_maxSizeFactor = 0.0f;
    for (const VParticleSizeKey& k : desc.sizeKeys)
      m_maxSizeFactor = std::max(m_maxSizeFactor, k.value);
  }
}

// A restarted group fires its burst again and counts emitted particles from zero; descriptor,
// texture, size factor and scaling are kept.
void VisParticleGroup_cl::reset() {
  m_particles.clear();
  m_boxValid = false;
  m_time = 0.0f;
  m_accumulated = 0.0f;
  m_burstDone = false;
  m_emitted = 0;
}

bool VisParticleGroup_cl::hasEmissionLeft() const {
  const VParticleEmitterDesc& d = *m_pDesc;
  // A burst that has not fired counts as emission left, even before its delay.
  if (!m_burstDone && d.burst > 0)
    return true;
  if (d.rate <= 0.0f)
    return false;
  // A duration of 0 or less lets the rate run for ever; otherwise emission ends at delay +
  // duration on the emitter clock, e.g. delay 0.1 and duration 2 end it at 2.1 s.
  return d.duration <= 0.0f || m_time < d.delay + d.duration;
}

float VisParticleGroup_cl::dragFactorOver(float dt) const {
  // The factor multiplies over steps: two steps of 0.5 s with drag 1 give e^-0.5 · e^-0.5 = e^-1,
  // the same as one step of 1 s, so drag alone does not depend on the step size.
  return m_pDesc->drag > 0.0f ? std::exp(-m_pDesc->drag * dt) : 1.0f;
}

// Inline: the simulation moves every particle with it in every step.
inline void VisParticleGroup_cl::integrate(VisParticle_t& p, float dt, float dragFactor) const {
  const VParticleEmitterDesc& d = *m_pDesc;
  // Velocity changes before position, so this step's gravity and drag already act on the move
  // below.
  p.velocity += d.gravity * (m_scaling * dt);
  if (d.drag > 0.0f)
    p.velocity *= dragFactor;
  p.position += p.velocity * dt;
  p.angle += p.spin * dt;
  p.age += dt;
}

void VisParticleGroup_cl::simulate(float dt, const Step& step, VRandom& random) {
  // Written as !(dt > 0) so that a NaN step does nothing, like a zero or negative one.
  if (!(dt > 0.0f))
    return;
  m_boxValid = false;
  // Gravity is given for the effect at scaling 1; a scaled effect falls
  // in proportion, so it looks the same at any size.
  m_scaling = step.scaling;
  const float dragFactor = dragFactorOver(dt);
  for (std::size_t i = 0; i < m_particles.size();) {
    VisParticle_t& p = m_particles[i];
    // A particle whose life would end during the step is dropped before it moves. Removal copies
    // the last particle into its slot and pops, so order is not kept and i stays put to check the
    // particle moved in.
    if (p.age + dt >= p.lifetime) {
      p = m_particles.back();
      m_particles.pop_back();
      continue;
    }
    integrate(p, dt, dragFactor);
    ++i;
  }
  // Without emission the clock stands still, so delay and duration count only the time in which
  // the effect may emit.
  if (!step.emitting)
    return;

  const VParticleEmitterDesc& d = *m_pDesc;
  const float t0 = m_time;
  const float t1 = m_time + dt;
  m_time = t1;
  // The burst fires in the first step whose end reaches the delay, all at the one instant
  // max(delay, t0); e.g. burst 30 at intensity 0.5 gives lround(15) = 15 particles.
  if (!m_burstDone && d.burst > 0 && t1 >= d.delay) {
    m_burstDone = true;
    int count = int(std::lround(float(d.burst) * step.intensity));
    float at = std::max(d.delay, t0);
    emit(count, at, at, t0, dt, step, random);
  }
  // With no burst the flag is set, so hasEmissionLeft depends on the rate alone.
  if (d.burst == 0)
    m_burstDone = true;
  if (d.rate > 0.0f) {
    float start = std::max(t0, d.delay);
    // The rate counts only the overlap of the step [t0, t1] with the active window [delay, delay +
    // duration].
    float end = d.duration > 0.0f ? std::min(t1, d.delay + d.duration) : t1;
    if (end > start) {
      // Fractions carry over: rate 32 at 1/64 s steps owes 0.5 each step, so a particle comes
      // every second step and 32 steps give 16.
      m_accumulated += d.rate * step.intensity * (end - start);
      int count = int(m_accumulated);
      m_accumulated -= float(count);
      emit(count, start, end, t0, dt, step, random);
    }
  }
}

void VisParticleGroup_cl::emit(int count, float windowStart, float windowEnd, float t0, float dt,
                               const Step& step, VRandom& random) {
  const VParticleEmitterDesc& d = *m_pDesc;
  // The count is cut to the room left under maxParticles; what the cap cuts is not owed later,
  // since it was already taken from the remainder.
  count = std::min(count, d.maxParticles - int(m_particles.size()));
  if (count <= 0)
    return;
  const float s = step.scaling;
  // The side vector crosses the turned axis with z, or with x when the axis lies near z and that
  // cross product would be close to zero.
  const hkvVec3 axis = step.rotation * d.direction;
  // Two unit vectors across the axis.
  hkvVec3 side = std::fabs(axis.z) < 0.9f ? axis.cross(hkvVec3(0, 0, 1)) : axis.cross(hkvVec3(1, 0, 0));
  side.normalize();
  const hkvVec3 up = axis.cross(side);
  const float cosSpread = std::cos(hkvMath::degToRad(d.spread));
  const hkvVec3 offset = step.rotation * (d.offset * s);

  // The n-th particle sits at the middle of its slice: ten over [0, 1] land at 0.05, 0.15 … 0.95.
  // A burst passes a window of zero width.
  for (int n = 0; n < count; ++n) {
    // Spread evenly over the window; a burst comes at one moment.
    float at = count > 1 ? windowStart + (windowEnd - windowStart) * (float(n) + 0.5f) / float(count)
                         : windowStart + (windowEnd - windowStart) * 0.5f;
    // f places the particle between the step's start and end positions: going from x 0 to x 10, f
    // 0.05 gives x 0.5.
    float f = dt > 0.0f ? std::clamp((at - t0) / dt, 0.0f, 1.0f) : 1.0f;
    VisParticle_t p;
    p.position = hkvVec3::lerp(step.fromPosition, step.toPosition, f) + offset;
    if (d.radius > 0.0f) {
      // A point in the ball: direction uniform, distance by the cube root.
      hkvVec3 r;
      // Points of the cube [-1, 1]³ are drawn again until one lies inside the unit ball.
      do {
        r.set(random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f,
              random.nextFloat() * 2.0f - 1.0f);
      } while (r.getLengthSquared() > 1.0f);
      p.position += r * (d.radius * s);
    }
    // A direction in the cone around the axis, uniform over its cap.
    float cosTheta = 1.0f - random.nextFloat() * (1.0f - cosSpread);
    // cos θ uniform between cos(spread) and 1 spreads directions evenly over the cap; spread 45
    // draws cos θ from about 0.707 to 1, and spread 0 always gives the axis.
    float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    float phi = random.nextFloat() * 2.0f * hkvMath::pi;
    hkvVec3 dir = axis * cosTheta + (side * std::cos(phi) + up * std::sin(phi)) * sinTheta;
    p.velocity = dir * (d.speed.lerp(random.nextFloat()) * s);
    p.lifetime = d.lifetime.lerp(random.nextFloat());
    p.size = d.size.lerp(random.nextFloat()) * s;
    p.angle = d.rotation.lerp(random.nextFloat());
    p.spin = d.spin.lerp(random.nextFloat());
    p.age = 0.0f;
    // Moved on by the time left in the step, the particle ends where it would be had it been born
    // at 'at'. One that would already have died is skipped and not counted.
    float rest = (t0 + dt) - at;
    if (rest > 0.0f) {
      if (rest >= p.lifetime)
        continue; // would be gone again before the step ends
      integrate(p, rest, dragFactorOver(rest));
    }
    m_particles.push_back(p);
    ++m_emitted;
  }
}

bool VisParticleGroup_cl::getBoundingBox(hkvVec3& min, hkvVec3& max) const {
  if (m_particles.empty())
    return false;
  // The cached box holds until simulate, reset or the writable GetParticles clears the flag.
  if (m_boxValid) {
    min = m_boxMin;
    max = m_boxMax;
    return true;
  }
  // Each particle's reach around its position: its size at the largest
  // factor of its size curve, and its stretch.
  const float stretch = m_pDesc->stretch;
  const float sizeFactor = m_maxSizeFactor;
  auto reach = [&](const VisParticle_t& p) {
    // E.g. size 2 on a curve peaking at 3 reaches 3 around its position; stretch 0.05 at speed 4
    // adds 0.2.
    float half = p.size * sizeFactor * 0.5f;
    if (stretch > 0.0f)
      half += stretch * p.velocity.getLength();
    return half;
  };
#if defined(__SSE2__)
  // The three axes side by side; _mm_min_ps(a, lo) is a < lo ? a : lo,
  // std::min(lo, a) lane by lane (and max alike), so the box is the same.
  auto lanes = [](const hkvVec3& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); };
  // The fourth lane holds 0 and is dropped when the result is stored.
  __m128 lo = _mm_sub_ps(lanes(m_particles[0].position), _mm_set1_ps(reach(m_particles[0])));
  __m128 hi = _mm_add_ps(lanes(m_particles[0].position), _mm_set1_ps(reach(m_particles[0])));
  for (std::size_t i = 1; i < m_particles.size(); ++i) {
    const VisParticle_t& p = m_particles[i];
    const __m128 at = lanes(p.position), r = _mm_set1_ps(reach(p));
    lo = _mm_min_ps(_mm_sub_ps(at, r), lo);
    hi = _mm_max_ps(_mm_add_ps(at, r), hi);
  }
  // _mm_store_ps needs storage aligned to 16 bytes.
  alignas(16) float l[4], h[4];
  _mm_store_ps(l, lo);
  _mm_store_ps(h, hi);
  min.set(l[0], l[1], l[2]);
  max.set(h[0], h[1], h[2]);
#else
  const float r0 = reach(m_particles[0]);
  min = m_particles[0].position - hkvVec3(r0, r0, r0);
  max = m_particles[0].position + hkvVec3(r0, r0, r0);
  for (std::size_t i = 1; i < m_particles.size(); ++i) {
    const VisParticle_t& p = m_particles[i];
    const float r = reach(p);
    const hkvVec3 a = p.position - hkvVec3(r, r, r), b = p.position + hkvVec3(r, r, r);
    min.set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
    max.set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
  }
#endif
  m_boxMin = min;
  m_boxMax = max;
  m_boxValid = true;
  return true;
}
