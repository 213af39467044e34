#pragma once
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

// The front end's one quit question, shown while the global state
// QuitMessage is set. No clears QuitMessage; what yes does is given by the
// screen that asks (it replaces the yes actions when it enters its quit
// state). When the box hides, the yes actions are dropped, so an answer can
// never run the actions of an earlier question.
class TorvalenQuitConfirmationMessage : public FrontEndScreen {
public:
  enum LocalState { Shown = 0, Hidden = 1 };

  TorvalenQuitConfirmationMessage();
  ~TorvalenQuitConfirmationMessage() override;

  // The answers of the screen asking now.
  void setYesActions(std::initializer_list<VantelActionBase*> actions);
  TorvalenGUIButton& getYesButton() { return yesButton; }
  TorvalenGUIButton& getNoButton() { return noButton; }

  VantelImage<VantelGUIObjectAlphaBlenderPolicy> textBox{50};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap> question{
      100};
  TorvalenGUIButton yesButton{100};
  TorvalenGUIButton noButton{100};

protected:
  void enterLocalState(int n) override;
};
