/*
 * Passes each drawn object's blink amount to its shader. After compiling, the pass looks up the
 * FlashStrength register in constant buffer 1. For each object it then writes the strength of that
 * object's VantelBlinkOnDamage, or 0 if it has none, into the register's first component.
 */
#include "combat/VantelBlinkShader.h"

#include "combat/VantelBlinkOnDamage.h"
#include "framework/TorvalenEnginePlugin.h"

VTYPE_IMPLEMENT(VantelBlinkShader, VCompiledShaderPass, &gTorvalenModule)

void VantelBlinkShader::PostCompileFunction(VCompiledEffect* effect, VCompiledTechnique* technique) {
  VCompiledShaderPass::PostCompileFunction(effect, technique);
  m_flashStrengthRegister = GetConstantBuffer(1)->GetRegisterByName("FlashStrength");
}

void VantelBlinkShader::UpdateObjectConstants(VisTypedEngineObject_cl* object,
                                              VShaderConstantBuffer& constants) {
  if (m_flashStrengthRegister < 0)
    return;
  const VantelBlinkOnDamage* blink =
      object ? object->Components().GetComponentOfType<VantelBlinkOnDamage>() : nullptr;
  const float value[4] = {blink ? blink->getFlashStrength() : 0.0f, 0.0f, 0.0f, 0.0f};
  constants.SetSingleRegisterF(m_flashStrengthRegister, value);
}
