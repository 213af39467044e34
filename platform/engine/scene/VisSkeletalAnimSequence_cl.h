#pragma once
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VString.h"
#include "engine/math/hkvQuat.h"
#include "engine/math/hkvVec3.h"

// A named animation of a model: key frames for the translation, rotation
// and scale of the model's nodes (bones), read from a glTF animation. Played
// on entities through VisAnimConfig_cl.
class VisSkeletalAnimSequence_cl : public VRefCounter {
public:
  enum class Path : int { Translation = 0, Rotation = 1, Scale = 2 };
  enum class Interpolation : int { Linear = 0, Step = 1 };
  struct Channel {
    int node = -1; // index into the model's nodes
    Path path = Path::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // ascending, seconds
    std::vector<float> values; // 3 (translation, scale) or 4 (rotation x, y, z, w) per key
  };

  explicit VisSkeletalAnimSequence_cl(const char* name) : m_sName(name) {}

  const char* GetName() const { return m_sName.AsChar(); }
  // Seconds from the first to the last key (keys start at 0 or later).
  float GetLength() const { return m_fLength; }
  const std::vector<Channel>& GetChannels() const { return m_channels; }

  // Adds a channel (keys must be ascending and values fit the path); the
  // length grows to its last key. False (nothing added) for a bad channel.
  bool AddChannel(Channel channel);

  // The channel's value at `time` (clamped to its keys): a translation or
  // scale in x, y, z, a rotation as a normalised quaternion.
  static hkvVec3 sampleVec3(const Channel& channel, float time);
  static hkvQuat sampleQuat(const Channel& channel, float time);

private:
  VString m_sName;
  float m_fLength = 0.0f;
  std::vector<Channel> m_channels;
};
