#pragma once
#include "engine/render/VCompiledShaderPass.h"

// The pass class of the materials of blinking objects (named by the shader
// library's effects as passclass="VantelBlinkShader"): every object drawn
// with it gets the flash of its VantelBlinkOnDamage in "FlashStrength" (0
// for objects without one). A pass without that constant draws unchanged.
class VantelBlinkShader : public VCompiledShaderPass {
  VTYPE_DECLARE(VantelBlinkShader)
public:
  VantelBlinkShader() = default;
  ~VantelBlinkShader() override = default;

  void PostCompileFunction(VCompiledEffect* effect, VCompiledTechnique* technique) override;
  void UpdateObjectConstants(VisTypedEngineObject_cl* object, VShaderConstantBuffer& constants) override;

  int getFlashStrengthRegister() const { return m_flashStrengthRegister; }

private:
  int m_flashStrengthRegister = -1;
};
