// The credits: where the column starts and how fast it scrolls (in game
// time, scaled with the screen), the restart once the last section has left
// the top, the outro's variant without background, and leaving with any
// menu key, also on the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "MenuTestSupport.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/time/IVTimer.h"
#include "framework/VantelTorvalenDB.h"
#include "screens/Credits.h"

namespace {

using S = VantelStates;

class CreditsScreen : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (!skipped)
      credits = std::make_unique<Credits>();
  }
  void TearDown() override {
    if (!skipped)
      credits.reset();
    MenuTest::TearDown();
  }
  // Frames whose game time advances by dt (the menus' clock as well).
  void gameSteps(int n, float dt) {
    for (int i = 0; i < n; ++i) {
      Vision::GetTimer()->SetTimeDifference(dt);
      step(dt);
    }
  }
  CreditsSection& section(int number) { return *credits->sections[std::size_t(number - 1)]; }
  static float width() { return float(Vision::Video.GetXRes()); }
  static float height() { return float(Vision::Video.GetYRes()); }

  std::unique_ptr<Credits> credits;
};

TEST_F(CreditsScreen, EveryShowingStartsBelowTheBottomEdge) {
  ASSERT_EQ(credits->sections.size(), 37u);
  EXPECT_TRUE(credits->sections.back()->last);
  for (int round = 0; round < 2; ++round) {
    machine().resetStates({S::Credits});
    gameSteps(1, 0.0f); // the screen follows the states
    gameSteps(1, 0.5f); // placed at the start
    EXPECT_FLOAT_EQ(section(3).title.y, height() + 300.0f) << round;
    gameSteps(10, 0.5f);
    EXPECT_FLOAT_EQ(section(3).title.y, height() + 300.0f - 500.0f) << round;
    EXPECT_FLOAT_EQ(section(3).title.x, width() - 600.0f) << round;
    EXPECT_EQ(credits->background.color.a, 255) << round;
    enter({S::Mainmenu});
    EXPECT_EQ(credits->getLocalState(), Credits::Hidden) << round;
  }
}

TEST_F(CreditsScreen, NameLinesKeepTheirGapsBelowTheirTitle) {
  machine().resetStates({S::Credits});
  gameSteps(2, 0.0f);
  CreditsSection& testers = section(16);
  ASSERT_EQ(testers.lines.size(), 11u);
  for (std::size_t k = 0; k < testers.lines.size(); ++k)
    EXPECT_FLOAT_EQ(testers.lines[k]->y - testers.title.y, 80.0f + 60.0f * float(k)) << k;
  // Every name line says something.
  for (auto& s : credits->sections)
    for (auto& line : s->lines)
      EXPECT_GT(line->text.getLineCount(), 0);
}

// From the main menu's entry back to the main menu; over the outro on to the
// story's closing slides over the main menu.
TEST_F(CreditsScreen, AnyMenuKeyLeavesForTheMainMenuAlsoOnTheFirstFrame) {
  const struct {
    S::Enum shownIn;
    VantelGlobalStates after;
  } cases[] = {{S::Credits, {S::Mainmenu}}, {S::Outro, {S::Mainmenu, S::EndSlideshow}}};
  for (const auto& c : cases) {
    for (float PlayerInputState::*key : {&PlayerInputState::acceptPressed, &PlayerInputState::backPressed,
                                         &PlayerInputState::leftMousePressed}) {
      enter({S::Mainmenu});
      machine().resetStates({c.shownIn});
      gameSteps(1, 0.0f);
      ASSERT_EQ(credits->getLocalState(), Credits::Shown);
      menuInput().*key = 1.0f;
      gameSteps(1, 0.1f);
      menuInput().*key = 0.0f;
      EXPECT_TRUE(current() == c.after) << describe(current());
      steps(20);
      EXPECT_EQ(credits->getLocalState(), Credits::Hidden);
      EXPECT_EQ(credits->background.color.a, 0);
      EXPECT_EQ(section(3).title.color.a, 0);
    }
  }
}

TEST_F(CreditsScreen, TheOutroShowsTheColumnFurtherRightWithoutBackground) {
  machine().resetStates({S::Outro});
  gameSteps(30, 0.1f);
  EXPECT_EQ(credits->getLocalState(), Credits::Shown);
  EXPECT_EQ(credits->background.color.a, 0);
  EXPECT_FLOAT_EQ(section(7).title.x, width() - 400.0f);
  EXPECT_FLOAT_EQ(section(7).lines[0]->x, width() - 400.0f);
  EXPECT_EQ(section(7).title.color.a, 255);
}

// The outro's column stands further right: over a whole pass, at either
// size and in either language, every logo and every line drawn stays on
// the screen.
TEST_F(CreditsScreen, TheOutroKeepsEveryLogoAndLineOnTheScreen) {
  VantelTorvalenDB db;
  ASSERT_NO_FATAL_FAILURE(loadGameDatabase(db));
  for (const auto& [language, w, h] :
       {std::tuple{VantelLanguages::English, 1920, 1080}, std::tuple{VantelLanguages::English, 1280, 720},
        std::tuple{VantelLanguages::German, 1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << w << ", language " << int(language));
    VantelStringLocalizationManager::GlobalManager().changeLanguage(language);
    ASSERT_TRUE(Vision::Video.ChangeScreenResolution(w, h, 0));
    Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
    credits = std::make_unique<Credits>();
    enter({S::InGame});
    machine().resetStates({S::Outro});
    gameSteps(2, 0.0f);
    ASSERT_EQ(credits->getLocalState(), Credits::Shown);
    float widest = 0.0f;
    int logosSeen = 0;
    // A quarter of a second per frame, one pass and a little more.
    for (int i = 0; i < 470; ++i) {
      gameSteps(1, 0.25f);
      const VDrawList& drawn = frame();
      for (const VDrawCommand& c : drawn.commands) {
        float left = 0.0f, right = 0.0f;
        if (c.type == VDrawCommand::Type::Quad && c.color.a > 0 &&
            std::string(c.textureName).find("/credits/") != std::string::npos) {
          const VRectanglef r = c.getQuadBounds();
          if (r.m_vMax.y <= 0.0f || r.m_vMin.y >= float(h))
            continue;
          left = r.m_vMin.x;
          right = r.m_vMax.x;
          ++logosSeen;
        } else if (c.type == VDrawCommand::Type::Text && c.font && c.color.a > 0) {
          VRectanglef dim;
          if (!c.font->GetTextDimension(c.text.c_str(), dim) || c.pos.y >= float(h) ||
              c.pos.y + dim.m_vMax.y * c.scale <= 0.0f)
            continue;
          left = c.pos.x + dim.m_vMin.x * c.scale;
          right = c.pos.x + dim.m_vMax.x * c.scale;
        } else {
          continue;
        }
        widest = std::max(widest, right - left);
        EXPECT_GE(left, 0.0f) << i << " " << c.text << c.textureName.c_str();
        EXPECT_LE(right, float(w)) << i << " " << c.text << c.textureName.c_str();
      }
    }
    EXPECT_GT(logosSeen, 0);
    EXPECT_GT(widest, float(w) * 0.25f) << "the lines were drawn";
    credits.reset();
  }
  db.closeDatabase();
}

TEST_F(CreditsScreen, AWholePassTakesItsLengthAtOneHundredPixelsASecond) {
  machine().resetStates({S::Credits});
  gameSteps(1, 0.0f);
  // Frames of an eighth of a second: the last title starts 10056 pixels
  // below the bottom and starts the list again once 300 above the top, after
  // 915 frames of scrolling (114.375 s).
  credits->frameStep(0.125f); // placed at the start
  for (int i = 0; i < 915; ++i)
    credits->frameStep(0.125f);
  EXPECT_FALSE(credits->restartPending());
  EXPECT_LE(credits->sections.back()->title.y, CreditsSection::ScrolledOut);
  credits->frameStep(0.125f);
  EXPECT_TRUE(credits->restartPending());
  credits->frameStep(0.125f);
  EXPECT_FLOAT_EQ(credits->sections.back()->title.y, height() + 10056.0f);
  EXPECT_FLOAT_EQ(section(1).logos[0]->y, height());
}

TEST_F(CreditsScreen, ASmallerScreenScrollsSlowerWithTheSameGaps) {
  ASSERT_TRUE(Vision::Video.ChangeScreenResolution(1280, 720, 0));
  Vantel::fireWithoutData(Vantel::VantelResolutionChanged);
  const float factor = VantelScreenManager::sYResolutionFactor;
  ASSERT_NEAR(factor, 720.0f / 1080.0f, 1e-4f);
  machine().resetStates({S::Credits});
  gameSteps(2, 0.0f);
  const float start = section(8).title.y;
  EXPECT_FLOAT_EQ(start, 720.0f + 1246.0f);
  credits->frameStep(1.0f);
  EXPECT_NEAR(section(8).title.y, start - 100.0f * factor, 1e-3f);
  EXPECT_FLOAT_EQ(section(8).lines[1]->y - section(8).title.y, 140.0f);
  EXPECT_NEAR(section(8).title.x, 1280.0f - 600.0f * VantelScreenManager::sXResolutionFactor, 1e-3f);
}

} // namespace
