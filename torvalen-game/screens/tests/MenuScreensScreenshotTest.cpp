// The menu screens in a real window at 1280 x 720 and 1920 x 1080, with the
// game's database texts: slot list and delete question, difficulty,
// options, the four help pages, the credits and the slides that close the
// story. Each picture is read back and checked where the layout puts its
// parts. Set TORVALEN_GUI_SCREENSHOTS to a folder to keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "MenuPicture.h"
#include "multiplayer/VantelNetworkManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "screens/Credits.h"
#include "screens/DeadMenu.h"
#include "screens/EndSlideshow.h"
#include "screens/HelpScreen.h"
#include "screens/InGameMenu.h"
#include "screens/MainMenu.h"
#include "screens/NetworkFeedbackScreen.h"
#include "screens/Options.h"
#include "screens/TorvalenDifficultySelectionMenu.h"
#include "screens/TorvalenHighscore.h"
#include "screens/TorvalenQuitConfirmationMessage.h"
#include "screens/TorvalenSlotselectionMenu.h"

namespace {

using S = VantelStates;

class MenuScreensPicture : public MenuPicture {};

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
  // Each row's text stands in the middle of its field, and the highlight
  // lies on the field (its glow and lines on the field, not above and
  // below it).
  for (int row = 0; row < 5; ++row) {
    const Box field = boxOf(*screen.rowBackgrounds[std::size_t(row)]);
    EXPECT_NEAR(list.brightCentreY(field.left + 20, field.top + 4, field.right - 20, field.bottom - 4, 650),
                (field.top + field.bottom) * 0.5f, 4.0f)
        << row;
    EXPECT_TRUE(field.contains(boxOf(screen.menu.getEntry(unsigned(row))->highlightImage))) << row;
  }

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
  // The selected row's title stands in the middle of its highlight, the
  // value in the middle of its field, and the highlight on the field's
  // line.
  OptionRow& row = screen.row(Options::Resolution);
  const Box highlight = boxOf(row.highlight), field = boxOf(row.field), title = lineOf(row.title);
  const float middle = (highlight.top + highlight.bottom) * 0.5f;
  EXPECT_NEAR((field.top + field.bottom) * 0.5f, middle, 1.0f);
  EXPECT_NEAR(p.brightCentreY(title.left, highlight.top, title.right, highlight.bottom, 650), middle, 4.0f);
  EXPECT_NEAR(p.brightCentreY(field.left + 10, field.top, field.right - 10, field.bottom, 650), middle, 4.0f);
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
  // Player 1's torvalen ran out: the torvalen tip stands beside the menu,
  // its picture clear of its text, its text clear of the screen's edge.
  PlayerLevelState ranOut = VantelPlayerManager::GlobalManager().getPlayerLevelState(PlayerNumber::Player1);
  ranOut.isDead = true;
  ranOut.torvalenFraction = 0.0f;
  VantelPlayerManager::GlobalManager().setPlayerLevelState(PlayerNumber::Player1, ranOut);
  show({S::InGame, S::SinglePlayer, S::Storymode, S::PlayerDead});
  const Shot gameOver = shoot("game_over");
  EXPECT_GT(gameOver.brightIn(660, 300, 1260, 900, 600), 300);
  const VDrawList& drawn = Vision::Renderer.getLastFrame();
  const auto tip = drawn.getVisibleQuads("textures/gui/menu_ingame_tip_torvalen.dds");
  ASSERT_EQ(tip.size(), 1u);
  EXPECT_LT(tip[0]->getQuadBounds().m_vMax.x, dead.tipText.getDrawX());
  EXPECT_GT(gameOver.brightIn(1420, 300, 1860, 700, 600), 200); // the tip's words
  EXPECT_EQ(gameOver.brightIn(1860, 0, 1920, 1080, 600), 0) << "the tip runs to the screen's edge";
  EXPECT_TRUE(drawn.getVisiblePlaceholders().empty());

  // The other player's pause on the host, with the states the pause
  // message leaves there: the menu stays with its entries disabled, and
  // "Paused by <name>" stands over the panel, clear of every entry.
  VantelNetworkManager network;
  VantelNetworkManager::sGlobalManager = &network;
  network.clientName = "Ada";
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  show({S::InGame, S::Multiplayer, S::NetworkSessionOtherPaused, S::NetworkMultiplayer, S::MenuVisible});
  const Shot pausedByOther = shoot("paused_by_other");
  VRakNetManager::GlobalManager().SetNetType(VNT_None);
  VantelNetworkManager::sGlobalManager = nullptr;
  EXPECT_FALSE(pause.isEntryEnabled(InGameMenu::Resume));
  const Box panel = boxOf(pause.panel);
  const Box notice = boxOf(drawnText("Paused by Ada"));
  EXPECT_LE(notice.bottom, panel.top) << notice << " over " << panel;
  EXPECT_GE(notice.top, 0.0f) << notice;
  EXPECT_NEAR(notice.centreX(), panel.centreX(), 2.0f);
  for (const char* entry : {"Resume", "Back to the Shop", "Restart Level", "Options", "Help", "Main Menu"}) {
    const Box label = boxOf(drawnText(entry));
    EXPECT_TRUE(panel.contains(label)) << entry << " " << label;
    EXPECT_FALSE(label.overlaps(notice)) << entry << " " << label << " under " << notice;
  }
  EXPECT_GT(pausedByOther.brightIn(notice.left, notice.top, notice.right, notice.bottom, 650), 50);
}

// "Connection lost." over the main menu: in a box that hides the entries
// below it.
TEST_P(MenuScreensPicture, ConnectionLostOverTheMainMenu) {
  static const bool screens[MainMenu::EntryCount] = {true, true, true, true, true, true, true, true};
  TorvalenQuitConfirmationMessage box;
  MainMenu menu(box, screens);
  NetworkFeedbackScreen overlay;
  show({S::Mainmenu});
  const Shot before = shoot("main_menu");
  show({S::Mainmenu, S::ConnectionLost});
  const Shot lost = shoot("connection_lost");
  const Box message = lineOf(overlay.message);
  const Box behind = boxOf(overlay.box);
  EXPECT_TRUE(
      behind.contains({message.left - 40, message.top - 20, message.right + 40, message.bottom}, 0.0f))
      << message << " in " << behind;
  // Below the message, inside the box: the entry there shows before, and
  // is hidden by the box.
  const Box below{behind.left + 20, message.bottom + 2, behind.right - 20, behind.bottom - 4};
  EXPECT_GT(before.brightIn(below.left, below.top, below.right, below.bottom, 650), 20);
  EXPECT_EQ(lost.brightIn(below.left, below.top, below.right, below.bottom, 650), 0);
  EXPECT_GT(lost.brightIn(message.left, message.top, message.right, message.bottom, 650), 100);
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
    // The title's underline (the accent's cyan in the picture) runs below
    // the whole line of the title, centred under it.
    HelpPage::Text& titleText = *screen.pages[std::size_t(page)]->texts[0];
    const Box title = boxOf(drawnText(titleText.providerText().getLine(0)));
    const float f = float(p.width) / 1920.0f;
    Box line{1920, 1080, 0, 0};
    for (int y = int(title.top * f); y < int((title.bottom + 60) * f); ++y)
      for (int x = 0; x < p.width; ++x) {
        const auto c = p.at(x, y);
        if (c[1] > 150 && c[0] < 110 && c[2] > 150)
          line = {std::min(line.left, x / f), std::min(line.top, y / f), std::max(line.right, x / f),
                  std::max(line.bottom, y / f)};
      }
    ASSERT_LT(line.left, line.right) << page << ": no underline below " << title;
    EXPECT_GT(line.top, title.bottom) << page << ": " << line << " under " << title;
    EXPECT_NEAR(line.centreX(), title.centreX(), 4.0f) << page << ": " << line << " under " << title;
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
  // Every option's label on its field: in its middle, but the tick box's,
  // which starts 140 right of the entry's left edge, right of the tick.
  const VDrawList& drawn = Vision::Renderer.getLastFrame();
  const struct {
    const char* label;
    const char* field;
    bool centred;
  } options[] = {{"Single Player", "infofield_short", true},
                 {"Easy", "infofield_short", true},
                 {"1 / 2", "infofield_short", true},
                 {"My Score", "infofield_button", true},
                 {"Friends only", "infofield_tickbox", false}};
  for (const auto& o : options) {
    const Box label = boxOf(drawnText(o.label));
    const auto fields =
        drawn.getVisibleQuads((std::string("textures/gui/elements/") + o.field + ".dds").c_str());
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const VDrawCommand* c) {
      const Box b = boxOf(*c);
      return b.top <= label.top && b.bottom >= label.bottom;
    });
    ASSERT_NE(field, fields.end()) << o.label << " " << label;
    EXPECT_TRUE(boxOf(**field).contains(label, 0.0f)) << o.label << " " << label << " off " << boxOf(**field);
    if (o.centred)
      EXPECT_NEAR(label.centreX(), boxOf(**field).centreX(), 2.0f) << o.label;
  }
  const Box friends = boxOf(drawnText("Friends only"));
  const Box entry = boxOf(screen.friendsEntry->selectionImage);
  EXPECT_NEAR(friends.left, entry.left + 140.0f, 2.0f) << friends << " in " << entry;
  EXPECT_GT(friends.left, boxOf(screen.friendsEntry->leftImage).right) << friends;
  EXPECT_TRUE(entry.contains(boxOf(screen.friendsEntry->leftImage), 0.0f));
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

TORVALEN_MENU_PICTURE_SIZES(MenuScreensPicture);

} // namespace
