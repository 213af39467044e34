// Feeds arbitrary bytes to the shader library reader, then makes a
// technique of every effect with a parameter string taken from the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/VShaderEffectLib.h"
#include "engine/render/VisShaderManager_cl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VSmartPtr<VShaderEffectLib> lib = new VShaderEffectLib("fuzz.ShaderLib");
  std::vector<std::string> problems;
  lib->parse(reinterpret_cast<const char*>(data), size, problems);
  std::string params(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  for (int i = 0; i < lib->GetEffectCount(); ++i) {
    VSmartPtr<VCompiledTechnique> t = Vision::Shaders.CreateTechnique(lib->GetEffect(i), params.c_str());
    if (!t || t->GetSourceEffect() != lib->GetEffect(i))
      __builtin_trap();
  }
  return 0;
}
