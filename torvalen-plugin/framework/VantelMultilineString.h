#pragma once
#include <memory>

// A text split into lines: an owned copy of the text whose line ends are
// replaced by terminating zeros, and the array of line starts. Empty: no
// text, no lines.
class VantelMultilineString {
public:
  VantelMultilineString() = default;
  VantelMultilineString(const VantelMultilineString&) = delete;
  VantelMultilineString& operator=(const VantelMultilineString&) = delete;
  VantelMultilineString(VantelMultilineString&&) = default;
  VantelMultilineString& operator=(VantelMultilineString&&) = default;

  // Replaces the content by `text` split at every line feed: one line more
  // than there are line feeds, except that a line feed as the very last
  // character makes no empty last line. An empty text has one empty line.
  // Clears the overridden flag.
  void initFromString(const char* text);
  // Frees text and lines; count 0, overridden flag cleared.
  void clear();

  int getLineCount() const { return m_lineCount; }
  // Line i (0-based); "" outside the range.
  const char* getLine(int i) const;
  bool isEmpty() const { return m_lineCount == 0; }
  bool isOverridden() const { return m_overridden; }
  void setOverridden(bool overridden) { m_overridden = overridden; }

private:
  std::unique_ptr<char[]> m_text;
  std::unique_ptr<char*[]> m_lines; // room for one entry more than the count
  int m_lineCount = 0;
  bool m_overridden = false;
};
