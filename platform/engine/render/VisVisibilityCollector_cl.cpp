#include "engine/render/VisVisibilityCollector_cl.h"

void VisVisibilityCollector_cl::PerformVisibilityDetermination(VisRenderContext_cl*) {
  m_determined = true;
}

void VisVisibilityCollector_cl::PostRender() {
  m_determined = false;
  ++m_finishedFrames;
}
