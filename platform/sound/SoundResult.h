#pragma once

namespace snd {

// Result of every sound-system call. A few values are fixed because the game
// (and file callbacks written for it) hand them around by number.
enum Result : int {
  OK = 0,
  ERR_BAD_FORMAT = 1,           // a project or sound file is damaged or of another kind
  ERR_OUTPUT_INIT = 2,          // the output could not start
  ERR_UNINITIALIZED = 3,        // the system is not initialised (or was released)
  ERR_INITIALIZED = 4,          // a setting that only applies before init
  ERR_INVALID_HANDLE = 5,       // the object's project was unloaded or its system released
  ERR_EVENT_NOT_FOUND = 6,      // no event, group, category or parameter of that name
  ERR_EVENT_INFO_ONLY = 7,      // playback asked of an information-only event
  ERR_EVENT_FAILED = 8,         // no free channel for the event
  ERR_MEMORY = 9,               // out of memory
  ERR_UNSUPPORTED = 10,         // the output cannot do what was asked
  ERR_MUSIC_UNINITIALIZED = 11, // no music data loaded
  ERR_MUSIC_NOT_FOUND = 12,     // no cue or music parameter with that name or id
  ERR_VERSION = 13,             // a project file of another format version
  ERR_FILE_COULD_NOT_SEEK = 20,
  ERR_FILE_EOF = 22,
  ERR_FILE_NOT_FOUND = 23,
  ERR_INVALID_PARAM = 37,
};

// A short English text for the result; never null.
const char* errorString(Result result);
const char* errorString(int result);

} // namespace snd
