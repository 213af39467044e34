#include "os/UserLanguage.h"
#include <gtest/gtest.h>

namespace {

struct LanguageCase {
  const char* language;
  const char* lcAll;
  const char* lcMessages;
  const char* lang;
  const char* expected;
};

TEST(UserLanguage, FollowsTheLocaleVariablesInGettextOrder) {
  const LanguageCase cases[] = {
      {"", "", "", "de_DE.UTF-8", "de"},
      {"", "fr_FR.UTF-8", "it_IT", "de_DE", "fr"}, // LC_ALL first
      {"", "", "it_IT.UTF-8", "de_DE", "it"},      // then LC_MESSAGES
      {"es:fr", "", "", "de_DE.UTF-8", "es"},      // LANGUAGE before all of them
      {"zh_CN:fr", "", "", "de_DE.UTF-8", "zh"},
      {"fil:de", "", "", "en_GB.UTF-8", "de"}, // entries that are not two letters are skipped
      {"fil", "", "", "pt_BR.UTF-8", "pt"},    // ... down to the locale itself
      {":", "", "", "nl_NL", "nl"},
      {"es", "", "", "C", "en"}, // LANGUAGE counts only with a real locale
      {"es", "", "", "", "en"},
      {"", "", "", "C.UTF-8", "en"},
      {"", "POSIX", "", "de_DE", "en"},
      {"", "", "", "", "en"},
      {"", "", "", "ast_ES.UTF-8", "en"}, // a three-letter language has no two-letter code
      {"", "", "", "sr_RS@latin", "sr"},
      {"", "", "", "EN_us", "en"}, // codes come out in lower case
      {"", "", "", "1x_YY", "en"},
  };
  for (const LanguageCase& c : cases) {
    os::UserLanguage::Environment e{c.language, c.lcAll, c.lcMessages, c.lang};
    EXPECT_EQ(os::UserLanguage::isoCode(e), c.expected)
        << "LANGUAGE=" << c.language << " LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages
        << " LANG=" << c.lang;
  }
}

} // namespace
