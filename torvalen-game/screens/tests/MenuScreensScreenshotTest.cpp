// The menu screens in a real window (software OpenGL under a private X
// server) at 1280 x 720 and 1920 x 1080, with the game's database texts:
// slot list and delete question, difficulty, options, the four help pages,
// the credits and the slides that close the story. Each picture is read back and checked where the layout
// puts its parts. Set TORVALEN_GUI_SCREENSHOTS to a folder to keep them.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "ProfileTestSupport.h"
#include "engine/testing/VPresentedPicture.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelTorvalenDB.h"
#include "framework/VantelUserSettingsManager.h"
#include "screens/Credits.h"
#include "screens/DeadMenu.h"
#include "screens/EndSlideshow.h"
#include "screens/HelpScreen.h"
#include "screens/InGameMenu.h"
#include "screens/Options.h"
#include "screens/TorvalenDifficultySelectionMenu.h"
#include "screens/TorvalenHighscore.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "screens/TorvalenSlotselectionMenu.h"

namespace {

using S = VantelStates;

struct Shot : VPresentedPicture {
  // Pixels of the rectangle (layout pixels of 1920 x 1080, scaled to the
  // picture) whose brightness (r + g + b) exceeds `level`.
  int brightIn(float x0, float y0, float x1, float y1, int level) const {
    const float f = float(width) / 1920.0f;
    int n = 0;
    for (int y = int(y0 * f); y < int(y1 * f); ++y)
      for (int x = int(x0 * f); x < int(x1 * f); ++x) {
        const auto p = at(x, y);
        n += p[0] + p[1] + p[2] > level;
      }
    return n;
  }
  // The mean height (layout pixels) of those pixels; -1 without any.
  float brightCentreY(float x0, float y0, float x1, float y1, int level) const {
    const float f = float(width) / 1920.0f;
    double sum = 0.0;
    int n = 0;
    for (int y = int(y0 * f); y < int(y1 * f); ++y)
      for (int x = int(x0 * f); x < int(x1 * f); ++x) {
        const auto p = at(x, y);
        if (p[0] + p[1] + p[2] > level) {
          sum += y;
          ++n;
        }
      }
    return n ? float(sum / n) / f : -1.0f;
  }
  // The share of the rectangle covered by such pixels.
  float brightShare(float x0, float y0, float x1, float y1, int level) const {
    const float f = float(width) / 1920.0f;
    const float area = (x1 - x0) * f * (y1 - y0) * f;
    return float(brightIn(x0, y0, x1, y1, level)) / area;
  }
};

class MenuScreensPicture : public ProfileTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
  VisVideo_cl::Backend videoBackend() const override { return VisVideo_cl::Backend::Sdl; }
  int startWidth() const override { return GetParam().first; }
  int startHeight() const override { return GetParam().second; }
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ProfileTest::SetUp();
    if (skipped)
      return;
    ASSERT_TRUE(db.openDatabase());
    VantelDatabaseCallbackDataObject data(&Vantel::VantelOnInitDatabase, &db);
    Vantel::VantelOnInitDatabase.TriggerCallbacks(&data);
    VantelStringLocalizationManager::GlobalManager().changeLanguage(VantelLanguages::English);
    VantelUserSettingsManager::sGlobalManager = new VantelUserSettingsManager();
    VantelUserSettingsManager::GlobalManager().settings.language = VantelLanguages::English;
    // The buttons show the keyboard's keys, as after the player typed.
    keys = Vision::TextureManager.Load2DTexture("textures/gui/icon_buttons_keyboard.dds");
    VantelInputManager::sLastUsedInputTexture = keys.GetPtr();
  }
  void TearDown() override {
    VantelInputManager::sLastUsedInputTexture = nullptr;
    keys = nullptr;
    if (!skipped)
      destroy(VantelUserSettingsManager::sGlobalManager);
    db.closeDatabase();
    ProfileTest::TearDown();
  }
  // A frame the screens draw that is not put on the window, as the game
  // runs a frame that does not update the screen: only pictures read back
  // are rasterised and presented.
  static void draw() { Vision::Renderer.renderFrame(nullptr); }
  Shot shoot(const std::string& name) {
    frame();
    Shot p;
    VPresentedPicture::read(p);
    VPresentedPicture::keep("TORVALEN_GUI_SCREENSHOTS", name + "_" + std::to_string(p.width));
    return p;
  }
  // States, then a second of frames, each drawn (hidden backgrounds let go
  // of their textures and must get them back).
  void show(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    for (int i = 0; i < 60; ++i) {
      step();
      draw();
    }
  }

  VantelTorvalenDB db;
  VSmartPtr<VTextureObject> keys;
};

TEST_P(MenuScreensPicture, SlotListAndDeleteQuestion) {
  makeManager();
  VantelStateMachine::GlobalManager().resetStates({S::SinglePlayer});
  gProfileManager->newSlot(1, false);
  gProfileManager->currentProfile.levelId = 3;
  ASSERT_TRUE(gProfileManager->saveSlot(gProfileManager->slotFileName(1, true).AsChar()));
  TorvalenSlotselectionMenu screen;
  show({S::SinglePlayer, S::Storymode, S::SlotSelection});
  const Shot list = shoot("slots");
  ASSERT_EQ(list.width, GetParam().first);
  // Title, five rows of text inside the box, and the two buttons below it.
  EXPECT_GT(list.brightIn(700, 40, 1400, 150, 400), 100);
  for (int row = 0; row < 5; ++row)
    EXPECT_GT(list.brightIn(700, 320.0f + 100.0f * float(row), 1400, 370.0f + 100.0f * float(row), 500), 40)
        << row;
  EXPECT_GT(list.brightIn(560, 930, 1560, 1000, 450), 100);

  // The saved slot's row highlighted, delete.
  screen.menu.setSelectedToIndexedElement(1);
  screen.tryToDeleteSlot();
  show({S::SinglePlayer, S::Storymode, S::SlotSelection, S::DeleteSlotConfirmation});
  const Shot question = shoot("slot_delete");
  // The question's two lines inside its box, the answers below; the rows
  // are gone.
  EXPECT_GT(question.brightIn(430, 380, 1500, 520, 500), 200);
  EXPECT_GT(question.brightIn(460, 730, 1460, 800, 450), 100);
}

TEST_P(MenuScreensPicture, Difficulty) {
  TorvalenDifficultySelectionMenu screen;
  show({S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu});
  const Shot p = shoot("difficulty");
  EXPECT_GT(p.brightIn(700, 40, 1400, 150, 400), 100);
  EXPECT_GT(p.brightIn(800, 220, 1300, 560, 500), 300);
}

TEST_P(MenuScreensPicture, Options) {
  Options screen([] {});
  show({S::OptionsMenu});
  const Shot p = shoot("options");
  // The box covers the screen's middle, its six rows carry titles on the
  // left and values on the right; the buttons sit below.
  EXPECT_GT(p.brightIn(600, 290, 900, 830, 500), 300);
  EXPECT_GT(p.brightIn(1080, 290, 1420, 830, 300), 500);
  EXPECT_GT(p.brightIn(500, 930, 1560, 1000, 450), 100);
}

// The pause menu over a level, the options and the first help page opened
// from it, and the Game Over menu.
TEST_P(MenuScreensPicture, PauseAndDeathMenus) {
  static const bool screens[InGameMenu::EntryCount] = {true, true, true, true, true, true};
  TorvalenQuitConfirmationMessage box;
  InGameMenu pause(box, screens);
  DeadMenu dead(box);
  Options options([] {});
  HelpScreen help;
  VantelPlayerManager::GlobalManager().setGameMode(GameMode::Storymode);
  VantelPlayerManager::GlobalManager().setCurrentLevelID(3);
  show({S::InGame, S::SinglePlayer, S::Storymode, S::MenuVisible});
  const Shot paused = shoot("pause");
  // Six entries in the middle column.
  EXPECT_GT(paused.brightIn(660, 300, 1260, 900, 600), 500);
  // The highlighted entry's capitals stand in the middle of its bar, clear
  // of the bar's lower line.
  const auto& bar = pause.menu.getEntry(0)->highlightImage;
  const float f = float(paused.width) / 1920.0f;
  const float barTop = bar.getDrawY() / f, barMiddle = barTop + 36.0f;
  EXPECT_NEAR(paused.brightCentreY(860, barTop + 14, 1060, barTop + 58, 700), barMiddle, 4.0f);
  show({S::InGame, S::SinglePlayer, S::Storymode, S::MenuVisible, S::OptionsMenu});
  const Shot inOptions = shoot("pause_options");
  EXPECT_GT(inOptions.brightIn(600, 290, 900, 830, 500), 300);
  EXPECT_GT(inOptions.brightIn(500, 930, 1560, 1000, 450), 100);
  show({S::InGame, S::SinglePlayer, S::Storymode, S::MenuVisible, S::HelpScreen, S::DisableGUI});
  const Shot inHelp = shoot("pause_help");
  EXPECT_GT(inHelp.brightIn(800, 30, 1700, 110, 400), 100);
  show({S::InGame, S::SinglePlayer, S::Storymode, S::PlayerDead});
  const Shot gameOver = shoot("game_over");
  EXPECT_GT(gameOver.brightIn(660, 300, 1260, 900, 600), 300);
}

TEST_P(MenuScreensPicture, HelpPages) {
  HelpScreen screen;
  show({S::HelpScreen});
  for (int page = 0; page < HelpScreen::PageCount; ++page) {
    if (page > 0) {
      VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 1.0f;
      step();
      VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 0.0f;
      for (int i = 0; i < 10; ++i) {
        step();
        draw();
      }
    }
    const Shot p = shoot("help_" + std::to_string(page + 1));
    // The title on top and texts in the page's text area.
    EXPECT_GT(p.brightIn(800, 30, 1700, 110, 400), 100) << page;
    EXPECT_GT(p.brightIn(700, 150, 1800, 900, 600), 400) << page;
  }
}

TEST_P(MenuScreensPicture, Credits) {
  Credits screen;
  VantelStateMachine::GlobalManager().resetStates({S::Credits});
  step();
  // Twelve seconds of game time: the first sections are up.
  for (int i = 0; i < 120; ++i) {
    Vision::GetTimer()->SetTimeDifference(0.1f);
    step(0.1f);
    draw();
  }
  const Shot p = shoot("credits");
  // Names and titles in the column right of the middle, nothing on the
  // left.
  EXPECT_GT(p.brightIn(1020, 0, 1620, 1080, 600), 400);
  EXPECT_LT(p.brightIn(100, 0, 700, 1080, 650), 20);
}

TEST_P(MenuScreensPicture, Highscores) {
  // Twelve drivers on the easy board, the player among them.
  auto hubDb = openHub();
  const std::uint64_t board = hubDb->findBoard("Highscore storymode easy")->id;
  const char* names[] = {"Rattlesnake", "Mira",          "Kolja the Unstoppable Road Menace",
                         "Bo",          "Tester",        "Quaxx",
                         "Ilse",        "Gravelgrinder", "Yuki",
                         "Sandro",      "Pim",           "Orla"};
  for (int i = 0; i < 12; ++i) {
    const std::uint64_t account = i == 4 ? 1 : 200 + std::uint64_t(i);
    ASSERT_TRUE(hubDb->ensureUser(account, names[i]));
    ASSERT_TRUE(hubDb->setPersona(account, names[i]));
    ASSERT_TRUE(hubDb->setScore(board, account, 98000 - 6500 * i));
  }
  TorvalenHighscore screen;
  for (int i = 0; i < 4; ++i)
    SteamAPI_RunCallbacks();
  VantelStateMachine::GlobalManager().resetStates({S::Highscore});
  for (int i = 0; i < 60; ++i) {
    SteamAPI_RunCallbacks();
    step();
    draw();
  }
  const Shot p = shoot("highscores");
  // The title, ten rows of rank, name and score in the list box, the
  // options beside it and the back button below.
  EXPECT_GT(p.brightIn(800, 40, 1500, 150, 400), 100);
  for (int row = 0; row < 10; ++row)
    EXPECT_GT(p.brightIn(390, 374.0f + 57.0f * float(row), 1100, 420.0f + 57.0f * float(row), 500), 20)
        << row;
  EXPECT_GT(p.brightIn(1210, 290, 1850, 780, 500), 200);
  // The long third name is cut before the score column at either size.
  EXPECT_EQ(p.brightIn(850, 374.0f + 2 * 57.0f, 900, 420.0f + 2 * 57.0f, 500), 0);
  // Each option's label stands in the middle of its 72-pixel row, not on
  // the field's lower rim.
  for (float top : {294.0f, 394.0f, 494.0f, 594.0f, 694.0f})
    EXPECT_NEAR(p.brightCentreY(1330, top + 4, 1730, top + 68, 650), top + 36.0f, 6.0f) << top;
  EXPECT_EQ(screen.pageEntry->label.text.getLine(0), std::string("1 / 2"));
}

// The story's last slides: each covers the whole screen, corner to corner,
// and each press brings the next one over it.
TEST_P(MenuScreensPicture, EndSlides) {
  EndSlideshow slides;
  slides.loadSlides();
  ASSERT_GE(slides.getSlideCount(), 2);
  show({S::Mainmenu, S::EndSlideshow});
  std::array<int, 3> before{-1, -1, -1};
  for (int i = 0; i < slides.getSlideCount(); ++i) {
    if (i > 0) {
      VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 1.0f;
      step();
      VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 0.0f;
      for (int f = 0; f < 45; ++f) { // the fade takes half a second
        step();
        draw();
      }
    }
    ASSERT_EQ(slides.getCurrentSlide(), i);
    const Shot p = shoot("slide_" + std::to_string(i));
    const auto& slide = *slides.slides[std::size_t(i)];
    EXPECT_NEAR(slide.getDrawX(), 0.0f, 1.0f) << i;
    EXPECT_NEAR(slide.getDrawY(), 0.0f, 1.0f) << i;
    EXPECT_NEAR(slide.getSizeX(), float(p.width), 1.0f) << i;
    EXPECT_NEAR(slide.getSizeY(), float(p.height), 1.0f) << i;
    // Each slide is a new picture: the middle of the screen changes.
    const auto middle = p.at(p.width / 2, p.height / 3);
    EXPECT_NE(middle, before) << i;
    before = middle;
  }
  // A press on the last returns to the main menu.
  VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 1.0f;
  step();
  VantelInputManager::GlobalManager().getInputState(4).acceptPressed = 0.0f;
  step();
  EXPECT_FALSE(VantelStateMachine::GlobalManager().isStateSet(S::EndSlideshow));
  EXPECT_TRUE(VantelStateMachine::GlobalManager().isStateSet(S::Mainmenu));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuScreensPicture,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}),
                         [](const auto& info) { return std::to_string(info.param.first); });

} // namespace
