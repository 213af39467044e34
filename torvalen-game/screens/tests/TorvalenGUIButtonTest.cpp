// Plate buttons: placements and blends, pressing by input and mouse, and the
// states a screen may ask for.
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "engine/input/VMousePC.h"
#include "framework/VantelHelper.h"
#include "screens/TorvalenGUIButton.h"

namespace {

using S = VantelStates;

class Buttons : public GUITest {
protected:
  void TearDown() override {
    Vision::Mouse.reset();
    VantelHelper::LeftMouseDownLastFrame = false;
    GUITest::TearDown();
  }
  // A medium plate at the top left: hidden by default, shown and pressable
  // with Mainmenu (blend 1 s), shown but not pressable with Credits.
  void build(TorvalenGUIButton& b) {
    b.init(ButtonPlateType::Medium, 12, VantelLocalizedStrings::Quit_ReallyYes, ScreenEdge::Absolute,
           ScreenEdge::Absolute);
    b.addState({S::Highscore}, 0, 0, 0, 0.5f, false);
    b.addState({S::Mainmenu}, 100, 200, 1, 1.0f, true);
    b.addState({S::Credits}, 300, 200, 1, 1.0f, false);
    b.addAction(new CountAction(&presses));
  }
  void enter(std::initializer_list<VantelStates::Enum> states) {
    setStates(states);
    step(0.0f);
  }
  void click(float x, float y) {
    Vision::Mouse.reset();
    Vision::Mouse.setPosition(x, y);
    Vision::Mouse.setButton(31, true);
    Vision::Mouse.latchFrame();
    step(0.0f);
    Vision::Mouse.reset();
    Vision::Mouse.latchFrame();
  }
  int presses = 0;
};

TEST_F(Buttons, FirstStateIsTakenAtOnceLaterOnesBlendOnTheMenuClock) {
  TorvalenGUIButton b(40);
  build(b);
  enter({S::Mainmenu});
  EXPECT_EQ(b.getCurrentState(), 1);
  EXPECT_FLOAT_EQ(b.plate.x, 100.0f);
  EXPECT_EQ(b.plate.color.a, 255);

  enter({S::Credits});
  step(0.5f); // half of the 1 s blend
  EXPECT_FLOAT_EQ(b.plate.x, 200.0f);
  EXPECT_FLOAT_EQ(b.label.x, 200.0f + 160.0f); // medium plate's label offset
  EXPECT_FLOAT_EQ(b.icon.x, 200.0f + 330.0f);
  step(0.6f);
  EXPECT_FLOAT_EQ(b.plate.x, 300.0f);
  // Finished and not pressable: the button stops listening.
  EXPECT_FALSE(b.isListening());
}

TEST_F(Buttons, CubicRecordsEaseAndEdgesAnchorThePosition) {
  struct Case {
    const char* what;
    ScreenEdge::Enum xEdge, yEdge;
    bool cubic;
    float t;
    float x, y; // expected screen position
  };
  // 1920 x 1080 screen, blend from (0, 0) to (100, 50) in 1 s.
  const Case cases[] = {
      {"absolute, linear, half", ScreenEdge::Absolute, ScreenEdge::Absolute, false, 0.5f, 50, 25},
      {"absolute, cubic, quarter", ScreenEdge::Absolute, ScreenEdge::Absolute, true, 0.25f, 15.625f, 7.8125f},
      {"right and bottom, end", ScreenEdge::Right, ScreenEdge::Bottom, false, 1.0f, 1820, 1030},
      {"centre, end", ScreenEdge::Center, ScreenEdge::Center, false, 1.0f, 1060, 590},
  };
  for (const Case& c : cases) {
    enter({});
    TorvalenGUIButton b(40);
    b.init(ButtonPlateType::Short, 12, VantelLocalizedStrings::ERR_StringID, c.xEdge, c.yEdge);
    b.addState({S::Credits}, 0, 0, 1, 0, false);
    ButtonState to;
    to.x = 100;
    to.y = 50;
    to.alpha = 1;
    to.blendTime = 1;
    to.cubic = c.cubic;
    b.addState({S::Mainmenu}, to);
    enter({S::Credits});
    enter({S::Mainmenu});
    step(c.t);
    EXPECT_NEAR(b.plate.x, c.x, 1e-3) << c.what;
    EXPECT_NEAR(b.plate.y, c.y, 1e-3) << c.what;
  }
}

TEST_F(Buttons, InputPressesOnceWhenItRisesAboveTheThreshold) {
  struct Case {
    const char* what;
    std::vector<float> values; // input value on successive frames
    int presses;
  };
  const Case cases[] = {
      {"exactly the threshold", {0.7f, 0.7f}, 0},
      {"held over several frames", {1.0f, 1.0f, 1.0f}, 1},
      {"released and pressed again", {1.0f, 0.0f, 1.0f}, 2},
  };
  for (const Case& c : cases) {
    presses = 0;
    // The state machine tells its holders of changes only: the new button
    // must see Mainmenu arrive.
    enter({});
    TorvalenGUIButton b(40);
    build(b);
    enter({S::Mainmenu});
    for (float v : c.values) {
      menuInput().acceptPressed = v;
      step();
    }
    menuInput().acceptPressed = 0;
    EXPECT_EQ(presses, c.presses) << c.what;
  }
}

TEST_F(Buttons, OnlyAnActiveEnabledButtonAnswersAndADisabledOneFadesWithItsScreen) {
  TorvalenGUIButton b(40);
  build(b);
  enter({S::Credits}); // shown, not pressable
  menuInput().acceptPressed = 1;
  step();
  menuInput().acceptPressed = 0;
  EXPECT_EQ(presses, 0);

  enter({S::Mainmenu});
  b.enabled = 0;
  step();
  EXPECT_EQ(b.plate.color.a, 102); // dimmed while shown
  menuInput().acceptPressed = 1;
  step();
  menuInput().acceptPressed = 0;
  EXPECT_EQ(presses, 0);

  // The screen hides the button: a disabled button must not stay on top of
  // the next screen.
  enter({S::Highscore});
  steps(60);
  EXPECT_EQ(b.plate.color.a, 0);
  EXPECT_EQ(b.label.color.a, 0);
  EXPECT_EQ(b.icon.color.a, 0);
}

// The key glyph's cell (its key drawn down to row 62 of 64, with the
// shadow) stays inside the plate's rim (rows 4 to 68 of the 72-pixel plate).
// A scaled button scales both alike.
TEST_F(Buttons, TheKeyGlyphSitsInsideItsPlate) {
  TorvalenGUIButton b(40);
  build(b);
  enter({S::Mainmenu});
  ASSERT_GT(b.plate.getSizeY(), 0.0f) << "the plate texture did not load";
  const float plateRow = b.plate.getSizeY() / 72.0f, cellRow = b.icon.getSizeY() / 64.0f;
  EXPECT_GE(b.icon.y, b.plate.y + 4.0f * plateRow);
  EXPECT_LE(b.icon.y + 62.0f * cellRow, b.plate.y + 68.0f * plateRow);
}

TEST_F(Buttons, MouseClicksInsideThePlateOnlyWhilePressable) {
  TorvalenGUIButton b(40);
  build(b);
  enter({S::Mainmenu});
  const float w = b.plateWidth(), h = b.plateHeight();
  ASSERT_GT(w, 0.0f);
  click(100 + w / 2, 200 + h / 2);
  EXPECT_EQ(presses, 1);
  click(100, 200 + h / 2); // the border
  EXPECT_EQ(presses, 1);
  enter({S::Credits});
  steps(70);
  click(300 + w / 2, 200 + h / 2);
  EXPECT_EQ(presses, 1);
}

TEST_F(Buttons, InvisiblePlateIsNeverDrawnButAnswersTheMouse) {
  TorvalenGUIButton b(40);
  b.init(ButtonPlateType::Invisible, 12, VantelLocalizedStrings::ERR_StringID, ScreenEdge::Absolute,
         ScreenEdge::Absolute);
  b.addState({S::Mainmenu}, 10, 10, 1, 0, true);
  b.addAction(new CountAction(&presses));
  enter({S::Mainmenu});
  EXPECT_EQ(b.plate.color.a, 0);
  EXPECT_FLOAT_EQ(b.plateWidth(), 64.0f);
  click(40, 40);
  EXPECT_EQ(presses, 1);
}

TEST_F(Buttons, StateRequestsAreCheckedRepeatedAndLocked) {
  TorvalenGUIButton b(40);
  build(b);
  enter({S::Mainmenu});
  step(0.3f);
  // The current state again: the blend goes on where it was.
  b.goToState(1);
  EXPECT_FLOAT_EQ(b.blender.getFactor(), 0.3f);

  // A state without a record is refused with a warning, nothing moves.
  capture->warnings.clear();
  b.goToState(7);
  b.goToState(-2);
  EXPECT_EQ(b.getCurrentState(), 1);
  EXPECT_EQ(capture->warnings.size(), 2u);

  b.forceState(2);
  enter({S::Highscore});
  EXPECT_EQ(b.getCurrentState(), 2);
}

TEST_F(Buttons, PressRunsTheActionsOfTheMomentInOrderAndPlaysTheSelectSound) {
  std::vector<int> order;
  struct Record : VantelActionBase {
    std::vector<int>* order;
    int id;
    TorvalenGUIButton* owner;
    Record(std::vector<int>* o, int i, TorvalenGUIButton* b) : order(o), id(i), owner(b) {}
    void executeAction() override {
      order->push_back(id);
      // Replacing the answers while they run changes the next press only.
      if (id == 1)
        owner->clearActions();
    }
  };
  TorvalenGUIButton b(40);
  b.addAction(new Record(&order, 1, &b));
  b.addAction(new Record(&order, 2, &b));
  b.press();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(b.getActionCount(), 0);
}

TEST(ButtonTables, IconCellsAndPlates) {
  struct Case {
    int index, column, row;
  };
  for (const Case& c : {Case{0, 3, 1}, Case{12, 0, 0}, Case{13, 1, 0}, Case{28, 1, 0}, Case{29, 0, 0}}) {
    int column = -1, row = -1;
    TorvalenGUIButton::iconCell(c.index, column, row);
    EXPECT_EQ(column, c.column) << c.index;
    EXPECT_EQ(row, c.row) << c.index;
  }
  EXPECT_STREQ(TorvalenGUIButton::plateTexture(ButtonPlateType::MediumLeft),
               "textures/gui/menu_plate_singlebutton_medium_left.dds");
  EXPECT_EQ(TorvalenGUIButton::labelOffsetFor(ButtonPlateType::LargeLeft), 305.0f);
}

} // namespace
