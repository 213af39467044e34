// The mouse cursor of the input manager: where it is drawn, when it shows
// and when it fades away.
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "engine/input/VMousePC.h"
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "vehicles/VantelInputManager.h"

namespace {

class CursorTest : public GUITest {
protected:
  VantelImage<VantelGUIObjectOffsetPolicy>& cursor() { return *VantelInputManager::GlobalManager().getCursor(); }
  void moveMouse(float x, float y) {
    Vision::Mouse.moveTo(x, y);
    Vision::Mouse.latchFrame();
  }
  void stillMouse() { Vision::Mouse.latchFrame(); }
};

} // namespace

TEST_F(CursorTest, FollowsTheMouseAndSlidesAsideWhenIdle) {
  ASSERT_NE(VantelInputManager::GlobalManager().getCursor(), nullptr);
  ASSERT_TRUE(cursor().texture && cursor().texture->IsLoaded());
  setStates({VantelStates::Mainmenu});
  moveMouse(300, 200);
  steps(40);
  EXPECT_FLOAT_EQ(cursor().getDrawX(), 300);
  EXPECT_FLOAT_EQ(cursor().getDrawY(), 200);
  EXPECT_NEAR(cursor().getDrawAlpha(), 1.0f, 1e-3f);

  // Five seconds without the mouse: it moves away along x (towards an
  // offset of -1) and keeps its opacity.
  stillMouse();
  steps(4 * 60);
  EXPECT_FLOAT_EQ(cursor().getDrawX(), 300) << "still inside the idle time";
  steps(10 * 60);
  EXPECT_LT(cursor().getDrawX(), 299.5f);
  EXPECT_GE(cursor().getDrawX(), 299.0f);
  EXPECT_FLOAT_EQ(cursor().getDrawY(), 200);
  EXPECT_NEAR(cursor().getDrawAlpha(), 1.0f, 1e-3f);

  // One move brings it back within a few frames, at the new place.
  moveMouse(640, 360);
  step();
  stillMouse();
  steps(10);
  EXPECT_NEAR(cursor().getDrawAlpha(), 1.0f, 1e-3f);
  EXPECT_FLOAT_EQ(cursor().getDrawX(), 640);
}

TEST_F(CursorTest, HiddenWhileALevelOrCutscenePlays) {
  struct Case {
    std::initializer_list<VantelStates::Enum> states;
    bool shown;
  };
  const Case cases[] = {
      {{VantelStates::Mainmenu}, true},
      {{VantelStates::PressStart}, true},
      {{VantelStates::InGame, VantelStates::SinglePlayer}, false},
      {{VantelStates::InGame, VantelStates::MenuVisible}, false},
      {{VantelStates::Cutscene}, false},
  };
  for (const Case& c : cases) {
    setStates(c.states);
    moveMouse(100, 100);
    steps(60); // the state blends take half a second
    EXPECT_NEAR(cursor().getDrawAlpha(), c.shown ? 1.0f : 0.0f, 1e-3f);
  }
}
