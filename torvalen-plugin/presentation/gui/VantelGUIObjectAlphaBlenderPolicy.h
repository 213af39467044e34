#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "presentation/gui/ScreenEdge.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"

// Position policy: a fixed position anchored to a screen edge, and an opacity
// that fades over time on the menu clock. A new element is invisible (alpha
// 0) until it fades in.
class VantelGUIObjectAlphaBlenderPolicy : public IVisCallbackHandler_cl {
public:
  VantelGUIObjectAlphaBlenderPolicy();
  ~VantelGUIObjectAlphaBlenderPolicy() override;

  float fadeTime = 0.5f;
  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  VColorRef color{255, 255, 255, 0};
  bool changed = true;
  bool scaleWithResolution = false;
  VantelFactorBlenderOverTime alphaBlender;
  ScreenEdge::Enum xEdge = ScreenEdge::Unanchored;
  ScreenEdge::Enum yEdge = ScreenEdge::Unanchored;
  float relativeX = 0.0f;
  float relativeY = 0.0f;

  // Anchor a coordinate (layout pixels) to an edge; both axes are placed anew.
  void setRelativeXPos(ScreenEdge::Enum edge, float value);
  void setRelativeYPos(ScreenEdge::Enum edge, float value);
  void fadeIn();
  void fadeOut();
  // Fades to `alpha` in the share of the fade time the distance takes.
  void fadeTo(float alpha);
  // Sets the opacity at once, without fading.
  void setAlphaNow(float alpha);
  float getAlpha() const { return alphaBlender.getFactor(); }
  // Places both anchored axes from the stored relative coordinates.
  void updateAnchors();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // What the templates draw with.
  float getDrawX() const { return x; }
  float getDrawY() const { return y; }
  float getDrawScale() const { return scale; }
  VColorRef getDrawColor() const { return color; }
  bool isLayoutChanged() const { return changed; }
  void clearLayoutChanged() { changed = false; }
  static constexpr bool kRelayoutEveryDraw = false;

private:
  void startFade(float targetAlpha, float blendTime);
};
