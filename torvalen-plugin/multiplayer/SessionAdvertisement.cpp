/*
 * Reads and writes the session advertisement text that hosts publish. The writer forces each
 * setting into its fixed column. Reading such a text gives back the same values.
 */
#include "multiplayer/SessionAdvertisement.h"

#include <cstdio>

SessionAdvertisement parseSessionString(const char* text) {
  SessionAdvertisement result;
  std::string parts[3];
  int part = 0;
  if (text) {
    // A null text leaves every field at its default; an empty one does too.
    for (const char* c = text; *c; ++c) {
      if (*c == '|') {
        ++part;
        // Moving past the bar here makes the next character part of the new part even if it is
        // itself a bar.
        ++c;
        if (!*c)
          break;
      }
      // A fourth or later part is read but never stored.
      if (part < 3)
        parts[part] += *c;
    }
  }
  result.name = parts[0];
  const std::string& s = parts[1];
  // Reading past the end gives '\0', which no case below matches, so short settings keep the
  // defaults.
  auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
  using L = VantelLocalizedStrings;
  switch (at(0)) {
  case '1':
    result.languageTextId = L::Common_Language_German;
    break;
  case '2':
    result.languageTextId = L::Common_Language_English;
    break;
  default:
    break;
  }
  switch (at(1)) {
  case '0':
    result.difficultyTextId = L::Common_Difficulty_Easy;
    result.difficultyIndex = 0;
    break;
  case '1':
    result.difficultyTextId = L::Common_Difficulty_Normal;
    result.difficultyIndex = 1;
    break;
  case '2':
    result.difficultyTextId = L::Common_Difficulty_Hard;
    result.difficultyIndex = 2;
    break;
  default:
    break;
  }
  auto digit = [&](std::size_t i) { return at(i) >= '0' && at(i) <= '9' ? at(i) - '0' : -1; };
  // The level: as many of the two digits as are digits, like a decimal read.
  if (digit(2) >= 0)
    result.levelId = digit(3) >= 0 ? digit(2) * 10 + digit(3) : digit(2);
  // Example: name "A|B", language 2, difficulty 1, level 7, password set, mode 0 are written as
  // "AIB|210710|"; reading that back gives English, Normal, level 0*10+7 = 7, a password and mode
  // 0.
  result.passwordSet = at(4) == '1';
  // A missing or non-digit mode character reads as mode 0.
  result.gameMode = digit(5) >= 0 ? digit(5) : 0;
  result.password = parts[2];
  return result;
}

std::string formatSessionAdvertisement(const char* name, int language, int difficulty, int levelId,
                                       bool passwordSet, int gameMode, const char* passwordPart) {
  std::string text = name ? name : "";
  for (char& c : text) {
    if (c == '|')
      c = 'I';
  }
  auto oneDigit = [](int v) { return v >= 0 && v <= 9 ? v : 0; };
  char settings[16];
  // Ten bytes at most fill the 16-byte buffer: four single digits plus two level digits.
  std::snprintf(settings, sizeof settings, "%i%i%02d%i%i", oneDigit(language), oneDigit(difficulty),
                levelId >= 0 && levelId <= 99 ? levelId : 0, passwordSet ? 1 : 0, oneDigit(gameMode));
  text += '|';
  text += settings;
  text += '|';
  text += passwordPart ? passwordPart : "";
  return text;
}
