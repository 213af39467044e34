/*
 * Keeps a GUI element at a position anchored to screen edges and fades its alpha on the menu
 * clock. A fade request sets the blender's target and time, then registers for
 * Vantel::VantelCallback3. Each callback advances the blender by menuTimeDifference, copies the
 * clamped factor into color.a, and deregisters once the blender's direction is 0. A resolution
 * change re-anchors both axes and flags a new layout.
 */
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"

#include <cmath>

#include "framework/VantelEvents.h"
#include "presentation/gui/GUITime.h"

VantelGUIObjectAlphaBlenderPolicy::VantelGUIObjectAlphaBlenderPolicy() {
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelGUIObjectAlphaBlenderPolicy::~VantelGUIObjectAlphaBlenderPolicy() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

// Only axes with an edge are recomputed. An unanchored axis keeps whatever x or y already holds.
void VantelGUIObjectAlphaBlenderPolicy::updateAnchors() {
  if (xEdge != ScreenEdge::Unanchored)
    x = ScreenEdge::anchorX(xEdge, relativeX, scaleWithResolution);
  if (yEdge != ScreenEdge::Unanchored)
    y = ScreenEdge::anchorY(yEdge, relativeY, scaleWithResolution);
}

void VantelGUIObjectAlphaBlenderPolicy::setRelativeXPos(ScreenEdge::Enum edge, float value) {
  xEdge = edge;
  relativeX = value;
  updateAnchors();
  changed = true;
}

void VantelGUIObjectAlphaBlenderPolicy::setRelativeYPos(ScreenEdge::Enum edge, float value) {
  yEdge = edge;
  relativeY = value;
  updateAnchors();
  changed = true;
}

// Registering here starts the per-frame updates. OnHandleCallback removes the registration when
// the blend ends.
void VantelGUIObjectAlphaBlenderPolicy::startFade(float targetAlpha, float blendTime) {
  alphaBlender.blendTo(targetAlpha);
  alphaBlender.setTime(blendTime);
  Vantel::VantelCallback3.RegisterCallback(this);
}

// Always takes the full fadeTime, whatever the current alpha.
void VantelGUIObjectAlphaBlenderPolicy::fadeIn() {
  alphaBlender.target = 1.0f;
  alphaBlender.direction = 1.0f;
  alphaBlender.setTime(fadeTime);
  Vantel::VantelCallback3.RegisterCallback(this);
}

void VantelGUIObjectAlphaBlenderPolicy::fadeOut() {
  alphaBlender.target = 0.0f;
  alphaBlender.direction = -1.0f;
  alphaBlender.setTime(fadeTime);
  Vantel::VantelCallback3.RegisterCallback(this);
}

// The time scales with the distance: with fadeTime 0.5, going from 0.2 to 1.0 takes 0.8 * 0.5 =
// 0.4 seconds. An unchanged alpha returns before registering.
void VantelGUIObjectAlphaBlenderPolicy::fadeTo(float alpha) {
  const float current = alphaBlender.getFactor();
  if (alpha == current)
    return;
  startFade(alpha, std::fabs(alpha - current) * fadeTime);
}

// The alpha is clamped to 0..1 before the 0..255 conversion, so 1.2 gives 255 and -0.3 gives 0.
// Deregistering keeps a running fade from overwriting the value.
void VantelGUIObjectAlphaBlenderPolicy::setAlphaNow(float alpha) {
  alphaBlender.setTo(alpha);
  const float a = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
  color.a = static_cast<unsigned char>(a * 255.0f);
  changed = true;
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void VantelGUIObjectAlphaBlenderPolicy::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback3) {
    const float before = alphaBlender.getFactor();
    alphaBlender.update(menuTimeDifference());
    const float f = alphaBlender.getFactor();
    // A fade that moves asks for a new layout; one that does not leaves a
    // layout asked for earlier in the frame (a new scale, a new text) to
    // the next draw.
    if (f != before)
      changed = true;
    const float a = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    color.a = static_cast<unsigned char>(a * 255.0f);
    // A direction of 0 marks the end of the blend, so the per-frame updates stop here.
    if (alphaBlender.direction == 0.0f)
      Vantel::VantelCallback3.DeregisterCallback(this);
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    updateAnchors();
    changed = true;
  }
}
