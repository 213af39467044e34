#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "framework/VantelStateHolder.h"
#include "presentation/gui/VantelActionBase.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelInputImage.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTextProviders.h"
#include "screens/SmoothFollowValue.h"
#include "screens/TorvalenGUIButton.h"
#include "screens/TorvalenWorldMapLevel.h"

// Back from the map to the hub (withdrawing a network ready announcement).
class WorldmapBackAction : public VantelActionBase {
public:
  void executeAction() override;
};

class TorvalenWorldMapScreen;
// The play button: accept on the highlighted level.
class WorldmapStartAction : public VantelActionBase {
public:
  explicit WorldmapStartAction(TorvalenWorldMapScreen* s) : screen(s) {}
  void executeAction() override;
  TorvalenWorldMapScreen* screen;
};

// The level chooser of the shop hub: a wide painted map of six panels that
// scrolls to the highlighted level, one entry per level of the chain, the
// act title and the highlighted level's results.
class TorvalenWorldMapScreen : public IVisCallbackHandler_cl, public VantelStateHolder {
public:
  using Image = VantelImage<VantelGUIObjectAlphaBlenderPolicy>;
  using LocalizedText = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  static constexpr int kPanels = 6;
  static constexpr int kPanelWidth = 1024;
  static constexpr int kBackInput = 13;

  TorvalenWorldMapScreen();
  ~TorvalenWorldMapScreen() override;

  VSmartPtr<Image> panels[kPanels];
  VSmartPtr<Image> window, vignette, backdrop;
  VantelMenu menu;
  std::vector<VSmartPtr<TorvalenWorldMapLevel>> entries;
  VSmartPtr<LocalizedText> actTitles[3];
  VSmartPtr<LocalizedText> statLabels[4];
  VSmartPtr<VantelGUIOffsetAnimationTimeline> arrowTimeline;
  VantelImage<VantelGUIObjectOffsetPolicy> arrow{49};
  VantelInputImage<VantelGUIObjectAlphaBlenderPolicy> previousIcon{100}, nextIcon{100};
  SmoothFollowValue scroll{0, 0, 0, 2500, 14000, 80, 100};
  int selectedIndex = -1;
  bool built = false;
  int localState = 2;
  bool clientWaiting = false;
  TorvalenWorldMapLevel* highlightedEntry = nullptr;
  // Back to the hub (story mode) and play the highlighted level; the play
  // button is moved by the screen alone.
  TorvalenGUIButton backButton{100};
  TorvalenGUIButton startButton{50};
  int startShownState = 0, startHiddenState = 0;

  void setLocalState(int state) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void buildMap();
  void showMap();
  void clearMap();
  void onLevelHighlighted(TorvalenWorldMapLevel* entry);
  void forceStart(bool shown) { startButton.forceState(shown ? startShownState : startHiddenState); }
  bool isStartShown() const { return startButton.getCurrentState() == startShownState; }

private:
  void onFrame();
  void onResolutionChanged();
  void fadeInfo(bool in);
};
