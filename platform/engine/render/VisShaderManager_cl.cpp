/*
 * Keeps the loaded shader libraries in m_libraries, with m_keys holding each one's normalised name
 * at the same index, so loading a name a second time returns the library already held. File loads
 * and in-memory text both go through addLibrary. It parses the text, warns once per problem,
 * appends to both vectors and bumps m_generation; UnloadAllLibraries clears both vectors and bumps
 * it too. Techniques are built from the first library that declares the effect: a pass is made,
 * the effect's default constants are copied into it, and then entries from the parameter string
 * override them.
 */
#include "engine/render/VisShaderManager_cl.h"

#include <strings.h>

#include "engine/Vision.h"
#include "engine/core/VTypeManager.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisTextureManager_cl.h"

namespace Vision {
VisShaderManager_cl Shaders;
}

VShaderEffectLib* VisShaderManager_cl::GetShaderLibrary(int index) const {
  // Any index outside 0..count-1, negative ones included, gives null instead of failing.
  return index >= 0 && index < int(m_libraries.size()) ? m_libraries[std::size_t(index)].GetPtr() : nullptr;
}

void VisShaderManager_cl::UnloadAllLibraries() {
  m_libraries.clear();
  m_keys.clear();
  // Bumped even when nothing was loaded, so any caller comparing GetGeneration sees a change after
  // every unload.
  ++m_generation;
}

VShaderEffectLib* VisShaderManager_cl::addLibrary(const std::string& name, const char* text,
                                                  std::size_t size) {
  VSmartPtr<VShaderEffectLib> lib = new VShaderEffectLib(name);
  std::vector<std::string> problems;
  lib->parse(text, size, problems);
  for (const std::string& p : problems)
    Vision::Error.Warning("Shader library '%s': %s", name.c_str(), p.c_str());
  m_libraries.push_back(lib);
  // The key goes at the same index as the library, which the lookup in LoadShaderLibrary relies
  // on. Nothing here checks for duplicates: two text loads under one name both stay, and lookups
  // by key or effect find the earlier one.
  m_keys.push_back(VisTextureManager_cl::makeKey(name.c_str()));
  ++m_generation;
  return lib;
}

VShaderEffectLib* VisShaderManager_cl::LoadShaderLibrary(const char* fileName, int) {
  if (!fileName || !*fileName)
    return nullptr;
  std::string key = VisTextureManager_cl::makeKey(fileName);
  // Linear search over the normalised keys. "Shaders/Lit.xml" and "./shaders/lit.xml" give the
  // same key, so the second call returns the first library without reading the file.
  for (std::size_t i = 0; i < m_keys.size(); ++i) {
    if (m_keys[i] == key)
      return m_libraries[i];
  }
  std::vector<unsigned char> bytes;
  std::string error;
  // A failed read adds nothing, so a later call with the same name tries the file again.
  if (!Vision::File.ReadFile(fileName, bytes, VFileLimits::ShaderLibrary, error)) {
    if (error == VisFile_cl::NotFound)
      Vision::Error.Warning("Shader library '%s' not found", fileName);
    else
      Vision::Error.Warning("Shader library '%s' cannot be read (%s)", fileName, error.c_str());
    return nullptr;
  }
  return addLibrary(fileName, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

VShaderEffectLib* VisShaderManager_cl::LoadShaderLibraryFromText(const char* name, const char* text,
                                                                 std::size_t size) {
  // A null name becomes empty, and null text forces size 0 whatever size was passed, so the parser
  // never receives a null pointer.
  return addLibrary(name ? name : "", text ? text : "", text ? size : 0);
}

VCompiledEffect* VisShaderManager_cl::FindEffect(const char* effectName) const {
  for (const auto& lib : m_libraries) {
    // Libraries are searched in load order, so an effect declared in two libraries resolves to the
    // earlier-loaded one.
    if (VCompiledEffect* effect = lib->FindEffect(effectName))
      return effect;
  }
  return nullptr;
}

VCompiledTechnique* VisShaderManager_cl::CreateTechnique(const char* effectName, const char* paramString,
                                                         int) {
  VCompiledEffect* effect = FindEffect(effectName);
  if (!effect) {
    Vision::Error.Warning("Shader effect '%s' is in no loaded shader library", effectName ? effectName : "");
    return nullptr;
  }
  return CreateTechnique(effect, paramString);
}

VCompiledTechnique* VisShaderManager_cl::CreateTechnique(VCompiledEffect* effect, const char* paramString) {
  if (!effect)
    return nullptr;
  VCompiledShaderPass* pass = nullptr;
  const char* passClass = effect->GetPassClassName();
  // An empty pass class name skips the type lookup. The warned set is keyed by effect name, "/"
  // and class name, and UnloadAllLibraries does not clear it, so each pair warns at most once for
  // the manager's lifetime.
  if (*passClass) {
    VType* type = Vision::GetTypeManager()->findType(passClass);
    // Only a concrete type derived from VCompiledShaderPass is created; unknown, unrelated or
    // abstract types fall back to the plain pass.
    if (type && type->isDerivedFrom(VCompiledShaderPass::GetClassTypeId()) && !type->isAbstract())
      pass = static_cast<VCompiledShaderPass*>(type->CreateObject());
    else if (m_warnedPassClasses.insert(std::string(effect->GetName()) + "/" + passClass).second)
      Vision::Error.Warning(
          "Shader effect '%s': pass class '%s' is not a known shader pass; the plain pass is used",
          effect->GetName(), passClass);
  }
  if (!pass)
    pass = new VCompiledShaderPass();
  // Buffer 1 starts as a copy of the effect's defaults, so parameters the string leaves out keep
  // their default values.
  VShaderConstantBuffer* constants = pass->GetConstantBuffer(1);
  *constants = effect->GetDefaultParameters();
  // "Name=v[,v...];Name=..." with the effect's own parameter names.
  std::string params = paramString ? paramString : "";
  std::size_t start = 0;
  // The `<=` makes the text after the last ';' count as an item. "A=1;B=2" yields "A=1" and then
  // "B=2", after which start is 8 and the loop ends. An empty or trailing segment is all blank and
  // gets skipped.
  while (start <= params.size()) {
    std::size_t end = params.find(';', start);
    if (end == std::string::npos)
      end = params.size();
    std::string item = params.substr(start, end - start);
    start = end + 1;
    std::size_t a = item.find_first_not_of(" \t");
    if (a == std::string::npos)
      continue;
    std::size_t eq = item.find('=');
    // The name runs from the first non-blank character to just before '=', with trailing blanks
    // removed, so " Tint \t=1,0,0" gives "Tint".
    std::string name = item.substr(a, eq == std::string::npos ? std::string::npos : eq - a);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
      name.pop_back();
    VShaderConstantBuffer::Value value{};
    // An item without '=' or with a value parseValue rejects is warned about and skipped; later
    // items still apply.
    if (eq == std::string::npos || !VShaderEffectLib::parseValue(item.c_str() + eq + 1, value)) {
      Vision::Error.Warning("Shader effect '%s': '%s' is not a parameter value (Name=numbers)",
                            effect->GetName(), item.c_str());
      continue;
    }
    // A negative register means the effect declares no parameter of that name.
    int reg = constants->GetRegisterByName(name.c_str());
    if (reg < 0) {
      Vision::Error.Warning("Shader effect '%s' has no parameter '%s'", effect->GetName(), name.c_str());
      continue;
    }
    constants->SetSingleRegisterF(reg, value.data());
  }
  // The technique keeps the whole parameter string as given. The pass is attached before
  // PostCompileFunction runs.
  VCompiledTechnique* technique = new VCompiledTechnique(effect, params);
  technique->addPass(pass);
  pass->PostCompileFunction(effect, technique);
  return technique;
}
