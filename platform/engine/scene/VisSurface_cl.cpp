/*
 * Keeps a surface's effect and builds its technique lazily, rebuilding it when the shader
 * manager's generation changes; a technique given through SetTechnique takes precedence.
 */
#include "engine/scene/VisSurface_cl.h"

#include "engine/render/VisShaderManager_cl.h"

void VisSurface_cl::SetEffect(const char* effectName, const char* paramString) {
  m_sEffect = effectName;
  m_sEffectParams = paramString;
  // Resetting to 0 makes the next GetTechnique rebuild, unless the manager's generation is 0.
  m_techniqueGeneration = 0;
  if (!m_techniqueSet)
    m_spTechnique = nullptr;
}

VCompiledTechnique* VisSurface_cl::GetTechnique() {
  if (m_techniqueSet || m_sEffect.IsEmpty())
    return m_spTechnique;
  if (m_techniqueGeneration != Vision::Shaders.GetGeneration()) {
    m_techniqueGeneration = Vision::Shaders.GetGeneration();
    VCompiledEffect* effect = Vision::Shaders.FindEffect(m_sEffect);
    m_spTechnique = effect ? Vision::Shaders.CreateTechnique(effect, m_sEffectParams) : nullptr;
  }
  return m_spTechnique;
}

void VisSurface_cl::SetTechnique(VCompiledTechnique* technique) {
  m_spTechnique = technique;
  m_techniqueSet = true;
}
