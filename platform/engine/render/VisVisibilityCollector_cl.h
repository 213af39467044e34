#pragma once
#include "engine/render/IVisVisibilityCollector_cl.h"

// The engine's visibility collector of a render context.
class VisVisibilityCollector_cl : public IVisVisibilityCollector_cl {
public:
  void PerformVisibilityDetermination(VisRenderContext_cl* context) override;
  void PostRender() override;

  bool hasResults() const { return m_determined; }
  // Frames whose rendering ended since the collector was made.
  int getFinishedFrameCount() const { return m_finishedFrames; }

private:
  bool m_determined = false;
  int m_finishedFrames = 0;
};
