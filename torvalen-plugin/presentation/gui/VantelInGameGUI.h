#pragma once
#include <list>
#include <memory>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "framework/VantelLocalizedStrings.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelText.h"

class VantelDamageInfoProperty;
using VantelHUDImage = VantelImage<VantelGUIObjectOffsetPolicy>;
using VantelHUDNumber = VantelText<VantelGUIObjectOffsetPolicy, VantelDynamicTextProviderPolicy>;

// One player's panel: health and torvalen bars with glows and warnings, the
// combi meter with its needle, score and gold, and the secondary weapon. The
// panel is the group (a VantelGUIOffsetWithStates) that slides all of its
// elements in and out with the global states.
class VantelHUDPlayerPanel : public VantelGUIOffsetWithStates {
public:
  VantelHUDImage combiMeter{49}, healthGlow{51}, healthBar{50}, torvalenBar{50}, torvalenGlow{51}, needle{50},
      torvalenWarning{48}, healthWarning{48}, secondaryIcon{50}, blastwave{54}, secondaryBar{51},
      secondaryGlow{53}, secondaryReady{52};
  VantelHUDNumber scoreText{100}, goldText{100};

  float healthShown = 1.0f, healthActual = 1.0f;
  float combiShown = 1.0f, combiMeterValue = 1.0f;
  float torvalenShown = 1.0f, torvalenActual = 1.0f;
  VantelFactorBlenderOverTime healthBlinker, torvalenBlinker, torvalenSwing, healthSwing, readyFlash;
  float secondaryWeaponValue = 0.0f;
  int readyFlashes = 2;
  float needleBase = -50.0f, needleSpan = 190.0f, warningSwing = 90.0f;
  int cachedScore = -1, cachedGold = -1;
  bool healthLow = false, torvalenLow = false;
  int player = 0;

  // Loads and places the elements for player 0 or 1 and adds the slots.
  void setup(int playerIndex);
  void update(float dt);

private:
  void place(VantelHUDImage& image, const char* texture, float x1, float x2plus, ScreenEdge::Enum yEdge,
             float y);
  // The rotation centres of the needle and the warning signs, in their
  // textures' pixels, for the size they are drawn at.
  void placePivots();
};

// A short localised message that pops in, stacks and slides away.
struct VantelHUDPlayerMessage {
  VantelGUIOffsetAnimationTimeline popIn;
  VantelGUIOffsetAnimationTimeline leave;
  VantelText<VantelGUIObjectOffsetPolicy, VantelLocalizedTextProviderPolicy> text{49};
  float remaining = 5.0f;
  VantelFactorBlenderOverTime move;
  float startY = 0.0f, targetY = 0.0f;
  bool leaving = false;
};

// A full-screen picture shown for a time.
struct VantelHUDSlide {
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> image{50};
  float remaining = 0.0f;
  bool fadeIn = true, fadeOut = true;
  bool fading = false;
};

// The three-stage boss health bar fed by the damage records of the boss's
// parts.
struct VantelHUDBossBar {
  std::list<VantelDamageInfoProperty*> stages[3];
  float totalMaxDamage[3] = {0, 0, 0};
  float removedMaxDamage[3] = {0, 0, 0};
  int stage = -1;
  VantelImage<VantelGUIObjectStateAnimationPolicy> fill{100};
  VantelImage<VantelGUIObjectStateAnimationPolicy> frame{50};
  // Fraction of the bar shown (cap excluded) for the current stage.
  float getFillFraction() const;
};

// The in-game HUD: both player panels, messages, the boss bar, the level
// progress bar with checkpoint markers, one subtitle line and slides.
class VantelInGameGUI : public IVisCallbackHandler_cl {
public:
  VantelInGameGUI();
  ~VantelInGameGUI() override;
  VantelInGameGUI(const VantelInGameGUI&) = delete;
  VantelInGameGUI& operator=(const VantelInGameGUI&) = delete;

  static VantelInGameGUI& GlobalManager() { return *sGlobalManager; }
  static VantelInGameGUI* sGlobalManager;

  std::list<std::unique_ptr<VantelHUDPlayerMessage>> messages[2];
  std::list<std::unique_ptr<VantelHUDSlide>> slides;
  VSmartPtr<VantelHUDPlayerPanel> panels[2];
  VantelHUDBossBar bossBar;
  VSmartPtr<VantelGUIOffsetWithStates> progressGroup;
  VantelHUDImage progressBackground{50};
  VantelHUDImage progressMarker{52};
  std::vector<VSmartPtr<VantelHUDImage>> checkpointMarkers;
  // The track progress of each checkpoint marker.
  std::vector<float> checkpointProgress;
  // The track progress of the level's finish, where the progress bar ends
  // (1 on a level without one).
  float finishProgress = 1.0f;
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> subtitle{100};
  float subtitleRemaining = 0.0f;
  bool initialized = false;

  // Sets up the panels, the boss bar, the progress bar and the subtitle
  // (called once the engine runs).
  void init();
  void addBossHealthBarEntry(int stage, VantelDamageInfoProperty* record);
  void removeBossHealthBarEntry(int stage, VantelDamageInfoProperty* record);
  void clearBossHealthBar();
  // The boss stage as scripts set it: argument - 1; 4 also clears the bars.
  void setBossHUDStage(int scriptStage);
  void addCheckpointMarker(float progress);
  // The share of the progress bar filled at a track progress: the bar runs
  // from the track's start to the level's finish (a level's road runs on
  // past its finish), held at its end beyond.
  float progressBarShare(float progress) const;
  // A scene has loaded: its finish, the progress trigger keyed "level_end",
  // gives the end of the progress bar.
  void onSceneLoaded();
  void addPlayerMessage(VantelLocalizedStrings::Enum id, int player, float duration);
  void setSubtitle(VantelLocalizedStrings::Enum id, float duration);
  void addSlide(const char* texture, float duration, bool fadeIn = true, bool fadeOut = true);
  // One HUD frame (Vantel::VantelCallback1).
  void update(float dt);
  void onBeforeLevelUnload();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // The frame update adds to the elements' offsets, so it runs after the
  // offset policies have cleared them.
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

private:
  void updateMessages(int list, float dt);
  void restack(int list);
  void updateBossBar();
  void updateSlides(float dt);
  // Draws the subtitle smaller where a line in the screen's font would run
  // into the secondary weapon icons.
  void fitSubtitle();
};
