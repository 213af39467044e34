#include "engine/script/VScriptResource.h"

#include <vector>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"

VScriptResource* VScriptResource::load(const char* filename) {
  if (!filename || !*filename)
    return nullptr;
  std::vector<unsigned char> bytes;
  if (!Vision::File.ReadFile(filename, bytes)) {
    Vision::Error.Warning("Script file '%s' not found", filename);
    return nullptr;
  }
  return new VScriptResource(filename, std::string(bytes.begin(), bytes.end()));
}
