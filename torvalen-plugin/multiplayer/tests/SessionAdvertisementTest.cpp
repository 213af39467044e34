// The session advertisement: what a host advertises and what a searching
// machine reads from it.
#include <gtest/gtest.h>

#include "multiplayer/SessionAdvertisement.h"

namespace {
using L = VantelLocalizedStrings;
}

TEST(SessionAdvertisement, HostSettingsFormatAsSixDigits) {
  struct Case {
    const char* name;
    int language, difficulty, level;
    bool password;
    int mode;
    const char* expected;
  };
  const Case cases[] = {
      {"Nice", 1, 1, 7, true, 1, "Nice|110711|"},
      {"A|B", 2, 0, 12, false, 2, "AIB|201202|"},
      {"", 3, 2, 0, false, 1, "|320001|"},
      // Values that do not fit their places are advertised as 0.
      {"x", 12, 15, 123, false, 1, "x|000001|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(formatSessionAdvertisement(c.name, c.language, c.difficulty, c.level, c.password, c.mode, ""),
              c.expected);
  }
}

TEST(SessionAdvertisement, ParsesNameSettingsAndPassword) {
  struct Case {
    const char* text;
    const char* name;
    int language, difficulty, index, level;
    bool password;
    int mode;
    const char* passwordPart;
  };
  const Case cases[] = {
      {"Nice|110711|", "Nice", L::Common_Language_German, L::Common_Difficulty_Normal, 1, 7, true, 1, ""},
      {"AIB|201202|", "AIB", L::Common_Language_English, L::Common_Difficulty_Easy, 0, 12, false, 2, ""},
      // Italian has no label; unknown difficulty reads as none.
      {"It|391011|PW", "It", 0, 0, 0, 10, true, 1, "PW"},
      // A bar right after a bar is text.
      {"A||B|x", "A", 0, 0, 0, 0, false, 0, "x"},
      {"short|1", "short", L::Common_Language_German, 0, 0, 0, false, 0, ""},
      {"", "", 0, 0, 0, 0, false, 0, ""},
      {"a|b|c|d", "a", 0, 0, 0, 0, false, 0, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SessionAdvertisement a = parseSessionString(c.text);
    EXPECT_EQ(a.name, c.name);
    EXPECT_EQ(a.languageTextId, c.language);
    EXPECT_EQ(a.difficultyTextId, c.difficulty);
    EXPECT_EQ(a.difficultyIndex, c.index);
    EXPECT_EQ(a.levelId, c.level);
    EXPECT_EQ(a.passwordSet, c.password);
    EXPECT_EQ(a.gameMode, c.mode);
    EXPECT_EQ(a.password, c.passwordPart);
  }
}
