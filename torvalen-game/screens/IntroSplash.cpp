/*
 * Shows the title logo and a pulsing prompt plate while the global Intro state is set. Entering
 * Shown fades the logo in, restarts the glow blender from zero and registers for VantelCallback2.
 * Each frame callback then advances the glow by the menu time step and dims the prompt's alpha
 * from it. Entering any other state fades the logo out, clears the prompt's alpha offset and
 * deregisters the callback.
 */
#include "screens/IntroSplash.h"

#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "presentation/gui/GUITime.h"
#include "vehicles/InputActions.h"

using S = VantelStates;

IntroSplash::IntroSplash() : FrontEndScreen(Hidden) {
  logo.scaleToScreen = true;
  logo.loadTexture("textures/gui/title_logo.dds");
  logo.scaleWithResolution = true;
  useMenuFadeTime(logo);
  logo.setRelativeXPos(ScreenEdge::Center, -logo.referenceWidth * 0.5f);
  logo.setRelativeYPos(ScreenEdge::Top, 150.0f);

  prompt.scaled = true;
  prompt.selectSound = false;
  prompt.init(ButtonPlateType::Medium, InputActions::AcceptPressed,
              VantelLocalizedStrings::Enum(kPromptLabel), ScreenEdge::Center, ScreenEdge::Bottom);
  const float x = -prompt.plate.referenceWidth * 0.5f;
  // The hidden state has no global states and alpha 0; the shown state belongs to Intro, at alpha
  // 1, blending over 0.5.
  promptHidden = prompt.addState({}, x, 220.0f, 0.0f, Vantel::MenuBlendTime, false);
  // Active: it stays on the frame callback and follows its glow.
  promptShown = prompt.addState({S::Intro}, x, 220.0f, 1.0f, 0.5f, true);

  glow.setMode(VantelBlenderMode::PingPong);
  glow.setTime(1.0f);

  setDefaultLocalState(Hidden);
  addStateSlot({S::Intro}, Shown, Hidden);
}

IntroSplash::~IntroSplash() {
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void IntroSplash::enterLocalState(int n) {
  if (n == Shown) {
    logo.fadeIn();
    glow.setToZero();
    glow.blendToOne();
    prompt.baseOffsetAlpha = 0.0f;
    Vantel::VantelCallback2.RegisterCallback(this);
  } else {
    logo.fadeOut();
    prompt.baseOffsetAlpha = 0.0f;
    Vantel::VantelCallback2.DeregisterCallback(this);
  }
}

void IntroSplash::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data || data->m_pSender != &Vantel::VantelCallback2)
    return;
  glow.update(menuTimeDifference());
  // Between full and 60 % opacity.
  prompt.baseOffsetAlpha = -0.4f * glow.getFactorCubic(1.0f, 0.0f);
}
