/*
 * Shared code for front-end screens: the local-state switch that runs a screen's entry work, and
 * static helpers that fade, place and size widgets, clear the pause key and shorten text to a
 * width.
 */
#include "screens/FrontEndScreen.h"

#include "engine/gui/VUtf8.h"
#include "engine/render/VRectanglef.h"
#include "engine/render/VisFont_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelGlobals.h"
#include "vehicles/VantelInputManager.h"

void FrontEndScreen::setLocalState(int n) {
  if (n == currentLocalState)
    return;
  enterLocalState(n);
  currentLocalState = n;
}

// Fade::Keep leaves the widget as it is.
void FrontEndScreen::fade(VantelGUIObjectAlphaBlenderPolicy& widget, Fade how) {
  if (how == Fade::In)
    widget.fadeIn();
  else if (how == Fade::Out)
    widget.fadeOut();
}

void FrontEndScreen::useMenuFadeTime(VantelGUIObjectAlphaBlenderPolicy& widget) {
  widget.fadeTime = Vantel::MenuBlendTime;
}

void FrontEndScreen::placeFullScreen(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& image,
                                     const char* texture) {
  image.stretch = true;
  image.loadTexture(texture);
  image.stretchToFillScreen();
  recentreFullScreen(image);
  useMenuFadeTime(image);
}

void FrontEndScreen::recentreFullScreen(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& image) {
  image.setRelativeXPos(ScreenEdge::Center, -image.getSizeX() * 0.5f);
  image.setRelativeYPos(ScreenEdge::Center, -image.getSizeY() * 0.5f);
}

void FrontEndScreen::placeDimmingPlane(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& plane) {
  plane.loadTexture("plainwhite.dds");
  plane.color.setRGB(0, 0, 0);
  // The plane is sized to the default resolution with a matching reference size, then stretched
  // over the actual screen from its top-left corner.
  plane.setSize(float(Vantel::VantelDefaultScreenResolution.width),
                float(Vantel::VantelDefaultScreenResolution.height));
  plane.referenceWidth = plane.width;
  plane.referenceHeight = plane.height;
  plane.stretch = true;
  plane.stretchToFillScreen();
  plane.setRelativeXPos(ScreenEdge::Absolute, 0.0f);
  plane.setRelativeYPos(ScreenEdge::Top, 0.0f);
  useMenuFadeTime(plane);
}

void FrontEndScreen::swallowPauseKey() {
  if (!VantelInputManager::sGlobalManager)
    return;
  // Every block is cleared, so no player's press is left over.
  for (PlayerInputState& block : VantelInputManager::GlobalManager().blocks)
    block.trigger13Pressed = 0.0f;
}

std::string FrontEndScreen::fitToWidth(const std::string& text, VisFont_cl* font, float width) {
  auto widthOf = [font](const std::string& t) {
    VRectanglef dim;
    // A text the font cannot measure counts as zero wide, so it is returned whole.
    return font->GetTextDimension(t.c_str(), dim) ? dim.m_vMax.x - dim.m_vMin.x : 0.0f;
  };
  if (!font || widthOf(text) <= width)
    return text;
  // A name from another machine may be long: no more than a line's worth
  // is measured.
  std::string cut = text.substr(0, 64);
  // Whole UTF-8 characters are dropped from the end until the rest plus "..." fits. If nothing
  // fits, only "..." is returned.
  while (!cut.empty() && widthOf(cut + "...") > width)
    VUtf8::popBack(cut);
  return cut + "...";
}
