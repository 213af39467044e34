#pragma once
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VCompiledEffect.h"
#include "engine/render/VCompiledShaderPass.h"

// An effect compiled with one parameter string: what surfaces, mesh buffers
// and texture planes are drawn with. Made by VisShaderManager_cl::CreateTechnique.
class VCompiledTechnique : public VRefCounter {
public:
  VCompiledTechnique(VCompiledEffect* effect, std::string paramString)
      : m_spEffect(effect), m_paramString(std::move(paramString)) {}
  ~VCompiledTechnique() override;

  // The effect the technique was made from; two techniques of one effect
  // share it (compare the pointers).
  VCompiledEffect* GetSourceEffect() const { return m_spEffect; }
  const char* GetEffectName() const { return m_spEffect ? m_spEffect->GetName() : ""; }
  const char* GetParamString() const { return m_paramString.c_str(); }

  int GetShaderCount() const { return int(m_passes.size()); }
  VCompiledShaderPass* GetShader(int index) const {
    return index >= 0 && index < int(m_passes.size()) ? m_passes[std::size_t(index)].GetPtr() : nullptr;
  }

  // Manager side.
  void addPass(VCompiledShaderPass* pass);

private:
  VSmartPtr<VCompiledEffect> m_spEffect;
  std::string m_paramString;
  std::vector<VSmartPtr<VCompiledShaderPass>> m_passes;
};
