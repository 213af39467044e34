#include "engine/render/VisRendererNode_cl.h"

#include "engine/render/VisRenderContext_cl.h"

void VisRendererNode_cl::SetFOV(float horizontal, float vertical) {
  for (int i = 0; i < m_contexts.GetLength(); ++i) {
    if (VisRenderContext_cl* context = m_contexts.GetAt(i))
      context->SetFOV(horizontal, vertical);
  }
}
