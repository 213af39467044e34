#pragma once
#include <memory>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "presentation/gui/VantelActionTimeline.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelText.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

class VantelFMODEventInstance;

// The results of a finished level for one or two players: the level time,
// enemies defeated, coins collected and score count up, each category gets
// zero to four stars, an overall rating follows, and continuing fires
// Vantel::VantelLevelCompleteCallback with the results. Pressing continue
// while the tally runs makes it run three times faster. In a network game
// the server's continue moves the client on.
class VantelLevelCompleteScreen : public FrontEndScreen {
public:
  enum LocalState { Idle = 0, OnePlayer = 1, TwoPlayers = 2, ClientContinue = 3, Boss = 4, ClientStart = 5 };
  enum Row { TimeRow = 0, EnemiesRow, CoinsRow, ScoreRow, RowCount };
  static constexpr int MaxStars = 4;

  VantelLevelCompleteScreen();
  ~VantelLevelCompleteScreen() override;

  void setLocalState(int n) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // What continuing reports.
  const VantelLevelCompleteCallbackDataObject& getResults() const { return results; }
  int getStars(int player, Row row) const { return rows[row].stars[player]; }
  int getRating(int player) const { return ratings[player]; }
  bool isRunning() const { return running; }
  // The shown value of a row for a player.
  const char* getShownValue(int player, Row row);
  float getRemaining() const { return remaining; }
  float getSpeed() const { return speed; }

  struct RowWidgets {
    std::unique_ptr<VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>> label;
    std::unique_ptr<VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>> value[2];
    std::unique_ptr<VantelImage<VantelGUIObjectAlphaBlenderPolicy>> starImages[2][MaxStars];
    float labelAt = 0.0f;
    float countStart = 0.0f;
    float starAt[2][MaxStars] = {};
    VantelFactorBlenderOverTime count[2];
    float result[2] = {};
    int total = 0;
    int stars[2] = {};
  };

  VantelImage<VantelGUIObjectAlphaBlenderPolicy> background{0};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> plate{20};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> title{100};
  RowWidgets rows[RowCount];
  using RatingText = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  std::unique_ptr<RatingText> ratingCaption[2];
  std::unique_ptr<RatingText> ratingText[2];
  std::unique_ptr<VantelImage<VantelGUIObjectAlphaBlenderPolicy>> ratingStars[2][MaxStars];
  TorvalenGUIButton continueButton{100};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> waiting{100};

  // Set by the continue button.
  bool continuePressed = false;

protected:
  void enterLocalState(int n) override;

private:
  void startResults(bool twoPlayers);
  void buildResults(bool twoPlayers);
  void layoutRow(Row row, bool twoPlayers, float& d);
  float addStars(VantelImage<VantelGUIObjectAlphaBlenderPolicy>* const* images, int n, float x0, float y,
                 float dx, bool sound, float d, float* times);
  void update(float dt);
  void hideAll();
  void fireLevelComplete();

  VantelLevelCompleteCallbackDataObject results{nullptr};
  int ratings[2] = {};
  float ratingCaptionAt[2] = {};
  float ratingTextAt[2] = {};
  float ratingStarAt[2][MaxStars] = {};
  int ratingStarCount[2] = {};
  bool twoPlayers = false;
  bool running = false;
  // The level-complete event of this tally has fired.
  bool completed = false;
  bool boss = false;
  float elapsed = 0.0f;
  float remaining = 0.0f;
  float speed = 1.0f;
  int continueShownState = 0;
  int continueInactiveState = 0;
  VantelActionTimeline soundTimeline;
  VSmartPtr<VantelFMODEventInstance> counterSound;
};

// The continue button's action.
class VantelLevelCompleteContinueButtonPressedAction : public VantelActionBase {
public:
  explicit VantelLevelCompleteContinueButtonPressedAction(VantelLevelCompleteScreen* screen)
      : screen(screen) {}
  void executeAction() override { screen->continuePressed = true; }
  VantelLevelCompleteScreen* screen;
};
