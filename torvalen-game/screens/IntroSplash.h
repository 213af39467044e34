#pragma once
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

// What the splash scene shows over its hills while the game starts: the
// game's title, and a plate that tells the player which key leads on to
// the main menu (the game manager reacts to the key itself). The plate's
// glyph follows the device used last; it glows slowly, once a second.
class IntroSplash : public FrontEndScreen {
public:
  enum LocalState { Hidden = 0, Shown = 1 };
  static constexpr int kPromptLabel = 523;

  IntroSplash();
  ~IntroSplash() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VantelImage<VantelGUIObjectAlphaBlenderPolicy> logo{100};
  TorvalenGUIButton prompt{100};
  int promptHidden = 0, promptShown = 0;
  VantelFactorBlenderOverTime glow;

protected:
  void enterLocalState(int n) override;
};
