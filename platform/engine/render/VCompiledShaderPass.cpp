/*
 * Gives bounds-checked access to the pass's two constant buffers, and empty default hooks that
 * subclasses override for post-compile setup and per-object constants.
 */
#include "engine/render/VCompiledShaderPass.h"

#include "engine/core/VModule.h"

VTYPE_IMPLEMENT(VCompiledShaderPass, VTypedObject, &gEngineModule)

VShaderConstantBuffer* VCompiledShaderPass::GetConstantBuffer(int index) {
  // Any index outside 0..1, such as -1 or 2, yields null rather than a buffer.
  return index >= 0 && index < CONSTANT_BUFFER_COUNT ? &m_buffers[index] : nullptr;
}

const VShaderConstantBuffer* VCompiledShaderPass::GetConstantBuffer(int index) const {
  return index >= 0 && index < CONSTANT_BUFFER_COUNT ? &m_buffers[index] : nullptr;
}

void VCompiledShaderPass::PostCompileFunction(VCompiledEffect*, VCompiledTechnique*) {}

void VCompiledShaderPass::UpdateObjectConstants(VisTypedEngineObject_cl*, VShaderConstantBuffer&) {}
