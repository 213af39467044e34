#pragma once
// The session advertisement: session name, "|", six setting digits, "|",
// password part. A host of this game leaves the password part empty and sets
// only the digit that says whether a password is needed; the password itself
// is checked by the host when the joiner connects.
#include <string>

#include "framework/VantelLocalizedStrings.h"

struct SessionAdvertisement {
  std::string name;
  VantelLocalizedStrings::Enum languageTextId = static_cast<VantelLocalizedStrings::Enum>(0);
  VantelLocalizedStrings::Enum difficultyTextId = static_cast<VantelLocalizedStrings::Enum>(0);
  int difficultyIndex = 0;
  int levelId = 0;
  bool passwordSet = false;
  int gameMode = 0;
  // The password part as advertised (empty from hosts of this game).
  std::string password;
};

// Walks the text: each "|" starts the next part, and the character after it
// is taken as it stands (so "||" keeps the second bar). Parts after the
// third are dropped. Settings are read at fixed positions; missing digits
// read as 0.
SessionAdvertisement parseSessionString(const char* text);

// name with every "|" replaced by "I", "|", the settings "%i%i%02d%i%i",
// "|", the password part. Values that would not fit their fixed positions
// (language, difficulty or game mode outside 0-9, a level id outside 0-99)
// are advertised as 0.
std::string formatSessionAdvertisement(const char* name, int language, int difficulty, int levelId,
                                       bool passwordSet, int gameMode, const char* passwordPart);
