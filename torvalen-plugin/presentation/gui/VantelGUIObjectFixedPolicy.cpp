/*
 * Holds a position, scale and colour that change only through the setters. Each setter flags a new
 * layout, and so does a resolution change.
 */
#include "presentation/gui/VantelGUIObjectFixedPolicy.h"

#include "framework/VantelEvents.h"

VantelGUIObjectFixedPolicy::VantelGUIObjectFixedPolicy() {
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelGUIObjectFixedPolicy::~VantelGUIObjectFixedPolicy() {
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

void VantelGUIObjectFixedPolicy::setColor(VColorRef c) {
  color.setRGB(c.r, c.g, c.b);
  changed = true;
}

// The channels arrive blue first but go to setRGB red first.
void VantelGUIObjectFixedPolicy::setColor(unsigned char blue, unsigned char green, unsigned char red) {
  color.setRGB(red, green, blue);
  changed = true;
}

void VantelGUIObjectFixedPolicy::setAlpha(float a) {
  // Clamped to 0..1 first. The cast truncates, so 0.5 stores 127.
  a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
  color.a = static_cast<unsigned char>(a * 255.0f);
  changed = true;
}

void VantelGUIObjectFixedPolicy::setPos(float px, float py) {
  x = px;
  y = py;
  changed = true;
}

void VantelGUIObjectFixedPolicy::setScale(float s) {
  scale = s;
  changed = true;
}

void VantelGUIObjectFixedPolicy::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelResolutionChanged)
    changed = true;
}
