#pragma once
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelText.h"
#include "multiplayer/NetworkWaitStep.h"
#include "screens/FrontEndScreen.h"

// The overlay that tells the player about the network session: connecting,
// connection lost, wrong password and waiting for the other player. It dims
// everything below one line of text in a box and, for the first three, moves the
// flow on by itself when its countdown runs out: connecting too long (in
// real time, since the other machine answers in real time) becomes a lost
// connection; a lost connection ends the session and returns to the main
// menu, a wrong password clears itself (both shown for a time of the menu
// clock).
class NetworkFeedbackScreen : public FrontEndScreen {
public:
  enum LocalState { Hidden = 0, Connecting = 1, ConnectionLost = 2, IncorrectPassword = 3, Waiting = 4 };
  static constexpr float ConnectingSeconds = 45.0f;
  static constexpr float ConnectionLostSeconds = 4.0f;
  static constexpr float IncorrectPasswordSeconds = 2.0f;

  NetworkFeedbackScreen();
  ~NetworkFeedbackScreen() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // The countdown step: `dt` seconds of the menu clock, `realDt` of real
  // time (what the wait for the other machine counts).
  void runCountdown(float dt, float realDt);

  float countdown = 0.0f;
  // Whether this overlay paused the game (and so unpauses it when it hides).
  bool pausedGame = false;

  // The message's line (layout pixels from the top) and the box behind it,
  // which the line's capitals stand in the middle of, at least kBoxWidth
  // wide and kBoxMargin wider than the line on each side.
  static constexpr float kMessageY = 490.0f;
  static constexpr float kBoxY = kMessageY - 30.0f;
  static constexpr float kBoxWidth = 640.0f, kBoxMargin = 60.0f;

  VantelImage<VantelGUIObjectAlphaBlenderPolicy> dimmingPlane{9998};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> box{9998};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> message{9999};

protected:
  void enterLocalState(int n) override;

private:
  void show(VantelLocalizedStrings::Enum text);
  // The box as wide as the message needs, centred.
  void fitBox();
  void pause();

  NetworkWaitStep waitStep;
};
