#pragma once
#include <iosfwd>
#include <string>
#include <string_view>

// A name in the record of a frame (a model's, texture's or effect's file, a
// surface, an object key): its text is kept once for the whole program and
// shared by every command that names it, so that recording a draw copies no
// text and clearing the record frees none. Equal texts are one kept text.
class VDrawName {
public:
  VDrawName() = default;
  VDrawName(const char* text) : m_text(keep(text ? std::string_view(text) : std::string_view())) {}
  VDrawName(const std::string& text) : m_text(keep(text)) {}

  const std::string& str() const { return m_text ? *m_text : kEmpty; }
  const char* c_str() const { return str().c_str(); }
  bool empty() const { return !m_text; }
  operator const std::string&() const { return str(); }

  friend bool operator==(const VDrawName& a, const VDrawName& b) { return a.m_text == b.m_text; }
  friend bool operator==(const VDrawName& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const VDrawName& a, const char* b) {
    return a.str() == std::string_view(b ? b : "");
  }
  friend std::ostream& operator<<(std::ostream& out, const VDrawName& name);

private:
  // The kept text equal to `text`; null for an empty one.
  static const std::string* keep(std::string_view text);
  static const std::string kEmpty;

  const std::string* m_text = nullptr;
};
