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

  // Reads the file through Vision::File; null (with a warning) when it
  // cannot be read.
  static VScriptResource* load(const char* filename);

private:
  VString m_filename;
  std::string m_source;
};
