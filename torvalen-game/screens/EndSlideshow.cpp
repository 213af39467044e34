#include "screens/EndSlideshow.h"

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/input/VMousePC.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
// Slides lie above every other screen.
constexpr int kSlideLayer = 9999;
constexpr float kSlideFadeTime = 0.5f;
} // namespace

EndSlideshow::EndSlideshow() : FrontEndScreen(Hidden) {
  currentSlide = 0;
  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

EndSlideshow::~EndSlideshow() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  slides.clear();
}

void EndSlideshow::loadSlides() {
  for (int i = 0;; ++i) {
    VString path;
    path.Format("textures/slides/slide%02i.dds", i);
    if (!Vision::File.Exists(path.AsChar()))
      break;
    VSmartPtr<Slide> slide = new Slide(kSlideLayer);
    // A slide covers the screen whatever its pixel size, centred like every
    // full-screen picture of the front end.
    slide->stretch = true;
    slide->loadTexture(path.AsChar());
    slide->stretchToFillScreen();
    recentreFullScreen(*slide);
    slide->fadeTime = kSlideFadeTime;
    slides.push_back(slide);
  }
  currentSlide = getSlideCount();
  setDefaultLocalState(Hidden);
  addStateSlot({S::EndSlideshow}, Running, Hidden);
}

void EndSlideshow::enterLocalState(int n) {
  if (n == Running) {
    currentSlide = 0;
    if (slides.empty()) {
      // Nothing to show: the main menu comes back at once instead of an
      // empty screen that no key leaves.
      Vision::Error.SystemMessage("EndSlideshow: no slides, back to the main menu");
      VantelStateMachine::GlobalManager().resetStates({S::Mainmenu});
      return;
    }
    Vision::Error.SystemMessage("EndSlideshow: the story is over, %i slides", getSlideCount());
    slides[0]->fadeIn();
    isShowing = true;
    // A button still held when the show starts (the press that left the
    // outro's credits) is not a press for the first slide: it must be let go
    // first.
    inputWasDown = pressValue();
  } else if (n == Hidden) {
    isShowing = false;
    for (auto& slide : slides)
      slide->fadeOut();
  }
}

bool EndSlideshow::pressValue() {
  if (Vision::Mouse.IsLeftButtonPressed() || Vision::Mouse.IsRightButtonPressed() ||
      Vision::Mouse.IsMiddleButtonPressed())
    return true;
  if (!VantelInputManager::sGlobalManager)
    return false;
  const PlayerInputState& any = VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both);
  return any.acceptPressed != 0.0f || any.backPressed != 0.0f;
}

void EndSlideshow::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelCallback2) {
    if (isShowing)
      onFrame();
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    for (auto& slide : slides)
      recentreFullScreen(*slide);
  }
}

void EndSlideshow::onFrame() {
  const bool down = pressValue();
  const bool step = down && !inputWasDown;
  inputWasDown = down;
  if (!step)
    return;
  ++currentSlide;
  if (currentSlide >= getSlideCount()) {
    currentSlide = getSlideCount();
    isShowing = false;
    if (currentLocalState == Running) {
      Vision::Error.SystemMessage("EndSlideshow: back to the main menu");
      VantelStateMachine::GlobalManager().resetStates({S::Mainmenu});
    }
    return;
  }
  // The earlier slides stay below the new one until the show ends.
  slides[std::size_t(currentSlide)]->fadeIn();
}
