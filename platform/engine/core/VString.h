/*
 * Wraps std::string so that engine code can pass a VString wherever a const char* is expected and
 * never receive null. Each const char* constructor and operator turns a null input into empty
 * text. Search and comparison work on bytes, so lengths and indices count UTF-8 bytes, not
 * characters.
 */
#pragma once
#include <cstdarg>
#include <string>
#include <string_view>

// Engine string: an owned UTF-8 byte string that never hands out null.
class VString {
public:
  VString() = default;
  VString(const char* s) : m_str(s ? s : "") {}
  // Copies exactly len bytes, so embedded zero bytes are kept even though AsChar would stop at the
  // first one.
  VString(const char* s, std::size_t len) : m_str(s ? std::string(s, len) : std::string()) {}
  VString(std::string s) : m_str(std::move(s)) {}
  VString(std::string_view s) : m_str(s) {}

  const char* AsChar() const { return m_str.c_str(); }
  // The pointer stays valid only until the string is next modified or destroyed.
  operator const char*() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }
  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Reset() { m_str.clear(); }

  // printf-style formatting; replaces the content.
  VString& Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  VString& FormatV(const char* fmt, va_list args);
  static VString FormatStr(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  // Comparison: <0, 0, >0 like strcmp.
  int Compare(const char* other) const;
  int CompareNoCase(const char* other) const;
  bool EqualsNoCase(const char* other) const { return CompareNoCase(other) == 0; }

  // Byte index of the first occurrence at or after `start`, or -1.
  int Find(const char* needle, int start = 0) const;
  int FindNoCase(const char* needle, int start = 0) const;
  bool StartsWith(const char* prefix) const;
  bool EndsWithNoCase(const char* suffix) const;

  // Replaces every occurrence; returns the number replaced.
  int Replace(const char* from, const char* to);

  VString Left(int count) const;
  // With the default count of -1, Mid takes everything from start to the end.
  VString Mid(int start, int count = -1) const;
  void ToLower();
  void ToUpper();

  VString& operator+=(const char* s) {
    m_str += (s ? s : "");
    return *this;
  }
  VString& operator+=(const VString& s) {
    m_str += s.m_str;
    return *this;
  }
  VString& operator+=(char c) {
    m_str += c;
    return *this;
  }
  friend VString operator+(const VString& a, const char* b) { return VString(a.m_str + (b ? b : "")); }
  friend VString operator+(const VString& a, const VString& b) { return VString(a.m_str + b.m_str); }
  friend bool operator==(const VString& a, const VString& b) { return a.m_str == b.m_str; }
  // A null pointer compares equal to an empty VString.
  friend bool operator==(const VString& a, const char* b) { return a.m_str == (b ? b : ""); }
  // The ordering is byte-wise, which is enough for sorted containers; it is not a case-insensitive
  // or locale order.
  friend bool operator<(const VString& a, const VString& b) { return a.m_str < b.m_str; }

private:
  std::string m_str;
};
