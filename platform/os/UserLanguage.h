#pragma once
#include <string>

namespace os {

// The user's interface language as a two-letter ISO 639 code, from the
// locale variables in gettext's order: LANGUAGE (a colon-separated list, only
// when a locale other than C is set), then LC_ALL, LC_MESSAGES, LANG.
// "en" when they name no two-letter language.
class UserLanguage {
public:
  struct Environment {
    std::string language;
    std::string lcAll;
    std::string lcMessages;
    std::string lang;
  };

  static std::string isoCode();
  static std::string isoCode(const Environment& environment);
};

} // namespace os
