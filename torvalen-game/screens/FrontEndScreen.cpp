#include "screens/FrontEndScreen.h"

#include "engine/video/VisVideo_cl.h"
#include "framework/VantelGlobals.h"
#include "vehicles/VantelInputManager.h"

void FrontEndScreen::setLocalState(int n) {
  if (n == currentLocalState)
    return;
  enterLocalState(n);
  currentLocalState = n;
}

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
  for (PlayerInputState& block : VantelInputManager::GlobalManager().blocks)
    block.trigger13Pressed = 0.0f;
}
