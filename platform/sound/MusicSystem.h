#pragma once
#include <memory>
#include <string>
#include <vector>

#include <AL/al.h>

#include "sound/ProjectData.h"
#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
}
class MusicPrompt;
class SoundDecoder;

// The music of the loaded projects: cues made of an intro and loops, music
// parameters that choose between loops, one volume. The music streams from
// its files while it plays; a cue's next segment is chosen at each segment
// boundary from the parameters' values at that moment.
class MusicSystem {
public:
  ~MusicSystem();
  // Cues of all loaded projects, in project order; ids are 0..count-1.
  Result getNumCues(int* count) const;
  Result getCueInfo(int index, CueInfo* info) const;
  // A prompt for the cue; the caller releases it.
  Result prepareCue(unsigned int id, MusicPrompt** prompt);
  Result getParameterId(const char* name, unsigned int* id) const;
  Result setParameterValue(unsigned int id, float value);
  Result getParameterValue(unsigned int id, float* value) const;
  // Stops all music at once and sets every parameter back to its initial value.
  Result reset();
  Result setVolume(float volume);
  Result getVolume(float* volume) const;
  // Checks that every music file can be read (a file that cannot warns once
  // and its segment stays silent).
  Result loadSoundData(MusicResource resource, bool blocking);
  Result freeSoundData(bool waitUntilReady);
  // The cue now playing and not ending; ERR_MUSIC_NOT_FOUND when none.
  Result getCurrentCue(CueInfo* info) const;

  MusicSystem(const MusicSystem&) = delete;
  MusicSystem& operator=(const MusicSystem&) = delete;

private:
  friend class detail::Core;
  friend class MusicPrompt;
  friend class EventSystem;

  struct Cue {
    MusicCueData data; // parameter indices refer to m_parameters
    std::string folder;
    float volume; // as authored, on top of the music volume
  };
  struct Parameter {
    MusicParameterData data;
    float value;
  };
  struct Voice;

  explicit MusicSystem(detail::Core* core);
  void addProject(const MusicData& music, const std::string& folder);
  void clear();
  bool begin(unsigned int cue, unsigned int generation);
  bool end(unsigned int cue, unsigned int generation);
  bool isActive(unsigned int cue, unsigned int generation) const;
  void update(double dt);
  void shutdown();
  bool nextSegment(Voice& voice);
  void feed(Voice& voice);

  detail::Core* m_core;
  std::vector<Cue> m_cues;
  std::vector<Parameter> m_parameters;
  std::vector<std::unique_ptr<Voice>> m_voices;
  float m_volume = 1.0f;
  unsigned int m_generation = 1; // changes when the cues are forgotten
};

} // namespace snd
