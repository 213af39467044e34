#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "presentation/gui/ScreenEdge.h"

// Position policy: a base position, scale and opacity plus four offsets that
// are cleared at the start of every frame (Vantel::VantelCallback1) and
// summed by any number of animators later in the frame.
class VantelGUIObjectOffsetPolicy : public IVisCallbackHandler_cl {
public:
  VantelGUIObjectOffsetPolicy();
  ~VantelGUIObjectOffsetPolicy() override;

  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  float alpha = 0.0f;
  float xOffset = 0.0f;
  float yOffset = 0.0f;
  float scaleOffset = 0.0f;
  float alphaOffset = 0.0f;
  VColorRef color{255, 255, 255, 255};
  bool scaleWithResolution = false;
  ScreenEdge::Enum xEdge = ScreenEdge::Unanchored;
  ScreenEdge::Enum yEdge = ScreenEdge::Unanchored;

  void setRelativeXEdge(ScreenEdge::Enum edge) { xEdge = edge; }
  void setRelativeYEdge(ScreenEdge::Enum edge) { yEdge = edge; }
  void clearOffsets() { xOffset = yOffset = scaleOffset = alphaOffset = 0.0f; }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The anchored base position (without offsets).
  float getAnchoredX() const { return ScreenEdge::anchorX(xEdge, x, scaleWithResolution); }
  float getAnchoredY() const { return ScreenEdge::anchorY(yEdge, y, scaleWithResolution); }
  float getDrawX() const { return getAnchoredX() + xOffset; }
  float getDrawY() const { return getAnchoredY() + yOffset; }
  float getDrawScale() const { return scale + scaleOffset; }
  float getDrawAlpha() const {
    const float a = alpha + alphaOffset;
    return a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
  }
  VColorRef getDrawColor() const {
    VColorRef c = color;
    c.a = static_cast<unsigned char>(getDrawAlpha() * 255.0f);
    return c;
  }
  bool isLayoutChanged() const { return true; }
  void clearLayoutChanged() {}
  // The scale may change every frame, so texts measure at every draw.
  static constexpr bool kRelayoutEveryDraw = true;
};
