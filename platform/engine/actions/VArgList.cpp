/*
 * Splits a command's arguments into words and reads them back by 1-based index, checking numbers
 * strictly before converting them.
 */
#include "engine/actions/VArgList.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

VArgList VArgList::parse(const char* text) {
  std::vector<std::string> args;
  if (!text)
    return VArgList();
  const char* p = text;
  while (*p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
      ++p;
    if (!*p)
      break;
    std::string arg;
    // A quoted argument runs to the next quote and may hold spaces: "a b" c gives a b and c. An
    // unclosed quote takes the rest of the text.
    if (*p == '"') {
      ++p;
      while (*p && *p != '"')
        arg += *p++;
      if (*p == '"')
        ++p;
    } else {
      while (*p && !std::isspace(static_cast<unsigned char>(*p)))
        arg += *p++;
    }
    args.push_back(std::move(arg));
  }
  return VArgList(std::move(args));
}

const std::string* VArgList::at(int index) const {
  // Index 0, or any index past the count, gives null; the readers below turn that into false, 0 or
  // "".
  if (index < 1 || index > GetArgCount())
    return nullptr;
  return &m_args[static_cast<std::size_t>(index - 1)];
}

bool VArgList::IsInt(int index) const {
  const std::string* s = at(index);
  if (!s || s->empty())
    return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s->c_str(), &end, 10);
  // The whole text must be a number that fits an int, so "12x" and "99999999999" both fail.
  return errno == 0 && *end == '\0' && v >= INT_MIN && v <= INT_MAX;
}

bool VArgList::IsFloat(int index) const {
  const std::string* s = at(index);
  if (!s || s->empty())
    return false;
  char* end = nullptr;
  float v = std::strtof(s->c_str(), &end);
  // Text such as "inf" or "1e99" parses but is refused as not finite.
  return *end == '\0' && std::isfinite(v);
}

int VArgList::AsInt(int index) const { return IsInt(index) ? std::atoi(at(index)->c_str()) : 0; }

float VArgList::AsFloat(int index) const { return IsFloat(index) ? std::strtof(at(index)->c_str(), nullptr) : 0.0f; }

const char* VArgList::AsString(int index) const {
  const std::string* s = at(index);
  return s ? s->c_str() : "";
}
