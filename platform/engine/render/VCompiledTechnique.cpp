/*
 * Links passes to their technique: addPass records the effect and this technique on each pass, and
 * the destructor clears the technique link again.
 */
#include "engine/render/VCompiledTechnique.h"

VCompiledTechnique::~VCompiledTechnique() {
  for (auto& pass : m_passes)
    pass->setOwner(pass->GetSourceEffect(), nullptr);
}

void VCompiledTechnique::addPass(VCompiledShaderPass* pass) {
  if (!pass)
    return;
  pass->setOwner(m_spEffect, this);
  m_passes.emplace_back(pass);
}
