#pragma once
#include "engine/core/VSmartPtr.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelMenuEntryBase.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTextProviders.h"
#include "screens/WorldMapRules.h"

class TorvalenWorldMapScreen;

// One level on the world map: its icon at the level's spot, a lock or a
// trophy over it, a pulsing copy while highlighted, and its title,
// description and saved results in the map's info area. Selecting it starts
// the level (story) or opens the shop for it (free play).
class TorvalenWorldMapLevel : public VantelMenuEntryBase {
public:
  using Text = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>;

  // The info window's result rows (pixels from the left edge): the labels
  // start at ResultLabelX, the values end at ResultValueX. The window is
  // 530 pixels wide and its texts keep their size at every resolution, so
  // the longest label ("Gesammelte Münzen") and a six-digit value fit side
  // by side.
  static constexpr float ResultLabelX = 40.0f;
  static constexpr float ResultValueX = 500.0f;
  // The level's name, centred on the window, is drawn smaller where it
  // would be wider than this: the room inside the window's border (7
  // pixels wide) less 12 pixels at each side.
  static constexpr float DescriptionRoom = 492.0f;

  TorvalenWorldMapLevel(TorvalenWorldMapScreen* screen, const VantelLevelDescription& level,
                        const WorldMapScore& score, const WorldMapEntryRule& rule);
  ~TorvalenWorldMapLevel() override;

  Text title{100}, description{100}, enemiesDefeated{100}, score{100}, coinsCollected{100}, bestTime{100};
  int mapX = 0, mapY = 0;
  int act = 1;
  int levelId = 0;
  bool startable = false;
  bool cutsceneFirst = false;
  bool bossLevel = false;
  bool shown = false;
  bool highlighted = false;
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> selectionImage{20};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> overlayImage{30};
  VSmartPtr<VantelGUIOffsetAnimationTimeline> pulse;
  VantelImage<VantelGUIObjectOffsetPolicy> pulseIcons[2] = {VantelImage<VantelGUIObjectOffsetPolicy>(19),
                                                            VantelImage<VantelGUIObjectOffsetPolicy>(19)};
  TorvalenWorldMapScreen* screen;

  void highlight() override;
  void unHighlight() override;
  void select() override;
  void hide() override;
  void startLevel(TorvalenWorldMapScreen* owner);
  void applyScroll(int s);
  void relayoutTexts();

private:
  Text* texts[6] = {&title, &description, &enemiesDefeated, &score, &coinsCollected, &bestTime};
};
