#pragma once
#include "sound/SoundResult.h"

namespace snd {

// Version of this sound system: 0xMMMMmmpp (major, minor, patch).
constexpr unsigned int VERSION = 0x00050000;

// 3D vectors. Positions and directions are given in a left-handed frame:
// with the listener looking along `forward` and `up` pointing up, its right
// side is up x forward. Game worlds whose z points up and whose y points to
// the left pass up = (0, 0, -1) to get this.
struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Where the mix goes.
enum class OutputType : int {
  AutoDetect = 0, // the sound device when there is one
  OpenAL = 1,     // the sound device through OpenAL
  NoSound = 2,    // nothing is heard; the mix is rendered into memory
};

// Which output the next system may use at all (process-wide). Automatic uses
// a sound device only while the engine's video runs in a window; headless
// runs and tests render into memory.
enum class OutputChoice : int {
  Automatic = 0,
  Device = 1,
  Memory = 2,
};

enum class SpeakerMode : int {
  Raw = 0,
  Mono = 1,
  Stereo = 2,
  Quad = 3,
  Surround51 = 5,
  Surround71 = 6,
};

enum class SoundFormat : int {
  None = 0,
  Pcm8 = 1,
  Pcm16 = 2,
  Pcm24 = 3,
  Pcm32 = 4,
  PcmFloat = 5,
};

enum class Resampler : int {
  NoInterpolation = 0,
  Linear = 1,
  Cubic = 2,
};

// Capability bits of an output driver.
enum DriverCaps : unsigned int {
  CAPS_NONE = 0,
  CAPS_HARDWARE = 1,
  CAPS_EMULATED = 2, // mixed in software behind a slow path: wants a large buffer
};

// How getEvent hands out an event.
enum EventMode : unsigned int {
  EVENT_DEFAULT = 0,   // a playable instance of its own
  EVENT_INFO_ONLY = 4, // the event's description: names and parameters, never plays
};

// Bits of Event::getState.
enum EventState : unsigned int {
  EVENTSTATE_READY = 1,   // sound data loaded
  EVENTSTATE_LOADING = 2, // sound data still loading
  EVENTSTATE_ERROR = 4,   // the event cannot play (sound file missing or damaged, no channel)
  EVENTSTATE_PLAYING = 8, // started and not yet ended (also while paused or fading out)
};

enum class PitchUnits : int {
  Octaves = 0, // 0 unchanged, +1 an octave higher, -1 an octave lower
  Semitones = 1,
};

// Kinds of music data that loadSoundData prepares.
enum MusicResource : int {
  MUSIC_RESOURCE_STREAMS = 1,
  MUSIC_RESOURCE_ALL = 2,
};

// Counts reported by EventSystem::getInfo.
struct EventSystemInfo {
  int numEvents = 0;        // events of all loaded projects
  int numInstances = 0;     // playable instances that exist
  int numPlayingEvents = 0; // of those, playing
};

// One music cue as listed by MusicSystem::getCueInfo.
struct CueInfo {
  const char* name = "";
  unsigned int id = 0;
};

// File access behind the sound system (project and sound files). Results are
// sound-system results: open answers ERR_FILE_NOT_FOUND, read ERR_FILE_EOF
// when nothing was left, seek ERR_FILE_COULD_NOT_SEEK, close/read/seek
// ERR_INVALID_PARAM for a null handle.
using FileOpenCallback = Result (*)(const char* name, unsigned int* fileSize, void** handle);
using FileCloseCallback = Result (*)(void* handle);
using FileReadCallback = Result (*)(void* handle, void* buffer, unsigned int sizeBytes,
                                    unsigned int* bytesRead);
using FileSeekCallback = Result (*)(void* handle, unsigned int position);

} // namespace snd
