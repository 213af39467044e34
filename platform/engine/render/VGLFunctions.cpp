/*
 * Fills each entry point of VGL_FUNCTIONS through the caller's loader by its "gl" name, reporting
 * the first one that comes back null while still trying all the others.
 */
#include "engine/render/VGLFunctions.h"

bool VGLFunctions::load(ProcLoader loader, void* user, const char*& missing) {
  missing = nullptr;
#define VGL_LOAD(type, name)                                                                                 \
  name = reinterpret_cast<type>(loader("gl" #name, user));                                                   \
  if (!name && !missing)                                                                                     \
    missing = "gl" #name;
  VGL_FUNCTIONS(VGL_LOAD)
#undef VGL_LOAD
  return missing == nullptr;
}
