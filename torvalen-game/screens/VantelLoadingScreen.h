#pragma once
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

// Covers the screen while a scene loads: a plain picture for the menus and
// the shop hub; for a level one of its loading screens (a picture with tips)
// and, once the level has loaded, a continue prompt the player answers
// before the game runs (network games go on at once). The game is paused
// while it shows.
class VantelLoadingScreen : public FrontEndScreen {
public:
  enum LocalState { MenuLoading = 0, LevelLoading = 1, WaitingForContinue = 2, Running = 3, Initial = 4 };
  static constexpr const char* PlainPicture = "textures/gui/loadingscreen/loadingscreen_wax.dds";
  static constexpr float TipWrapWidth = 930.0f;

  using Tip = VantelText<VantelGUIObjectOffsetPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap>;

  VantelLoadingScreen();
  ~VantelLoadingScreen() override;

  void setLocalState(int n) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void showLoadingScreen();
  void onLoadingFinished();
  bool isLoaded() const { return loaded; }
  int getTipCount() const { return int(tips.objects.size()); }
  Tip* getTip(int i) const { return static_cast<Tip*>(tips.objects[std::size_t(i)]); }
  // The loading screen of the game database shown last; -1 for none.
  int getShownDescription() const { return shownDescription; }

  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> background{99500};
  VantelGUIOffsetBlender tips;
  VantelFactorBlenderOverTime continuePulse;
  TorvalenGUIButton loadingLabel{99600};
  TorvalenGUIButton continueButton{99600};

protected:
  void enterLocalState(int) override {}

private:
  void setPicture(const char* texture);
  void centreBackground();
  void showLabel();

  int labelHidden = 0, labelShown = 0, continueHidden = 0, continueShown = 0;
  bool loaded = false;
  int shownDescription = -1;
};
