#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/math/hkvVec3.h"
#include "sound/SoundTypes.h"

namespace snd {
class Event;
class EventProject;
class EventSystem;
class MusicPrompt;
class MusicSystem;
class System;
} // namespace snd

// The music parameters of the event project, by the names the project gives
// them (see getName).
namespace TorvalenFMODMusicParameters {
enum Enum { boss_defeated = 0, boss_track, buggy_slow, random_music, startInLoop, parameterCount };
// The parameter's name in the project ("boss_defeated", ...); null for
// parameterCount and unknown values.
const char* getName(int parameter);
} // namespace TorvalenFMODMusicParameters

// One event path the game has asked for: an information-only event of the
// path and how many instances of it exist. Kept until the sound system shuts
// down.
struct VantelEventPrototype {
  VString path; // compared byte for byte
  int useCount = 0;
  snd::Event* infoEvent = nullptr; // null when the project has no such event
  // Let go of by the manager at shut-down while instances of it lived on:
  // the last of them deletes the record.
  bool orphaned = false;
};

// One playable event. Callers hold it through smart pointers; the last
// reference stops the event (letting it fade out) and hands it back to the
// sound system. Every operation does nothing when the event could not be
// created.
class VantelFMODEventInstance : public VRefCounter {
public:
  VantelFMODEventInstance(snd::Event* event, VantelEventPrototype* prototype);
  ~VantelFMODEventInstance() override;
  VantelFMODEventInstance(const VantelFMODEventInstance&) = delete;
  VantelFMODEventInstance& operator=(const VantelFMODEventInstance&) = delete;

  void start();
  // Stops the event, letting it fade out as the project says.
  void stop();
  void pause();
  void unPause();
  // Linear gain, 1 as authored.
  void setVolume(float volume);
  // Pitch offset in octaves, 0 as authored.
  void setPitch(float pitch);
  // The position, then the third argument as velocity and the second as
  // orientation (forward vector); null leaves that attribute as it is.
  void set3DAttributes(const hkvVec3& position, const hkvVec3* second, const hkvVec3* third);
  // Sets the event parameter of that name when the event has one.
  void setParameter(const char* name, float value);

  // The sound system's event; null when it could not be created.
  snd::Event* getEvent() const { return m_event; }
  VantelEventPrototype* getPrototype() const { return m_prototype; }

private:
  snd::Event* m_event;
  VantelEventPrototype* m_prototype;
};
using VantelFMODEventInstancePtr = VSmartPtr<VantelFMODEventInstance>;

// A music cue of the project (its name without the "TR_" prefix) and the
// prompt prepared for it.
struct VantelMusicCue {
  VString name;
  snd::MusicPrompt* prompt = nullptr;
};

// The game's single door to the sound system: starts and stops it with the
// engine, loads the event project, creates event instances by path, plays
// fire-and-forget sounds, keeps the music cues and parameters, sets the
// music and effect volumes and updates the sound system once per frame.
class VantelSoundManager : public IVisCallbackHandler_cl {
public:
  VantelSoundManager();
  ~VantelSoundManager() override;
  VantelSoundManager(const VantelSoundManager&) = delete;
  VantelSoundManager& operator=(const VantelSoundManager&) = delete;

  static VantelSoundManager& GlobalManager() { return *sGlobalManager; }
  static VantelSoundManager* sGlobalManager;

  // Fired once per frame just before the sound system updates; the sound
  // components move their events and the listener here.
  static VisCallback_cl OnSoundUpdate;

  // Loads an event project ("audio/audio.fev"); see the source for what is
  // preloaded.
  void loadFMODProject(const char* file);
  // A new instance (reference count 0) of the event at `eventPath` (the
  // project name, the group names and the event name joined by slashes).
  VantelFMODEventInstance* createInstance(const char* eventPath);
  // Plays the event once: volume, the 3D position when one is given, start;
  // the instance is kept until it stops playing.
  void triggerSound(const char* eventPath, float volume, const hkvVec3* position);
  // Starts the music cue of that name (the project's cue name without
  // "TR_"); nothing for an unknown name or the current cue.
  void triggerMusicCue(const char* name);
  // Ends the current cue, forgets it and resets the music system.
  void stopMusic();
  void resetMusicSystem();
  void setMusicParameterValue(TorvalenFMODMusicParameters::Enum parameter, float value);
  void setMusicVolume(float volume);
  // Volume of the event category "sfx"; false when the category does not
  // exist or already has exactly this volume.
  bool setSFXVolume(float volume);

  // Appends "project/group/.../event" for every event of every loaded
  // project (groups depth first, events before subgroups).
  void fillEventNameList(std::vector<VString>& names);

  // Up vector of the 3D listener used by the sound components.
  hkvVec3 listenerUp = hkvVec3(0.0f, 0.0f, -1.0f);

  // State for the sound components, tests and the loading redraw.
  snd::EventSystem* getEventSystem() const { return m_eventSystem; }
  snd::System* getSystem() const { return m_system; }
  snd::MusicSystem* getMusicSystem() const { return m_musicSystem; }
  snd::EventProject* getProject() const { return m_project; }
  // Updates the event system (when it exists); the loading redraw keeps
  // sound alive with it during long loads.
  void updateEventSystem();
  const std::vector<VantelEventPrototype*>& getPrototypes() const { return m_prototypes; }
  int getTriggeredSoundCount() const { return static_cast<int>(m_triggeredSounds.size()); }
  const std::vector<VantelMusicCue>& getCues() const { return m_cues; }
  // The current cue's name; empty when no cue is current.
  VString getCurrentCueName() const;
  unsigned int getMusicParameterId(TorvalenFMODMusicParameters::Enum parameter) const {
    return m_musicParameterIds[parameter];
  }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // The sound's frame comes after the rest of Vantel::VantelCallback5 (the
  // cameras' placing among it), so that the listener and the sounds stand
  // where this frame shows them.
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

  // A music parameter the project does not have keeps this id.
  static constexpr unsigned int INVALID_PARAMETER_ID = 999;

  // The sound system's file access, through the engine's file manager:
  // open fails with ERR_FILE_NOT_FOUND, a null handle is ERR_INVALID_PARAM,
  // a read of nothing ERR_FILE_EOF, a failed seek ERR_FILE_COULD_NOT_SEEK.
  static snd::Result fileOpen(const char* name, unsigned int* fileSize, void** handle);
  static snd::Result fileClose(void* handle);
  static snd::Result fileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead);
  static snd::Result fileSeek(void* handle, unsigned int position);

private:
  void startUp();
  void shutDown();
  void frameUpdate();
  void editorModeChanged();
  void destroyTriggeredSounds(bool stopFirst);
  void releasePrototypes(bool releaseEvents);
  // Reports a failed sound-system call: fatal error, then warning.
  bool check(int result, int line);

  std::vector<VantelEventPrototype*> m_prototypes;
  std::vector<VantelFMODEventInstance*> m_triggeredSounds; // each holds one reference
  std::vector<VantelMusicCue> m_cues;                      // sorted by name after loading
  size_t m_currentCue = 0;                                 // m_cues.size(): none
  unsigned int m_musicParameterIds[TorvalenFMODMusicParameters::parameterCount];
  snd::EventSystem* m_eventSystem = nullptr;
  snd::System* m_system = nullptr;
  snd::MusicSystem* m_musicSystem = nullptr;
  snd::EventProject* m_project = nullptr;
};
