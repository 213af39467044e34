#pragma once
#include <set>
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/render/VCompiledTechnique.h"
#include "engine/render/VShaderEffectLib.h"

// The engine's shader manager (Vision::Shaders): the loaded shader libraries
// (VShaderEffectLib, our XML format) and the techniques made from their
// effects.
class VisShaderManager_cl {
public:
  // Loads a library file through Vision::File, or returns the one already
  // loaded under that name (case and separators do not matter). A missing
  // file gives a warning and null. A damaged one gives a warning per problem
  // and keeps what is well formed; when nothing of it can be read it loads
  // as an empty library, so surfaces that ask for its effects are drawn with
  // the renderer's plain lit shading instead. The flags are kept for the
  // callers' sake.
  VShaderEffectLib* LoadShaderLibrary(const char* fileName, int flags = 0);
  // A library from text in memory under a name (tests, tools).
  VShaderEffectLib* LoadShaderLibraryFromText(const char* name, const char* text, std::size_t size);
  int GetShaderLibraryCount() const { return int(m_libraries.size()); }
  VShaderEffectLib* GetShaderLibrary(int index) const;
  // Forgets every library (techniques made so far keep their effects).
  void UnloadAllLibraries();

  // The effect of that name in the loaded libraries (the first library that
  // has it), null when none does.
  VCompiledEffect* FindEffect(const char* effectName) const;

  // A technique of the named effect with the parameter string
  // ("Name=1,2,3;Other=0.5": each value one to four numbers). Parameters the
  // effect does not declare and malformed values are warnings and are left
  // out. Null with a warning when no loaded library has the effect. An
  // effect whose pass class is not a registered VCompiledShaderPass type
  // uses the plain pass (one warning per effect).
  VCompiledTechnique* CreateTechnique(const char* effectName, const char* paramString, int flags = 0);
  VCompiledTechnique* CreateTechnique(VCompiledEffect* effect, const char* paramString);

  // Grows whenever the set of libraries changes; surfaces use it to look
  // their effects up again.
  int GetGeneration() const { return m_generation; }

private:
  VShaderEffectLib* addLibrary(const std::string& name, const char* text, std::size_t size);

  std::vector<VSmartPtr<VShaderEffectLib>> m_libraries;
  std::vector<std::string> m_keys;
  int m_generation = 1;
  std::set<std::string> m_warnedPassClasses;
};

namespace Vision {
extern VisShaderManager_cl Shaders;
}
