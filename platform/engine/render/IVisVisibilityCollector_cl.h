#pragma once
#include "engine/core/VRefCounter.h"

class VisRenderContext_cl;

// Finds what a render context can see before it renders, and is told when
// the frame's rendering of its contexts has ended.
class IVisVisibilityCollector_cl : public VRefCounter {
public:
  virtual void PerformVisibilityDetermination(VisRenderContext_cl* context) = 0;
  // Rendering of the frame ended; the collected results are no longer needed.
  virtual void PostRender() = 0;
};
