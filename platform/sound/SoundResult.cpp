/*
 * Maps each sound-system result to a fixed English text. Numbers outside the enumeration, such as
 * 21, fall through the switch to "Unknown error.", so the text is never null.
 */
#include "sound/SoundResult.h"

namespace snd {

const char* errorString(Result result) {
  switch (result) {
  case OK:
    return "No errors.";
  case ERR_BAD_FORMAT:
    return "The file is damaged or not of a format the sound system reads.";
  case ERR_OUTPUT_INIT:
    return "The sound output could not be started.";
  case ERR_UNINITIALIZED:
    return "The sound system is not initialised.";
  case ERR_INITIALIZED:
    return "This setting can only be changed before the sound system is initialised.";
  case ERR_INVALID_HANDLE:
    return "The object belongs to a project or sound system that is gone.";
  case ERR_EVENT_NOT_FOUND:
    return "No event, group, category or parameter of that name exists.";
  case ERR_EVENT_INFO_ONLY:
    return "The event was opened for information only and cannot play.";
  case ERR_EVENT_FAILED:
    return "No free channel was left for the event.";
  case ERR_MEMORY:
    return "Not enough memory.";
  case ERR_UNSUPPORTED:
    return "The sound output does not support this.";
  case ERR_MUSIC_UNINITIALIZED:
    return "No music data is loaded.";
  case ERR_MUSIC_NOT_FOUND:
    return "No music cue or music parameter of that name or id exists.";
  case ERR_VERSION:
    return "The project file was written by another version of the project builder.";
  case ERR_FILE_COULD_NOT_SEEK:
    return "The file could not be positioned.";
  case ERR_FILE_EOF:
    return "The end of the file was reached.";
  case ERR_FILE_NOT_FOUND:
    return "The file was not found.";
  case ERR_INVALID_PARAM:
    return "An invalid parameter was passed.";
  }
  // Reached only for values that match no case, since every listed case returns.
  return "Unknown error.";
}

// The enumeration has int as its fixed underlying type, so any int converts without losing its
// value and then meets the same switch.
const char* errorString(int result) {
  return errorString(static_cast<Result>(result));
}

} // namespace snd
