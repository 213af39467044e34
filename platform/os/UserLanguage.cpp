#include "os/UserLanguage.h"
#include <cstdlib>

namespace os {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "de_DE.UTF-8@euro" -> "de"; empty unless the language part is two letters.
std::string twoLetters(const std::string& locale) {
  std::size_t end = locale.find_first_of("_.@-");
  std::string language = locale.substr(0, end);
  if (language.size() != 2 || !isLetter(language[0]) || !isLetter(language[1]))
    return {};
  for (char& c : language)
    c = static_cast<char>(c | 0x20);
  return language;
}

bool isPlainC(const std::string& locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

} // namespace

std::string UserLanguage::isoCode() {
  return isoCode({env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG")});
}

std::string UserLanguage::isoCode(const Environment& e) {
  const std::string& locale = !e.lcAll.empty() ? e.lcAll : !e.lcMessages.empty() ? e.lcMessages : e.lang;
  if (isPlainC(locale))
    return "en";
  std::size_t start = 0;
  while (start <= e.language.size()) {
    std::size_t colon = e.language.find(':', start);
    std::string code =
        twoLetters(e.language.substr(start, colon == std::string::npos ? colon : colon - start));
    if (!code.empty())
      return code;
    if (colon == std::string::npos)
      break;
    start = colon + 1;
  }
  std::string code = twoLetters(locale);
  return code.empty() ? "en" : code;
}

} // namespace os
