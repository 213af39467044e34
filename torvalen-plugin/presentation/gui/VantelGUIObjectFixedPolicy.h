#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"

// Position policy with a plain position, scale and colour set by the owner.
class VantelGUIObjectFixedPolicy : public IVisCallbackHandler_cl {
public:
  VantelGUIObjectFixedPolicy();
  ~VantelGUIObjectFixedPolicy() override;

  float x = 0.0f;
  float y = 0.0f;
  float scale = 1.0f;
  VColorRef color{255, 255, 255, 255};
  bool changed = true;
  // Kept for the owner; drawing does not read it.
  bool isScreenRelative = false;

  void setColor(VColorRef c);
  void setColor(unsigned char blue, unsigned char green, unsigned char red);
  void setAlpha(float a);
  void setPos(float px, float py);
  void setScale(float s);
  void setIsScreenRelative(bool relative) { isScreenRelative = relative; }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  float getDrawX() const { return x; }
  float getDrawY() const { return y; }
  float getDrawScale() const { return scale; }
  VColorRef getDrawColor() const { return color; }
  bool isLayoutChanged() const { return changed; }
  void clearLayoutChanged() { changed = false; }
  static constexpr bool kRelayoutEveryDraw = false;
};
