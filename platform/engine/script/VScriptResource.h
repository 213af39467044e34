#pragma once
#include <string>

#include "engine/core/VRefCounter.h"
#include "engine/core/VString.h"

// A script file: its name (as given, relative to the data directories) and
// its text.
class VScriptResource : public VRefCounter {
public:
  VScriptResource(const char* filename, std::string source)
      : m_filename(filename), m_source(std::move(source)) {}

  const char* GetFilename() const { return m_filename.AsChar(); }
  const std::string& getSource() const { return m_source; }

  // Reads the file through Vision::File; null with the reason (VisFile_cl's)
  // when it is missing or cannot be read. A file above the size of a script
  // is refused before it is read.
  static VScriptResource* load(const char* filename, std::string& error);

private:
  VString m_filename;
  std::string m_source;
};
