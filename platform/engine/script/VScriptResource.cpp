/*
 * Reads the whole file through Vision::File within the script size limit and copies its bytes into
 * a new resource; on failure it returns null and leaves the reason in error.
 */
#include "engine/script/VScriptResource.h"

#include <vector>

#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"

VScriptResource* VScriptResource::load(const char* filename, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!Vision::File.ReadFile(filename, bytes, VFileLimits::Script, error))
    return nullptr;
  return new VScriptResource(filename, std::string(bytes.begin(), bytes.end()));
}
