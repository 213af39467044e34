/*
 * Checks a stored file's name rule by rule: not empty, at most kMaxLength bytes, only allowed
 * characters, not starting with '/', then each slash-separated part neither empty nor starting
 * with '.'; the first rule broken puts its reason in `why`.
 */
#include "online/internal/RemoteFileName.h"

namespace online {
namespace {

bool allowed(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == '/';
}

bool fail(std::string* why, const char* reason) {
  if (why)
    *why = reason;
  return false;
}

} // namespace

bool RemoteFileName::isValid(std::string_view name, std::string* why) {
  if (name.empty())
    return fail(why, "the name is empty");
  if (name.size() > kMaxLength)
    return fail(why, "the name is longer than 255 bytes");
  for (char c : name)
    if (!allowed(c))
      return fail(why, "the name holds a character other than letters, digits, '_', '-', '.' and '/'");
  if (name.front() == '/')
    return fail(why, "the name is not relative");
  std::size_t start = 0;
  while (true) {
    // Each pass takes one part; for "a//b" the second part runs from 2 to 2 and is empty, and "a/"
    // ends in an empty last part, so both fail.
    std::size_t end = name.find('/', start);
    std::string_view part =
        name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty())
      return fail(why, "the name has an empty folder part");
    if (part.front() == '.')
      return fail(why, "a part of the name begins with '.'");
    if (end == std::string_view::npos)
      return true;
    start = end + 1;
  }
}

} // namespace online
