/*
 * Holds checked key frame channels and samples them. AddChannel accepts a channel only if its keys
 * are finite, non-negative and ascending and its values hold one 3- or 4-float tuple per key.
 * Sampling locates the surrounding keys and interpolates linearly, by slerp for rotations, or
 * holds the earlier key for step channels.
 */
#include "engine/scene/VisSkeletalAnimSequence_cl.h"

#include <algorithm>
#include <cmath>

bool VisSkeletalAnimSequence_cl::AddChannel(Channel channel) {
  std::size_t width = channel.path == Path::Rotation ? 4 : 3;
  // A rotation channel with 5 keys needs exactly 20 values.
  if (channel.node < 0 || channel.times.empty() || channel.values.size() != channel.times.size() * width)
    return false;
  for (std::size_t i = 0; i < channel.times.size(); ++i) {
    // Equal neighbouring times pass; only a decrease is rejected.
    if (!std::isfinite(channel.times[i]) || channel.times[i] < 0.0f ||
        (i > 0 && channel.times[i] < channel.times[i - 1]))
      return false;
  }
  for (float v : channel.values) {
    if (!std::isfinite(v))
      return false;
  }
  // The length is the latest last key over all channels.
  m_fLength = std::max(m_fLength, channel.times.back());
  m_channels.push_back(std::move(channel));
  return true;
}

namespace {
// Key index k and blend factor t so that the value is key k blended with
// key k + 1 by t (t 0 at the ends).
void locate(const VisSkeletalAnimSequence_cl::Channel& c, float time, std::size_t& k, float& t) {
  const std::vector<float>& times = c.times;
  if (time <= times.front()) {
    k = 0;
    t = 0.0f;
    return;
  }
  if (time >= times.back()) {
    k = times.size() - 1;
    t = 0.0f;
    return;
  }
  // After both end checks, upper_bound finds the first key past time; with times 0, 1, 2 and time
  // 1.5 this gives k 1 and t 0.5.
  auto it = std::upper_bound(times.begin(), times.end(), time);
  k = std::size_t(it - times.begin()) - 1;
  float span = times[k + 1] - times[k];
  t = span > 0.0f ? (time - times[k]) / span : 0.0f;
  // Step channels hold key k's value until the next key.
  if (c.interpolation == VisSkeletalAnimSequence_cl::Interpolation::Step)
    t = 0.0f;
}
} // namespace

hkvVec3 VisSkeletalAnimSequence_cl::sampleVec3(const Channel& c, float time) {
  std::size_t k;
  float t;
  locate(c, time, k, t);
  const float* a = &c.values[k * 3];
  hkvVec3 va(a[0], a[1], a[2]);
  if (t <= 0.0f)
    return va;
  const float* b = &c.values[(k + 1) * 3];
  hkvVec3 vb(b[0], b[1], b[2]);
  return va + (vb - va) * t;
}

hkvQuat VisSkeletalAnimSequence_cl::sampleQuat(const Channel& c, float time) {
  std::size_t k;
  float t;
  locate(c, time, k, t);
  const float* a = &c.values[k * 4];
  hkvQuat qa(a[0], a[1], a[2], a[3]);
  // A key that cannot be normalised becomes the identity rotation.
  if (!qa.normalize())
    qa.setIdentity();
  if (t <= 0.0f)
    return qa;
  const float* b = &c.values[(k + 1) * 4];
  hkvQuat qb(b[0], b[1], b[2], b[3]);
  if (!qb.normalize())
    qb.setIdentity();
  hkvQuat r;
  r.setSlerp(qa, qb, t);
  return r;
}
