#pragma once
#include "engine/core/VRefCounter.h"
#include "engine/render/VisRenderContextContainer_cl.h"

// A renderer node: a set of render contexts the renderer renders together
// (slots of Vision::Renderer).
class VisRendererNode_cl : public VRefCounter {
public:
  bool GetRenderingEnabled() const { return m_enabled; }
  void SetRenderingEnabled(bool enabled) { m_enabled = enabled; }
  VisRenderContextContainer_cl* GetContextContainer() { return &m_contexts; }
  // Field of view of every context of the node (vertical 0: derived).
  void SetFOV(float horizontal, float vertical = 0.0f);

private:
  bool m_enabled = true;
  VisRenderContextContainer_cl m_contexts;
};
