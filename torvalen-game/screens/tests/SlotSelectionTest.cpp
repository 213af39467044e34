// The save-slot screen driven by menu input: which view each state set
// shows, what the rows offer and where choosing them leads, deleting after a
// question, and the drop-in of a second player with and without a free
// multiplayer slot.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/time/IVTimer.h"
#include "screens/TorvalenSlotselectionMenu.h"

namespace {

using S = VantelStates;

class SlotScreen : public MenuTest {
protected:
  // Releases the screen before MenuTest's own teardown runs, so the screen goes while what
  // makeManager set up still stands; when skipped is set, the screen is left as it is.
  void TearDown() override {
    if (!skipped)
      screen.reset();
    MenuTest::TearDown();
  }
  // Makes the manager first and only then the screen, which each test needs before it enters any
  // state set.
  void build() {
    makeManager();
    screen = std::make_unique<TorvalenSlotselectionMenu>();
  }
  // A saved playthrough in a slot of the mode, at a level.
  void save(int slot, bool singlePlayer, int level) {
    // The mode's state alone is set before newSlot, so the slot and its file name belong to that
    // mode; resetting the profile to 1 afterwards means a later step does not start from the saved
    // level (the case tables expect level 1 whenever nothing loads).
    machine().resetStates({singlePlayer ? S::SinglePlayer : S::Multiplayer});
    gProfileManager->newSlot(slot, false);
    gProfileManager->currentProfile.levelId = level;
    ASSERT_TRUE(gProfileManager->saveSlot(gProfileManager->slotFileName(slot, singlePlayer).AsChar()));
    gProfileManager->currentProfile.reset(1);
  }
  // The slot's description as the slot list reads it.
  static std::string descriptionOf(int slot, bool singlePlayer) {
    // Rereads the list under the mode's state, so the text is the one the screen's rows show for
    // that slot.
    machine().resetStates({singlePlayer ? S::SinglePlayer : S::Multiplayer});
    gProfileManager->readSlotList();
    return gProfileManager->getSlotInfo(slot).description.AsChar();
  }
  // A slot whose header reads but whose playthrough is cut short.
  void damage(int slot) {
    // Works on the single-player file only: a stored file of N bytes is written back with N - 20
    // bytes, which leaves its header readable.
    const VString name = gProfileManager->slotFileName(slot, true);
    std::vector<unsigned char> bytes = readStored(name.AsChar());
    bytes.resize(bytes.size() - 20);
    store(name.AsChar(), bytes);
  }
  // Counts downs from the top row, so it relies on the selection being on row 0; row 2, for
  // example, is down, down, accept.
  void chooseRow(int row) {
    for (int i = 0; i < row; ++i)
      press(&PlayerInputState::down);
    press(&PlayerInputState::acceptPressed);
  }
  // A row labelled as a new profile reads "new"; any other row reads the first line of its dynamic
  // label, or an empty string when that has no lines.
  std::string rowText(int row) {
    auto entry = screen->menu.getEntry(unsigned(row));
    if (entry->label.stringID == VantelLocalizedStrings::Common_NewProfile)
      return "new";
    const VantelMultilineString& text = entry->dynamicLabel.text;
    return text.getLineCount() ? text.getLine(0) : "";
  }
  // 0 while the game is paused and 1 while it runs, as the drop-in and back tests expect.
  static float timeScale() { return Vision::GetTimer()->GetTimeScale(); }
  static void paused(bool on) { on ? Vantel::pauseGame() : Vantel::unpauseGame(); }

  // Null until build() runs.
  std::unique_ptr<TorvalenSlotselectionMenu> screen;
};

TEST_F(SlotScreen, EachStateSetShowsItsView) {
  build();
  struct Case {
    VantelGlobalStates states;
    int local;
    // Each alpha is 255 when that part is shown and 0 when it is hidden.
    int list, dropInQuestion, confirmation; // alpha of the title, the question, the delete box
  };
  // In the order a player meets them: a drop-in during a game that finds
  // no free slot, a slot freed, then the slot list from the menus.
  const Case cases[] = {
      {{S::Mainmenu}, TorvalenSlotselectionMenu::Hidden, 0, 0, 0},
      {{S::InGame, S::SinglePlayer, S::DropIn}, TorvalenSlotselectionMenu::DropInQuestion, 0, 255, 0},
      {{S::Multiplayer, S::SlotSelection, S::NoEmptyMPSlot, S::DropIn},
       TorvalenSlotselectionMenu::DropInSlots,
       255,
       0,
       0},
      {{S::Multiplayer, S::SlotSelection, S::NoEmptyMPSlot, S::DropIn, S::DeleteSlotConfirmation},
       TorvalenSlotselectionMenu::DeleteQuestion,
       0,
       0,
       255},
      {{S::InGame, S::Multiplayer}, TorvalenSlotselectionMenu::Hidden, 0, 0, 0},
      {{S::SinglePlayer, S::SlotSelection}, TorvalenSlotselectionMenu::SlotList, 255, 0, 0},
      {{S::SinglePlayer, S::SlotSelection, S::DeleteSlotConfirmation},
       TorvalenSlotselectionMenu::DeleteQuestion,
       0,
       0,
       255},
      {{S::SinglePlayer, S::SlotSelection}, TorvalenSlotselectionMenu::SlotList, 255, 0, 0},
      {{S::Mainmenu}, TorvalenSlotselectionMenu::Hidden, 0, 0, 0},
  };
  // The cases run in sequence on one screen, so each view is reached from the one before it.
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(screen->getLocalState(), c.local) << describe(c.states);
    EXPECT_EQ(screen->title.color.a, c.list) << describe(c.states);
    EXPECT_EQ(screen->dropInQuestion.color.a, c.dropInQuestion) << describe(c.states);
    EXPECT_EQ(screen->confirmationBox.color.a, c.confirmation) << describe(c.states);
    // The back button shares the title's alpha, and the menu counts as shown exactly when that
    // alpha is 255.
    EXPECT_EQ(screen->backButton.plate.color.a, c.list) << describe(c.states);
    EXPECT_EQ(screen->menu.menu.isShown(), c.list == 255) << describe(c.states);
  }
}

TEST_F(SlotScreen, RowsShowTheSavesOfTheModeAndNewProfilesElsewhere) {
  build();
  // One single-player save in slot 1 and one multiplayer save in slot 4, so each mode's list has
  // exactly one occupied row.
  save(1, true, 3);
  save(4, false, 2);
  // Taken before the screen opens, from the same slot-list read the rows use.
  const std::string description = descriptionOf(1, true);
  ASSERT_FALSE(description.empty());
  enter({S::SinglePlayer, S::SlotSelection});
  ASSERT_EQ(screen->getRowCount(), 5);
  const std::string single[5] = {"new", description, "new", "new", "new"};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(rowText(row), single[row]) << row;
    EXPECT_EQ(screen->isSlotEmpty(row), single[row] == "new") << row;
  }
  EXPECT_EQ(screen->title.stringID, VantelLocalizedStrings::MainMenu_StartSingleplayer);
  // Leaving for the main menu between the two lists makes the multiplayer list get built on entry
  // rather than carried over.
  enter({S::Mainmenu});
  enter({S::Multiplayer, S::SlotSelection});
  for (int row = 0; row < 5; ++row)
    EXPECT_EQ(screen->isSlotEmpty(row), row != 4) << row;
  EXPECT_EQ(screen->title.stringID, VantelLocalizedStrings::MainMenu_StartMultiplayer);
}

TEST_F(SlotScreen, ChoosingARowContinuesOrStartsAPlaythrough) {
  build();
  struct Case {
    const char* what;
    VantelGlobalStates before;
    int row;
    VantelGlobalStates after;
    int slot;  // the profile manager's slot afterwards (-1: none)
    int level; // the current profile's level afterwards
  };
  const Case cases[] = {
      {"story, saved slot",
       {S::SinglePlayer, S::Storymode, S::SlotSelection},
       1,
       {S::SinglePlayer, S::Storymode, S::ShopKeeperLevel, S::ChillOutArea, S::Loading},
       1,
       3},
      {"free play, saved slot",
       {S::SinglePlayer, S::Freeplay, S::SlotSelection},
       1,
       {S::SinglePlayer, S::Freeplay, S::ShopKeeperLevel, S::Map, S::Loading},
       1,
       3},
      {"story, empty slot",
       {S::SinglePlayer, S::Storymode, S::SlotSelection},
       0,
       {S::SinglePlayer, S::Storymode, S::DifficultySelectionMenu},
       0,
       1},
      // A save that does not read stays on the list: nothing loads, nothing
      // moves on.
      {"story, damaged slot",
       {S::SinglePlayer, S::Storymode, S::SlotSelection},
       2,
       {S::SinglePlayer, S::Storymode, S::SlotSelection},
       -1,
       1},
      {"two players at one machine, empty slot",
       {S::Multiplayer, S::LocalMultiplayer, S::Storymode, S::SlotSelection},
       0,
       {S::Multiplayer, S::LocalMultiplayer, S::Storymode, S::DifficultySelectionMenu},
       0,
       1},
      {"network host, empty slot",
       {S::Multiplayer, S::MultiplayerMenu, S::Storymode, S::SlotSelection},
       0,
       {S::Multiplayer, S::MultiplayerMenu, S::Storymode, S::SessionRunningScreen},
       0,
       1},
  };
  for (const Case& c : cases) {
    // Every case starts from the same saves and no loaded slot.
    for (int slot = 0; slot < 5; ++slot)
      for (bool single : {true, false})
        SteamRemoteStorage()->FileDelete(gProfileManager->slotFileName(slot, single).AsChar());
    // Slot 1 holds a level-3 save and slot 2 a level-2 save that damage() then cuts short, so rows
    // 1 and 2 are the saved and the damaged cases.
    save(1, true, 3);
    save(2, true, 2);
    damage(2);
    // With no slot loaded, a choice that loads nothing leaves -1, which is what the damaged case
    // checks.
    gProfileManager->currentSlot = -1;
    gProfileManager->currentProfile.reset(1);
    enter({S::Mainmenu});
    // The game-mode menu chose the mode before.
    VantelPlayerManager::GlobalManager().setGameMode(c.before.isSet(S::Freeplay) ? GameMode::Freeplay
                                                                                 : GameMode::Storymode);
    enter(c.before);
    chooseRow(c.row);
    // Compares the whole state set, so a state left over from before also fails the case.
    EXPECT_TRUE(current() == c.after) << c.what << ": " << describe(current());
    EXPECT_EQ(gProfileManager->getCurrentSlot(), c.slot) << c.what;
    EXPECT_EQ(gProfileManager->currentProfile.levelId, c.level) << c.what;
  }
}

TEST_F(SlotScreen, BackLeavesForWhereTheListWasOpenedFrom) {
  build();
  struct Case {
    const char* what;
    VantelGlobalStates before;
    VantelGlobalStates after;
  };
  const Case cases[] = {
      {"game-mode menu",
       {S::SinglePlayer, S::Storymode, S::SlotSelection},
       {S::SinglePlayer, S::GameModeMenu}},
      {"join screen",
       {S::Multiplayer, S::MultiplayerMenu, S::Storymode, S::SlotSelection},
       {S::Multiplayer, S::MultiplayerMenu, S::Storymode, S::JoinGameScreen}},
      {"abandoned drop-in",
       {S::Multiplayer, S::SlotSelection, S::NoEmptyMPSlot, S::DropIn},
       {S::InGame, S::SinglePlayer}},
  };
  for (const Case& c : cases) {
    enter(c.before);
    // Paused before back is pressed, so the time-scale check below shows whether leaving unpaused
    // the game.
    paused(true);
    press(&PlayerInputState::backPressed);
    EXPECT_TRUE(current() == c.after) << c.what << ": " << describe(current());
    // Only the way back into a running game unpauses it.
    EXPECT_EQ(timeScale(), current().isSet(S::InGame) ? 1.0f : 0.0f) << c.what;
    // Unpaused so the next case starts from a running game.
    paused(false);
  }
}

TEST_F(SlotScreen, DeletingASlotAsksFirst) {
  build();
  save(1, true, 3);
  enter({S::SinglePlayer, S::Storymode, S::SlotSelection});
  const VString file = gProfileManager->slotFileName(1, true);
  // An empty row is not asked about.
  press(&PlayerInputState::boostPressed);
  EXPECT_FALSE(current().isSet(S::DeleteSlotConfirmation));

  // Row 1 holds the save; boost on it opens the delete question.
  press(&PlayerInputState::down);
  press(&PlayerInputState::boostPressed);
  steps(20);
  ASSERT_TRUE(current().isSet(S::DeleteSlotConfirmation));
  EXPECT_EQ(screen->getLocalState(), TorvalenSlotselectionMenu::DeleteQuestion);
  EXPECT_TRUE(screen->menu.menu.isInputBlocked());
  // The question's first line is the slot's description.
  EXPECT_EQ(screen->confirmationText.text.getLine(0), gProfileManager->getSlotInfo(1).description);
  // No keeps the slot.
  press(&PlayerInputState::backPressed);
  steps(20);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::SinglePlayer, S::Storymode, S::SlotSelection}))
      << describe(current());
  EXPECT_TRUE(exists(file.AsChar()));

  // Yes deletes it and the row becomes a new profile.
  press(&PlayerInputState::down);
  press(&PlayerInputState::boostPressed);
  steps(20);
  ASSERT_TRUE(current().isSet(S::DeleteSlotConfirmation));
  // Accept answers yes.
  press(&PlayerInputState::acceptPressed);
  steps(20);
  EXPECT_FALSE(exists(file.AsChar()));
  EXPECT_FALSE(current().isSet(S::DeleteSlotConfirmation));
  EXPECT_EQ(screen->getLocalState(), TorvalenSlotselectionMenu::SlotList);
  EXPECT_EQ(rowText(1), "new");
  EXPECT_FALSE(screen->menu.menu.isInputBlocked());
}

TEST_F(SlotScreen, TheDeleteQuestionPutsTheInvertedMarkOnlyInSpanish) {
  build();
  save(0, true, 3);
  const std::string description = descriptionOf(0, true);
  for (VantelLanguages::Enum language : {VantelLanguages::English, VantelLanguages::Spanish}) {
    VantelStringLocalizationManager::GlobalManager().changeLanguage(language);
    const VantelMultilineString& deleteText =
        VantelStringLocalizationManager::GlobalManager().getLocalizedString(
            VantelLocalizedStrings::Savegame_Delete);
    // The question as the language's strings give it: its first line, or an empty string when it
    // has none.
    const std::string question = deleteText.getLineCount() ? deleteText.getLine(0) : "";
    enter({S::SinglePlayer, S::SlotSelection});
    // Called directly instead of through input; the selection is on row 0, which holds the save.
    screen->tryToDeleteSlot();
    const VantelMultilineString& shown = screen->confirmationText.text;
    ASSERT_EQ(shown.getLineCount(), 2) << language;
    EXPECT_EQ(std::string(shown.getLine(0)), description) << language;
    // The second line is the question with "?" appended, preceded in Spanish by the UTF-8 bytes of
    // the inverted question mark.
    EXPECT_EQ(std::string(shown.getLine(1)),
              (language == VantelLanguages::Spanish ? "\xC2\xBF" : "") + question + "?")
        << language;
  }
}

TEST_F(SlotScreen, ASecondPlayerDropsIntoAFreeMultiplayerSlot) {
  build();
  // Multiplayer slot 0 is taken, so the first free multiplayer slot is 1.
  save(0, false, 2);
  machine().resetStates({S::InGame, S::SinglePlayer});
  // Player 1's running game: single-player slot 3 at level 4.
  gProfileManager->newSlot(3, false);
  gProfileManager->currentProfile.levelId = 4;
  enter({S::InGame, S::SinglePlayer, S::DropIn});
  EXPECT_EQ(screen->getLocalState(), TorvalenSlotselectionMenu::DropInQuestion);
  // The drop-in question pauses the game.
  EXPECT_EQ(timeScale(), 0.0f);
  press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::InGame, S::Multiplayer})) << describe(current());
  EXPECT_EQ(timeScale(), 1.0f);
  // The joint game takes the first free slot and keeps player 1's playthrough.
  EXPECT_EQ(gProfileManager->getCurrentSlot(), 1);
  EXPECT_EQ(gProfileManager->currentProfile.levelId, 4);
  EXPECT_TRUE(exists(gProfileManager->slotFileName(1, false).AsChar()));

  // Declined, the game runs on alone.
  enter({S::InGame, S::SinglePlayer, S::DropIn});
  press(&PlayerInputState::backPressed);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::InGame, S::SinglePlayer})) << describe(current());
  EXPECT_EQ(timeScale(), 1.0f);
}

// All five multiplayer slots are taken, so accepting the drop-in cannot start the joint game at
// once.
TEST_F(SlotScreen, WithEveryMultiplayerSlotInUseTheDropInWaitsForOneToBeFreed) {
  build();
  for (int slot = 0; slot < 5; ++slot)
    save(slot, false, 2);
  machine().resetStates({S::InGame, S::SinglePlayer});
  gProfileManager->newSlot(3, false);
  gProfileManager->currentProfile.levelId = 4;
  enter({S::InGame, S::SinglePlayer, S::DropIn});
  press(&PlayerInputState::acceptPressed);
  steps(20);
  EXPECT_EQ(screen->getLocalState(), TorvalenSlotselectionMenu::DropInSlots);
  EXPECT_FALSE(current().isSet(S::InGame));
  EXPECT_EQ(timeScale(), 0.0f);
  // An occupied row cannot be loaded here.
  press(&PlayerInputState::down);
  press(&PlayerInputState::down);
  press(&PlayerInputState::acceptPressed);
  steps(20);
  EXPECT_EQ(screen->getLocalState(), TorvalenSlotselectionMenu::DropInSlots);
  EXPECT_EQ(gProfileManager->currentProfile.levelId, 4);
  // Freed, the row starts the joint game in it and the game runs on.
  press(&PlayerInputState::boostPressed);
  steps(20);
  press(&PlayerInputState::acceptPressed);
  steps(20);
  ASSERT_EQ(screen->getLocalState(), TorvalenSlotselectionMenu::DropInSlots);
  EXPECT_TRUE(screen->isSlotEmpty(2));
  // Two downs again to reach row 2, now empty; the checks below show the joint game takes slot 2
  // and keeps level 4.
  press(&PlayerInputState::down);
  press(&PlayerInputState::down);
  press(&PlayerInputState::acceptPressed);
  EXPECT_TRUE(current() == (VantelGlobalStates{S::InGame, S::Multiplayer})) << describe(current());
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(gProfileManager->getCurrentSlot(), 2);
  EXPECT_EQ(gProfileManager->currentProfile.levelId, 4);
}

} // namespace
