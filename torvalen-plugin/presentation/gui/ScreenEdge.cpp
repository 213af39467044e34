/*
 * Turns a layout coordinate into a screen coordinate against the current video size, scaling it
 * first when asked. For example, anchorX(Right, 100, false) at a width of 1280 gives 1180.
 */
#include "presentation/gui/ScreenEdge.h"

#include "engine/video/VisVideo_cl.h"
#include "presentation/gui/VantelScreenManager.h"

float ScreenEdge::anchorX(Enum edge, float v, bool scaled) {
  if (scaled)
    v *= VantelScreenManager::sXResolutionFactor;
  const float w = float(Vision::Video.GetXRes());
  switch (edge) {
  case Right:
    return w - v;
  case Center:
    return w * 0.5f + v;
  default:
    return v;
  }
}

float ScreenEdge::anchorY(Enum edge, float v, bool scaled) {
  if (scaled)
    v *= VantelScreenManager::sYResolutionFactor;
  const float h = float(Vision::Video.GetYRes());
  switch (edge) {
  case Top:
    return VantelScreenManager::sYOffset + v;
  case Bottom:
    return h - VantelScreenManager::sYOffset - v;
  case Center:
    return h * 0.5f + v;
  default:
    return v;
  }
}
