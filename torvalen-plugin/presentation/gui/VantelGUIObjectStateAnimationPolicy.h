#pragma once
#include <map>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "framework/VantelStateHolder.h"
#include "presentation/gui/ScreenEdge.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIStateTarget.h"

// Position policy following the global states: each local state has a target
// position, scale and opacity, and a change of local state blends the
// element from the old target to the new one on the menu clock.
class VantelGUIObjectStateAnimationPolicy : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  VantelGUIObjectStateAnimationPolicy();
  ~VantelGUIObjectStateAnimationPolicy() override;

  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  VColorRef color{255, 255, 255, 0};
  std::map<int, VantelGUIStateTarget> targets;
  std::map<int, VantelGUIStateTarget>::iterator fromTarget = targets.end();
  std::map<int, VantelGUIStateTarget>::iterator toTarget = targets.end();
  VantelFactorBlenderOverTime stateBlender;
  int currentLocalState = -1;
  int nextLocalState = 0;
  bool changed = true;
  bool animating = false;
  bool scaleWithResolution = false;
  ScreenEdge::Enum xEdge = ScreenEdge::Unanchored;
  ScreenEdge::Enum yEdge = ScreenEdge::Unanchored;

  void setDefaultState(float x, float y, float scale, float alpha, float blendTime, int smooth);
  void addState(const VantelGlobalStates& states, float x, float y, float scale, float alpha, float blendTime,
                int smooth, int defaultLocalState);
  void setLocalState(int localState) override;
  void setColor(VColorRef c);
  void setColor(unsigned char blue, unsigned char green, unsigned char red);
  void setRelativeXEdge(ScreenEdge::Enum edge) { xEdge = edge; }
  void setRelativeYEdge(ScreenEdge::Enum edge) { yEdge = edge; }
  // One step of the blend (what Vantel::VantelCallback2 runs).
  void updateBlend(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  float getDrawX() const { return ScreenEdge::anchorX(xEdge, x, scaleWithResolution); }
  float getDrawY() const { return ScreenEdge::anchorY(yEdge, y, scaleWithResolution); }
  float getDrawScale() const { return scale; }
  VColorRef getDrawColor() const { return color; }
  bool isLayoutChanged() const { return changed; }
  void clearLayoutChanged() { changed = false; }
  static constexpr bool kRelayoutEveryDraw = false;
};
