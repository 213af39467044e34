#pragma once
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "presentation/gui/VantelActionTimeline.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelGUIObjectStateAnimationPolicy.h"
#include "presentation/gui/VantelGUIOffsetAnimators.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTextProviders.h"
#include "screens/FrontEndScreen.h"
#include "screens/TorvalenGUIButton.h"

class VantelFMODEventInstance;

// The results of a finished level for one or two players: the level time,
// enemies defeated, coins collected and score count up, each category gets
// zero to four stars, an overall rating follows, and continuing fires
// Vantel::VantelLevelCompleteCallback with the results. Pressing continue
// while the tally runs makes it run three times faster. In a network game
// the server's continue moves the client on.
//
// The presentation runs on offset timelines: the plate rises from below, the
// title pops up in the middle and moves into its box at the top, the
// players' portraits slide in from the sides, each row fades in and counts,
// its stars pop one after the other with a sound, and the rating follows.
// Labels, stars and rating texts are made anew for every tally.
class VantelLevelCompleteScreen : public FrontEndScreen {
public:
  enum LocalState { Idle = 0, OnePlayer = 1, TwoPlayers = 2, ClientContinue = 3, Boss = 4, ClientStart = 5 };
  enum Row { TimeRow = 0, EnemiesRow, CoinsRow, ScoreRow, RowCount };
  static constexpr int MaxStars = 4;
  // The title, its box and the portraits need a screen wider than this.
  static constexpr int kNarrowScreenWidth = 1024;

  using OffsetImage = VantelImage<VantelGUIObjectOffsetPolicy>;
  using OffsetLabel = VantelText<VantelGUIObjectOffsetPolicy, VantelLocalizedTextProviderPolicy>;
  using OffsetValue = VantelText<VantelGUIObjectOffsetPolicy, VantelDynamicTextProviderPolicy>;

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
  // The objects made for this tally (labels, stars, rating texts, and on a
  // wide screen the title, its box and the portraits).
  const std::vector<VSmartPtr<GUIBaseClass>>& getTallyObjects() const { return tallyObjects; }
  // The title of this tally; null on a narrow screen.
  OffsetLabel* getTitle() const { return title; }
  // Seconds into the tally (on the screen's clock).
  float getElapsed() const { return elapsed; }

  struct RowData {
    float countStart = 0.0f;
    VantelFactorBlenderOverTime count[2];
    float result[2] = {};
    int total = 0;
    int stars[2] = {};
  };

  // Offsets played on the tally's objects (x, y, scale, alpha; see the
  // constructor): stars and the rating pop, the title comes and moves up,
  // its box drops in, rows fade in, the portraits slide in.
  VSmartPtr<VantelGUIOffsetAnimationTimeline> popTimeline, titleTimeline, boxTimeline, fadeInTimeline,
      fromLeftTimeline, fromRightTimeline;
  // Hides every tally object outside the global state LevelComplete.
  VSmartPtr<VantelGUIOffsetWithStates> appear;
  VantelImage<VantelGUIObjectStateAnimationPolicy> plate{20};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> background{0};
  // The counted values: [row][player].
  VSmartPtr<OffsetValue> values[RowCount][2];
  RowData rows[RowCount];
  TorvalenGUIButton continueButton{100};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> waiting{100};

  // Set by the continue button.
  bool continuePressed = false;

protected:
  void enterLocalState(int n) override;

private:
  void startResults(bool twoPlayers);
  void buildResults(bool twoPlayers);
  void buildTimelines();
  void buildRow(Row row, bool twoPlayers, float& d);
  // The widest row label and the widest value the first `players` players'
  // counts end on, in the rows' font at scale 1 (layout pixels).
  void measureRows(int players, float& label, float& value) const;
  // Where one player's or two players' values and stars go, and the rows'
  // text scale that fits them on the plate.
  void layOutOnePlayerRows();
  void layOutTwoPlayerRows();
  // A label of the tally, fading in at `delay`.
  void addLabel(float delay, VantelLocalizedStrings::Enum id, float x, float y,
                TextAlignment::Enum alignment);
  // n stars from x0 in steps of dx, popping 0.2 s apart from d (advanced
  // past them).
  void addStars(float& d, int n, float x0, float y, float dx, bool sound, const char* texture);
  void addRating(float& d, int rating, float x);
  // An object of this tally: kept until the next one, shown only in
  // LevelComplete.
  void keep(GUIBaseClass* object, VantelGUIObjectOffsetPolicy* policy);
  void clearTimelines();
  void update(float dt);
  void fireLevelComplete();

  VantelLevelCompleteCallbackDataObject results{nullptr};
  std::vector<VSmartPtr<GUIBaseClass>> tallyObjects;
  OffsetLabel* title = nullptr;
  int ratings[2] = {};
  bool twoPlayers = false;
  // The rows' texts are drawn at this scale. One player's values and stars
  // start at these places; two players' values stand this far from the
  // middle and their stars start this far out.
  float rowTextScale = 1.0f;
  float valueX = 0.0f;
  float starsX = 0.0f;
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
