/*
 * Shows a dimmed box with a centred message over the game for network feedback: connecting,
 * connection lost, wrong password and waiting for the other player. Global states select the local
 * state through the state slots, and enterLocalState sets the text, countdown, pause and mouse
 * block. VantelCallback3 drives runCountdown; when a countdown ends, global states change, which
 * selects the next local state. pausedGame records whether this screen paused the game, so only
 * its own pause is lifted.
 */
#include "screens/NetworkFeedbackScreen.h"

#include <algorithm>

#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "multiplayer/VantelNetworkManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/FrontEndNetwork.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
VantelStateMachine* machine() {
  return VantelStateMachine::sGlobalManager;
}

void setMouseClickBlock(bool on) {
  if (VantelInputManager::sGlobalManager)
    VantelInputManager::GlobalManager().mouseClickBlocked = on;
}
} // namespace

NetworkFeedbackScreen::NetworkFeedbackScreen() : FrontEndScreen(Hidden) {
  placeDimmingPlane(dimmingPlane);
  // This overlay keeps the policy's own fade time.
  dimmingPlane.fadeTime = 0.5f;
  message.scaleWithResolution = true;
  message.setFont(VantelFont::Medium);
  message.setAlignment(TextAlignment::Center);
  message.setStringID(VantelLocalizedStrings::Multiplayer_Connecting);
  message.setRelativeXPos(ScreenEdge::Absolute, 960.0f);
  message.setRelativeYPos(ScreenEdge::Top, kMessageY);
  // The box keeps the overlay's fade time too.
  box.fadeTime = 0.5f;
  box.scaleToScreen = true;
  box.scaleWithResolution = true;
  box.loadTexture("textures/gui/elements/box_flat.dds");
  box.setRelativeYPos(ScreenEdge::Top, kBoxY);
  // Sized once here, for the initial connecting text.
  fitBox();

  setDefaultLocalState(Hidden);
  addStateSlot({S::Connecting}, Connecting, Hidden);
  addStateSlot({S::ConnectionLost}, ConnectionLost, Hidden);
  addStateSlot({S::IncorrectPassword}, IncorrectPassword, Hidden);
  addStateSlot({S::WaitingForPlayer}, Waiting, Hidden);
  // A second slot also selects Waiting for the Multiplayer, Map and Freeplay states.
  addStateSlot({S::Multiplayer, S::Map, S::Freeplay}, Waiting, Hidden);
  Vantel::VantelCallback3.RegisterCallback(this);
}

NetworkFeedbackScreen::~NetworkFeedbackScreen() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void NetworkFeedbackScreen::show(VantelLocalizedStrings::Enum text) {
  // The text is set before fitBox, so the box is sized for the new text.
  message.setStringID(text);
  fitBox();
  dimmingPlane.fadeTo(0.4f);
  box.fadeIn();
  message.fadeIn();
}

void NetworkFeedbackScreen::fitBox() {
  message.updateLayout();
  const float factor =
      VantelScreenManager::sXResolutionFactor > 0.0f ? VantelScreenManager::sXResolutionFactor : 1.0f;
  // The line width is turned back into reference pixels: 800 screen pixels at factor 0.5 is 1600,
  // plus a margin on each side, and never less than kBoxWidth.
  box.referenceWidth = std::max(kBoxWidth, message.getLineWidth(0) / factor + 2.0f * kBoxMargin);
  box.scaleToResolution();
  // Centred on x 960: a box 1000 wide starts at 460.
  box.setRelativeXPos(ScreenEdge::Absolute, 960.0f - box.referenceWidth * 0.5f);
}

void NetworkFeedbackScreen::pause() {
  // Re-entering a pausing state does not pause twice.
  if (!pausedGame) {
    Vantel::pauseGame();
    pausedGame = true;
  }
}

void NetworkFeedbackScreen::enterLocalState(int n) {
  switch (n) {
  case Hidden:
    // Only a pause of its own is lifted: a pause menu or a paused
    // exchange below the overlay stays paused.
    if (pausedGame) {
      Vantel::unpauseGame();
      pausedGame = false;
    }
    dimmingPlane.fadeOut();
    box.fadeOut();
    message.fadeOut();
    // A zero countdown makes runCountdown do nothing.
    countdown = 0.0f;
    setMouseClickBlock(false);
    break;
  case Connecting:
    show(VantelLocalizedStrings::Multiplayer_Connecting);
    countdown = ConnectingSeconds;
    break;
  case ConnectionLost:
    countdown = ConnectionLostSeconds;
    pause();
    setMouseClickBlock(true);
    show(VantelLocalizedStrings::Multiplayer_ConnectionLost);
    break;
  case IncorrectPassword:
    // Passwords are reset so that the next attempt starts empty.
    if (VantelNetworkManager::sGlobalManager)
      VantelNetworkManager::sGlobalManager->resetPasswords();
    show(VantelLocalizedStrings::MultiplayerMenu_Lobby_WrongPassword);
    countdown = IncorrectPasswordSeconds;
    break;
  case Waiting:
    // The host of a free-play world map waits without the overlay.
    if (machine() && machine()->isStateSet(S::Map) && !FrontEndNetwork::isClient())
      break;
    pause();
    show(VantelLocalizedStrings::MultiplayerMenu_Lobby_Waiting);
    break;
  default:
    break;
  }
}

void NetworkFeedbackScreen::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    runCountdown(Vantel::MenuTimer ? Vantel::MenuTimer->GetTimeDifference() : 0.0f, waitStep.next());
}

void NetworkFeedbackScreen::runCountdown(float dt, float realDt) {
  if (countdown <= 0.0f)
    return;
  // Connecting counts down by realDt; the other states count down by the menu timer's dt.
  countdown -= currentLocalState == Connecting ? realDt : dt;
  if (countdown > 0.0f)
    return;
  countdown = 0.0f;
  switch (currentLocalState) {
  case Connecting:
    // Connecting gives way, or its slot would keep the overlay on the
    // connecting text for good.
    if (machine()) {
      machine()->unSetState(S::Connecting);
      machine()->setState(S::ConnectionLost);
    }
    break;
  case IncorrectPassword:
    if (machine())
      machine()->unSetState(S::IncorrectPassword);
    break;
  default:
    // Any other state whose countdown ends, such as ConnectionLost, shuts the network down and
    // returns to the main menu alone.
    if (VantelNetworkManager::sGlobalManager)
      VantelNetworkManager::sGlobalManager->deInit(true, true);
    if (machine())
      machine()->resetStates({S::Mainmenu});
    break;
  }
}
