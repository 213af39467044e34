#pragma once
#include <vector>

#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

// One page of the help screen: a full-screen picture with word-wrapped
// texts placed on it. Pages switch at once (no fade).
class HelpPage {
public:
  using Text =
      VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap>;

  explicit HelpPage(const char* backgroundFile);
  // A text at (x, y) of the 1920 x 1080 layout (from the left edge and
  // below the top bar), wrapped to `wrapWidth` layout pixels.
  void addText(VantelLocalizedStrings::Enum id, float x, float y, TextAlignment::Enum alignment,
               VantelFont::Enum font, bool titleColour, float wrapWidth);
  // Shows the page (its texts read their strings again) or hides it.
  void show(bool show);
  void recentre();

  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> background{50};
  std::vector<VSmartPtr<Text>> texts;
};

// Four help pages shown one after the other: the pad controls, the keyboard
// controls, how to play and the torvalen resource. Accept or a click turns
// the page, back leaves; after the last page the screen leaves too, back to
// the pause menu in a running game, else to the main menu. In a game the
// game stays paused while the screen shows.
class HelpScreen : public FrontEndScreen {
public:
  enum LocalState { Hidden = 0, Shown = 1 };
  static constexpr int PageCount = 4;

  HelpScreen();
  ~HelpScreen() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  int getCurrentPage() const { return currentPage; }

  std::vector<std::unique_ptr<HelpPage>> pages;
  TorvalenGUIButton continueButton{100};
  int buttonShown = 0, buttonHidden = 0;

protected:
  void enterLocalState(int n) override;

private:
  void onFrame();
  void leave();
  void showPage(int page);

  int currentPage = 0;
};
