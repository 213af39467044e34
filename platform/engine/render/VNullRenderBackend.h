#pragma once
#include "engine/render/IVRenderBackend.h"
#include "engine/render/VFramePlan.h"

// The backend of headless runs: frames are only recorded (the renderer keeps
// the record of the last one), nothing is drawn; the draws the OpenGL
// backend would make of them are counted.
class VNullRenderBackend : public IVRenderBackend {
public:
  const char* getName() const override { return "recorder"; }
  bool init(std::string&) override { return true; }
  void deInit() override {}
  VRenderStats presentFrame(const VDrawList& frame, const float[3]) override {
    ++m_frames;
    m_plan.build(frame);
    return m_plan.count(frame);
  }
  bool readPresentedPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
  void releaseTexture(VTextureObject*) override {}
  bool checkShaderSupport(std::string&) const override { return true; }

  int getFrameCount() const { return m_frames; }

private:
  int m_frames = 0;
  VFramePlan m_plan;
};
