#pragma once
#include <memory>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
}
class MusicSystem;

// A cue made ready to play: begin starts it (nothing when it already plays),
// end lets it fade out.
class MusicPrompt {
public:
  Result begin();
  Result end();
  Result isActive(bool* active) const;
  // Deletes the prompt (the music it started plays on).
  Result release();

  MusicPrompt(const MusicPrompt&) = delete;
  MusicPrompt& operator=(const MusicPrompt&) = delete;

private:
  friend class MusicSystem;
  MusicPrompt(const std::shared_ptr<detail::Core>& core, unsigned int cue, unsigned int generation)
      : m_core(core), m_cue(cue), m_generation(generation) {}
  ~MusicPrompt() = default;
  MusicSystem* music() const;
  std::shared_ptr<detail::Core> m_core;
  unsigned int m_cue;
  unsigned int m_generation;
};

} // namespace snd
