// The quit question: shown with QuitMessage, answered by yes or no, and the
// answers belong to the screen that asked last.
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenQuitConfirmationMessage.h"

namespace {

using S = VantelStates;

class QuitBox : public GUITest {
protected:
  void show(std::initializer_list<VantelStates::Enum> states) {
    setStates(states);
    steps(20);
  }
  void pressField(float PlayerInputState::*field) {
    menuInput().*field = 1.0f;
    step();
    menuInput().*field = 0.0f;
    step();
  }
  const VantelGlobalStates& current() { return VantelStateMachine::GlobalManager().getCurrentStates(); }
};

TEST_F(QuitBox, ShowsWithTheQuestionAndNoClosesItWithoutAnswering) {
  TorvalenQuitConfirmationMessage box;
  int yes = 0;
  show({S::Mainmenu});
  EXPECT_EQ(box.getLocalState(), TorvalenQuitConfirmationMessage::Hidden);
  EXPECT_EQ(box.textBox.color.a, 0);

  show({S::Mainmenu, S::QuitMessage});
  box.setYesActions({new CountAction(&yes)});
  EXPECT_EQ(box.getLocalState(), TorvalenQuitConfirmationMessage::Shown);
  EXPECT_EQ(box.textBox.color.a, 255);
  EXPECT_EQ(box.yesButton.plate.color.a, 255);
  // No stands left of yes, both below the question.
  EXPECT_LT(box.noButton.plate.x, box.yesButton.plate.x);

  pressField(&PlayerInputState::backPressed);
  EXPECT_EQ(yes, 0);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu});
  steps(20);
  EXPECT_EQ(box.textBox.color.a, 0);
  EXPECT_EQ(box.yesButton.plate.color.a, 0);
}

TEST_F(QuitBox, YesRunsTheAnswersOfTheScreenThatAskedLast) {
  TorvalenQuitConfirmationMessage box;
  int first = 0, second = 0;
  show({S::Mainmenu, S::QuitMessage});
  box.setYesActions({new CountAction(&first)});
  box.setYesActions({new CountAction(&second)});
  pressField(&PlayerInputState::acceptPressed);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(QuitBox, HidingForgetsTheAnswers) {
  TorvalenQuitConfirmationMessage box;
  int yes = 0;
  show({S::Mainmenu, S::QuitMessage});
  box.setYesActions({new CountAction(&yes)});
  pressField(&PlayerInputState::backPressed);
  steps(20);
  EXPECT_EQ(box.getYesButton().getActionCount(), 0);

  // Asked again by a screen that gives no answers of its own: yes does
  // nothing rather than what the main menu wanted before.
  show({S::InGame, S::QuitMessage});
  pressField(&PlayerInputState::acceptPressed);
  EXPECT_EQ(yes, 0);
}

TEST_F(QuitBox, ButtonsAnswerOnlyWhileTheQuestionIsShown) {
  TorvalenQuitConfirmationMessage box;
  int yes = 0;
  box.setYesActions({new CountAction(&yes)});
  show({S::Mainmenu});
  pressField(&PlayerInputState::acceptPressed);
  pressField(&PlayerInputState::backPressed);
  EXPECT_EQ(yes, 0);
  EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu});
}

} // namespace
