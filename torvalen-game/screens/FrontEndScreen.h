#pragma once
#include <algorithm>
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelStateHolder.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"

class VisFont_cl;

// The common shape of a front-end screen: a state holder the global states
// drive (through the slots its constructor adds) with a current local state,
// widgets that fade in and out as the state says, and entry work per state.
// A state change to the local state the screen already has does nothing:
// nothing fades again and no entry work (a pause, a network message) runs
// twice.
class FrontEndScreen : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  // What a state does with one widget.
  enum class Fade { In, Out, Keep };

  explicit FrontEndScreen(int initialLocalState) : currentLocalState(initialLocalState) {}

  void setLocalState(int n) override;
  int getLocalState() const { return currentLocalState; }

  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}

  static void fade(VantelGUIObjectAlphaBlenderPolicy& widget, Fade how);
  // The widget fades in the menus' time (Vantel::MenuBlendTime).
  static void useMenuFadeTime(VantelGUIObjectAlphaBlenderPolicy& widget);
  // A full-screen background: stretched to the screen and centred.
  static void placeFullScreen(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& image, const char* texture);
  // Centres a full-screen background again after the screen size changed
  // (its size follows the screen, its anchor does not by itself).
  static void recentreFullScreen(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& image);
  // The black plane under in-game overlays (dimmed screens fade it to 0.4).
  static void placeDimmingPlane(VantelImage<VantelGUIObjectAlphaBlenderPolicy>& plane);
  // A text whose widest line is wider than `room` screen pixels is drawn as
  // much smaller as it takes to fit; any other at its font's size.
  template <class Text> static void fitToRoom(Text& text, float room) {
    text.scale = 1.0f;
    text.updateLayout();
    float widest = 0.0f;
    for (int i = 0; i < text.getDrawnLineCount(); ++i)
      widest = std::max(widest, text.getLineWidth(i));
    if (widest > room && room > 0.0f) {
      text.scale = room / widest;
      text.updateLayout();
    }
    text.changed = true;
  }
  // `text` as it fits into `width` pixels of `font` drawn at its own size:
  // cut, with "...", when it is wider.
  static std::string fitToWidth(const std::string& text, VisFont_cl* font, float width);
  // Clears the pause key's press in every input block: a screen over the
  // pause menu that leaves on back (the same key, Escape) must not also
  // close the pause menu it returns to.
  static void swallowPauseKey();

protected:
  // The screen's fades and entry work for a new local state n; the current
  // local state still holds the old one and becomes n afterwards.
  virtual void enterLocalState(int n) = 0;

  int currentLocalState;
};
