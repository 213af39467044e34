#pragma once
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "screens/FrontEndScreen.h"

// The pictures that close the story, shown over the main menu after the
// last level (once its outro's credits are left): the first fades in by
// itself, each press fades in the next, and a press on the last returns to
// the main menu. The slides are every numbered slide file there is, from
// "textures/slides/slide00.dds" on.
class EndSlideshow : public FrontEndScreen {
public:
  enum LocalState { Running = 0, Hidden = 2 };
  using Slide = VantelImage<VantelGUIObjectAlphaBlenderPolicy>;

  EndSlideshow();
  ~EndSlideshow() override;

  // Loads the slides (once, after the other screens are built) and adds the
  // screen's state slot.
  void loadSlides();
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  int getSlideCount() const { return int(slides.size()); }
  // The slide shown last; the slide count when none is.
  int getCurrentSlide() const { return currentSlide; }
  bool isShowingSlides() const { return isShowing; }

  std::vector<VSmartPtr<Slide>> slides;

protected:
  void enterLocalState(int n) override;

private:
  void onFrame();
  static bool pressValue();

  int currentSlide = 0;
  bool isShowing = false;
  bool inputWasDown = false;
};
