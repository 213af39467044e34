/*
 * Implements the non-inline VString operations on the wrapped std::string. A null format or
 * comparand acts as empty text, and a null needle, prefix, suffix or search pattern matches
 * nothing.
 */
#include "engine/core/VString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

VString& VString::FormatV(const char* fmt, va_list args) {
  if (!fmt) {
    m_str.clear();
    return *this;
  }
  // vsnprintf consumes the va_list, so the sizing pass works on a copy and the original is left
  // for the real write.
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n < 0) {
    m_str.clear();
    return *this;
  }
  // One extra byte holds the terminator that vsnprintf writes; it is trimmed off so the length is
  // exactly n. Example: "%d" with 42 gives n=2 and a buffer of 3.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, args);
  out.resize(static_cast<std::size_t>(n));
  m_str = std::move(out);
  return *this;
}

VString& VString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
  return *this;
}

VString VString::FormatStr(const char* fmt, ...) {
  VString s;
  va_list args;
  va_start(args, fmt);
  s.FormatV(fmt, args);
  va_end(args);
  return s;
}

int VString::Compare(const char* other) const { return std::strcmp(m_str.c_str(), other ? other : ""); }

int VString::CompareNoCase(const char* other) const { return strcasecmp(m_str.c_str(), other ? other : ""); }

int VString::Find(const char* needle, int start) const {
  // A start equal to the length is allowed, and there only an empty needle can still match.
  if (!needle || start < 0 || start > GetLength())
    return -1;
  auto pos = m_str.find(needle, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int VString::FindNoCase(const char* needle, int start) const {
  if (!needle || start < 0 || start > GetLength())
    return -1;
  std::size_t n = std::strlen(needle);
  // Compares n bytes at each position; an empty needle matches at start.
  for (std::size_t i = static_cast<std::size_t>(start); i + n <= m_str.size(); ++i) {
    if (strncasecmp(m_str.c_str() + i, needle, n) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool VString::StartsWith(const char* prefix) const {
  return prefix && m_str.compare(0, std::strlen(prefix), prefix) == 0;
}

bool VString::EndsWithNoCase(const char* suffix) const {
  if (!suffix)
    return false;
  std::size_t n = std::strlen(suffix);
  return n <= m_str.size() && strcasecmp(m_str.c_str() + m_str.size() - n, suffix) == 0;
}

int VString::Replace(const char* from, const char* to) {
  if (!from || !*from)
    return 0;
  std::string replacement = to ? to : "";
  std::size_t n = std::strlen(from);
  int count = 0;
  std::size_t pos = 0;
  while ((pos = m_str.find(from, pos)) != std::string::npos) {
    m_str.replace(pos, n, replacement);
    // The search resumes after the inserted text, so a replacement that contains from is not
    // scanned again. Example: replacing "a" with "aa" in "aa" gives "aaaa" and returns 2.
    pos += replacement.size();
    ++count;
  }
  return count;
}

VString VString::Left(int count) const {
  if (count <= 0)
    return VString();
  // substr clamps, so a count past the end returns the whole string.
  return VString(m_str.substr(0, static_cast<std::size_t>(count)));
}

VString VString::Mid(int start, int count) const {
  if (start < 0 || start >= GetLength())
    return VString();
  if (count < 0)
    return VString(m_str.substr(static_cast<std::size_t>(start)));
  return VString(m_str.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(count)));
}

void VString::ToLower() {
  std::transform(m_str.begin(), m_str.end(), m_str.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
}

void VString::ToUpper() {
  std::transform(m_str.begin(), m_str.end(), m_str.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}
