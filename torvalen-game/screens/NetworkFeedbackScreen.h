#pragma once
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelText.h"
#include "multiplayer/NetworkWaitStep.h"
#include "screens/FrontEndScreen.h"

// The overlay that tells the player about the network session: connecting,
// connection lost, wrong password and waiting for the other player. It dims
// everything below one line of text and, for the first three, moves the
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

  VantelImage<VantelGUIObjectAlphaBlenderPolicy> dimmingPlane{9998};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> message{9999};

protected:
  void enterLocalState(int n) override;

private:
  void show(VantelLocalizedStrings::Enum text);
  void pause();

  NetworkWaitStep waitStep;
};
