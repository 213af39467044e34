#pragma once
#include <string>

#include "engine/core/VRefCounter.h"
#include "engine/render/VShaderConstantBuffer.h"
#include "engine/render/VSimpleRenderState_t.h"

class VCompiledTechnique;
class VShaderEffectLib;

// How the renderer shades the surfaces of an effect.
enum class VShadingModel : int {
  Lit = 0,   // texture x colour, lit by the view's directional light and point lights
  Unlit = 1, // texture x colour as it is
};

// An effect of a shader library: a shading model, render states, the
// parameters with their defaults and the class of its pass. Techniques are
// made from it with a parameter string (VisShaderManager_cl::CreateTechnique).
class VCompiledEffect : public VRefCounter {
public:
  VCompiledEffect(std::string name, VShaderEffectLib* library)
      : m_name(std::move(name)), m_pLibrary(library) {}

  const char* GetName() const { return m_name.c_str(); }
  VShaderEffectLib* GetSourceLibrary() const { return m_pLibrary; }

  VShadingModel GetShadingModel() const { return m_shading; }
  // Transparency of the effect's surfaces (VIS_TRANSP_*); -1 keeps the
  // surface's own (the material's alpha mode).
  int GetTransparency() const { return m_transparency; }
  bool IsDoubleSided() const { return m_doubleSided; }
  bool GetDepthWrite() const { return m_depthWrite; }
  const char* GetPassClassName() const { return m_passClass.c_str(); }
  // The parameters with their default values.
  const VShaderConstantBuffer& GetDefaultParameters() const { return m_defaults; }

  // Library side.
  void setShadingModel(VShadingModel m) { m_shading = m; }
  void setTransparency(int t) { m_transparency = t; }
  void setDoubleSided(bool d) { m_doubleSided = d; }
  void setDepthWrite(bool d) { m_depthWrite = d; }
  void setPassClassName(const char* name) { m_passClass = name ? name : ""; }
  VShaderConstantBuffer& defaultParameters() { return m_defaults; }
  void detachFromLibrary() { m_pLibrary = nullptr; }

private:
  std::string m_name;
  VShaderEffectLib* m_pLibrary;
  VShadingModel m_shading = VShadingModel::Lit;
  int m_transparency = -1;
  bool m_doubleSided = false;
  bool m_depthWrite = true;
  std::string m_passClass;
  VShaderConstantBuffer m_defaults;
};
