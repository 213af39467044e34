#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sound/FileAccess.h"
#include "sound/ProjectData.h"
#include "sound/SoundTypes.h"
#include "sound/internal/OpenALOutput.h"

namespace snd {
class Event;
class EventCategory;
class EventProject;
class MusicSystem;
class System;

namespace detail {

void setOutputChoice(OutputChoice choice);
OutputChoice outputChoice();

// Sample data of one sound file in OpenAL.
struct SoundBuffer {
  ALuint id = 0;
  OpenALOutput* output = nullptr;
  ~SoundBuffer();
};

// One event of a loaded project, shared by the events made from it.
struct EventTemplate {
  EventData data;
  std::string path;   // project/group/.../event
  std::string folder; // prefix of the project's sound files
  EventCategory* category = nullptr;
  std::vector<std::shared_ptr<SoundBuffer>> buffers; // per sound, null until loaded
  std::vector<bool> failed;                          // per sound: could not be read
  bool queued = false;
  Event* info = nullptr; // the information-only event, made on demand
};

// The state of one sound system, shared by every handle it gave out; it
// lives until the system is released and the last event and prompt are.
class Core : public std::enable_shared_from_this<Core> {
public:
  Core();
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // Stops everything and closes the output; handles report
  // ERR_INVALID_HANDLE or ERR_UNINITIALIZED from then on.
  void shutdown();
  // Stops and invalidates every event and prompt and forgets the projects.
  void unloadProjects();

  bool devicesAllowed() const;
  Result initOutput(int maxChannels);
  double advanceClock();
  void renderToMemory(int frames);

  // Loads sound `index` of the template now (nothing when it is loaded);
  // false when it cannot be read (warned once per file).
  bool ensureLoaded(EventTemplate& t, std::size_t index);
  void freeEventData(EventTemplate& t);
  void queueLoad(const std::shared_ptr<EventTemplate>& t);
  void processLoadQueue(int maxSounds);
  void warnOnce(const std::string& file, const std::string& why, const std::string& owner);

  EventCategory* findCategory(const std::string& name) const;
  EventCategory* addCategory(const std::string& name, float volume);
  void applyMixAll();

  Event* infoEvent(const std::shared_ptr<EventTemplate>& t);
  void addInstance(Event* e) { instances.push_back(e); }
  void removeInstance(Event* e);

  // Settings made before init.
  OutputType outputType = OutputType::AutoDetect;
  SpeakerMode speakerMode = SpeakerMode::Stereo;
  int sampleRate = 48000;
  SoundFormat format = SoundFormat::Pcm16;
  int outputChannels = 0;
  int maxInputChannels = 6;
  Resampler resampler = Resampler::Linear;
  unsigned int dspLength = 1024;
  int dspCount = 4;

  bool initialized = false;
  bool released = false;
  std::unique_ptr<System> system;
  FileAccess files;
  OpenALOutput output;
  std::vector<std::string> drivers;
  bool driversListed = false;

  std::vector<std::unique_ptr<EventProject>> projects;
  std::vector<std::unique_ptr<EventCategory>> categories;
  std::vector<std::unique_ptr<Event>> infoEvents;
  std::vector<Event*> instances; // playable events not yet released, and released ones still fading
  std::unique_ptr<MusicSystem> music;
  std::map<std::string, std::weak_ptr<SoundBuffer>> bufferCache;
  std::deque<std::weak_ptr<EventTemplate>> loadQueue;
  std::set<std::string> warnedFiles;

  Vector listenerPosition;
  Vector listenerVelocity;
  Vector listenerForward{0.0f, 0.0f, 1.0f};
  Vector listenerUp{0.0f, 1.0f, 0.0f};

  std::vector<float> rendered;
  std::size_t renderedLimitFrames = 96000;
  int framesPerUpdate = 0; // 0: a 60th of a second

  std::minstd_rand random{1};
  std::chrono::steady_clock::time_point lastUpdate;
  bool clockStarted = false;
};

} // namespace detail
} // namespace snd
