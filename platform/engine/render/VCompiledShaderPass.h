#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VTypedObject.h"
#include "engine/render/VShaderConstantBuffer.h"

class VCompiledEffect;
class VCompiledTechnique;
class VisTypedEngineObject_cl;

// One pass of a compiled technique: the constants it draws with and, through
// subclasses, per-object behaviour. An effect of the shader library names
// its pass class (a registered type deriving from this one, for example a
// game's class that writes a per-object constant); without one the base
// class is used.
//
// Constant buffers: 0 holds the vertex stage's constants (none in this
// renderer), 1 the effect's parameters with the values of the technique's
// parameter string.
class VCompiledShaderPass : public VTypedObject, public VRefCounter {
  VTYPE_DECLARE(VCompiledShaderPass)
public:
  static constexpr int CONSTANT_BUFFER_COUNT = 2;

  VCompiledShaderPass() = default;
  ~VCompiledShaderPass() override = default;

  VShaderConstantBuffer* GetConstantBuffer(int index);
  const VShaderConstantBuffer* GetConstantBuffer(int index) const;
  VCompiledEffect* GetSourceEffect() const { return m_pEffect; }
  VCompiledTechnique* GetOwnerTechnique() const { return m_pTechnique; }

  // Runs once when the technique has been built, with the pass's constants
  // in place; subclasses look up their registers here.
  virtual void PostCompileFunction(VCompiledEffect* effect, VCompiledTechnique* technique);
  // Runs for every object drawn with the pass, on the constants of that one
  // draw (a copy of buffer 1); `object` is the entity or other object being
  // drawn, possibly null. Writes here affect only that draw.
  virtual void UpdateObjectConstants(VisTypedEngineObject_cl* object, VShaderConstantBuffer& constants);

  // Engine side: set by the technique that owns the pass.
  void setOwner(VCompiledEffect* effect, VCompiledTechnique* technique) {
    m_pEffect = effect;
    m_pTechnique = technique;
  }

private:
  VShaderConstantBuffer m_buffers[CONSTANT_BUFFER_COUNT];
  VCompiledEffect* m_pEffect = nullptr;
  VCompiledTechnique* m_pTechnique = nullptr;
};
