// The multiplayer screens driven by global states and menu input: which
// view each state set shows (buttons shown and usable), the mode choice's
// back key, the host form's rows and difficulty, the session rows, the
// text-entry dialogs (password placeholder, join password, player name,
// keys ignored right after the focus came) and the network overlay's
// countdowns.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/gui/VGUIManager.h"
#include "engine/input/VisKey_cl.h"
#include "framework/VantelServices.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "screens/MultiplayerMenu.h"
#include "screens/NetworkFeedbackScreen.h"

namespace {

using S = VantelStates;
using B = MultiplayerMenu::Button;

// Fixture for one multiplayer screen. It uses a real network manager whose player name is "Ada",
// keyboard-and-mouse as the last input device and Freeplay mode. The screen is built after these
// are set, so they are in place when it is constructed.
class MultiplayerScreen : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    // When the base fixture has skipped the test, nothing here is built, and TearDown checks the
    // same flag before resetting the screen.
    if (skipped)
      return;
    makeNetwork();
    network->playerName = "Ada";
    // sLastUsedInputDevice is static, so TearDown puts it back to Pad even for a skipped test,
    // keeping it from leaking into later tests.
    VantelInputManager::sLastUsedInputDevice = InputDevice::KeyboardAndMouse;
    VantelPlayerManager::GlobalManager().setGameMode(GameMode::Freeplay);
    screen = std::make_unique<MultiplayerMenu>();
  }
  // The screen is dropped before MenuTest::TearDown, so it is destroyed while the network manager
  // it was built with still exists.
  void TearDown() override {
    if (!skipped)
      screen.reset();
    VantelInputManager::sLastUsedInputDevice = InputDevice::Pad;
    MenuTest::TearDown();
  }
  // Shown buttons, as a bit set of B values.
  unsigned shownButtons() const {
    // Each button value b that is shown sets bit 1u << b; for example, shown buttons 1 and 3 give
    // 2 + 8 = 10. This needs ButtonCount to stay at 32 or below.
    unsigned bits = 0;
    for (int b = 0; b < MultiplayerMenu::ButtonCount; ++b)
      if (screen->isButtonShown(B(b)))
        bits |= 1u << b;
    return bits;
  }
  // Uses the same mapping as shownButtons, so the expected sets in the cases compare with it
  // directly.
  static constexpr unsigned bit(B b) { return 1u << b; }
  // The text goes to the create-server dialog's context, so it reaches whichever control has the
  // focus there. With no such dialog the text is dropped without any failure.
  void type(const char* text) {
    if (VGUIMainContext* host =
            screen->getCreateServerDialog() ? screen->getCreateServerDialog()->GetContext() : nullptr)
      host->handleText(text);
  }

  std::unique_ptr<MultiplayerMenu> screen;
};

// enter() resets the whole state set and then runs 20 frames, so each case starts from a full
// reset even though all cases share one screen. The mode choice shows its list and no buttons.
// Connecting over the join screen hides every button. The last case, the main menu, checks that
// the screen hides.
TEST_F(MultiplayerScreen, EachStateSetShowsItsViewWithItsButtons) {
  struct Case {
    VantelGlobalStates states;
    int local;
    bool modeList;
    unsigned buttons;
  };
  // Each case gives the states, the expected local view, whether the mode list shows, and the
  // exact bit set of shown buttons.
  const Case cases[] = {
      {{S::Multiplayer, S::MultiplayerMenu, S::Freeplay}, MultiplayerMenu::ModeChoice, true, 0},
      {{S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen},
       MultiplayerMenu::JoinScreen,
       false,
       bit(B::Back) | bit(B::Refresh) | bit(B::Create) | bit(B::NameEdit)},
      {{S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen, S::Connecting},
       MultiplayerMenu::JoinBusy,
       false,
       0},
      {{S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen},
       MultiplayerMenu::HostForm,
       false,
       bit(B::Back) | bit(B::Start) | bit(B::DifficultyUp) | bit(B::DifficultyDown)},
      {{S::Mainmenu}, MultiplayerMenu::Hidden, false, 0},
  };
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(screen->getLocalState(), c.local) << describe(c.states);
    EXPECT_EQ(screen->modeList.menu.isShown(), c.modeList) << describe(c.states);
    EXPECT_EQ(shownButtons(), c.buttons) << describe(c.states);
  }
}

// The form is active on entry. Once a lobby state is set, the form goes inactive and Start becomes
// usable only when the client is ready.
TEST_F(MultiplayerScreen, TheLobbyStatesMoveTheHostAndTheClientOnToStart) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen});
  EXPECT_TRUE(screen->isFormActive());
  EXPECT_FALSE(screen->button(B::Start).enabled) << "no start before the client is ready";
  struct Case {
    VantelGlobalStates states;
    int local;
    bool startEnabled;
  };
  const VantelGlobalStates host{S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen,
                                S::NetworkLobbyRunningAsServer};
  // The cases build on one another: joined is host plus PlayerJoined, and ready is joined plus
  // ClientReady.
  VantelGlobalStates joined = host;
  joined.set(S::NetworkSessionPlayerJoined);
  VantelGlobalStates ready = joined;
  ready.set(S::NetworkSessionClientReadyToStartGame);
  const Case cases[] = {{host, MultiplayerMenu::HostWaiting, false},
                        {joined, MultiplayerMenu::BothPlayers, false},
                        {ready, MultiplayerMenu::ClientReady, true}};
  for (const Case& c : cases) {
    // This uses resetStates with 5 frames instead of enter's 20; this is enough for these lobby
    // changes.
    machine().resetStates(c.states);
    steps(5);
    EXPECT_EQ(screen->getLocalState(), c.local) << describe(c.states);
    EXPECT_EQ(screen->button(B::Start).enabled != 0, c.startEnabled) << describe(c.states);
    EXPECT_FALSE(screen->isFormActive()) << describe(c.states);
  }
  // Checked after the loop, so Invite is tested in the ready state only.
  EXPECT_FALSE(screen->button(B::Invite).enabled) << "a LAN host invites nobody";
}

TEST_F(MultiplayerScreen, TheClientsReadyButtonDimsItselfAfterOnePress) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen,
         S::NetworkLobbyRunningAsClient});
  EXPECT_EQ(screen->getLocalState(), MultiplayerMenu::ClientLobby);
  ASSERT_TRUE(screen->isButtonShown(B::Ready));
  EXPECT_TRUE(screen->button(B::Ready).enabled);
  // Pressing Ready both dims the button and sets the client-ready global state, which the host
  // side's cases above read.
  screen->button(B::Ready).press();
  EXPECT_FALSE(screen->button(B::Ready).enabled);
  EXPECT_TRUE(machine().isStateSet(S::NetworkSessionClientReadyToStartGame));
}

TEST_F(MultiplayerScreen, BackLeavesTheModeChoiceOnlyOnTheBackKey) {
  struct Case {
    const char* what;
    float PlayerInputState::*field;
    bool slotSelection;
    bool left;
  };
  // Holding left never leaves the mode choice. The back key leaves it unless SlotSelection is also
  // set.
  const Case cases[] = {{"holding left", &PlayerInputState::left, false, false},
                        {"back", &PlayerInputState::backPressed, false, true},
                        {"back over the slot selection", &PlayerInputState::backPressed, true, false}};
  for (const Case& c : cases) {
    VantelGlobalStates states{S::Multiplayer, S::MultiplayerMenu, S::Freeplay};
    if (c.slotSelection)
      states.set(S::SlotSelection);
    enter(states);
    // press sets the field to 1 for one 0.2 s frame, then clears it and runs three more frames.
    press(c.field);
    EXPECT_EQ(machine().isStateSet(S::GameModeMenu), c.left) << c.what;
  }
}

TEST_F(MultiplayerScreen, FormRowsSkipALockedDifficultyAndWrapAround) {
  struct Case {
    bool locked;
    int from;
    bool down;
    int to;
  };
  // In the cases, unlocked rows run 0 to 3 and wrap both ways. When locked, down from 1 lands on 3
  // and up from 3 lands on 1, so row 2 is the one skipped.
  const Case cases[] = {{false, 0, true, 1}, {false, 1, true, 2}, {false, 3, true, 0}, {false, 0, false, 3},
                        {true, 1, true, 3},  {true, 3, false, 1}, {true, 3, true, 0}};
  for (const Case& c : cases) {
    // Story mode away from the chain's first level locks the difficulty.
    VantelPlayerManager::GlobalManager().setGameMode(c.locked ? GameMode::Storymode : GameMode::Freeplay);
    VantelPlayerManager::GlobalManager().setCurrentLevelID(c.locked ? 3 : 1);
    // Going to the main menu hides the screen first, so the next enter shows the form anew and it
    // reads the mode and level set just above.
    enter({S::Mainmenu});
    enter(
        {S::Multiplayer, S::MultiplayerMenu, c.locked ? S::Storymode : S::Freeplay, S::SessionRunningScreen});
    ASSERT_EQ(screen->isDifficultyLocked(), c.locked);
    // This loops until the row matches, so a case must never start on a row the form skips. The
    // locked cases therefore start only on rows 1 and 3.
    while (screen->getFormRow() != c.from)
      screen->nextFormRow();
    press(c.down ? &PlayerInputState::downPressed : &PlayerInputState::upPressed);
    EXPECT_EQ(screen->getFormRow(), c.to)
        << "locked " << c.locked << " from " << c.from << (c.down ? " down" : " up");
  }
  // Checked after the last case, which is locked; 0.4 × 255 = 102.
  EXPECT_EQ(screen->difficultyValue.color.a, 102) << "a locked difficulty is dimmed to 0.4";
}

TEST_F(MultiplayerScreen, TheDifficultyArrowsWrapAround) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen});
  struct Case {
    int from;
    bool up;
    int to;
  };
  // There are three difficulties and both arrows wrap: down from 0 goes to 2, up from 2 goes to 0.
  for (const Case& c : {Case{0, false, 2}, Case{2, true, 0}, Case{1, true, 2}}) {
    VantelPlayerManager::GlobalManager().setDifficulty(Difficulty::Enum(c.from));
    // The action is run directly rather than through menu input.
    SwitchMultiplayerDifficultyAction(*screen, c.up).executeAction();
    EXPECT_EQ(int(VantelPlayerManager::GlobalManager().getDifficulty()), c.to);
  }
  // The last case leaves difficulty 2, and the label shows Hard.
  EXPECT_EQ(screen->difficultyValue.stringID, VantelLocalizedStrings::Common_Difficulty_Hard);
}

// This runs without a fixture. It installs its own level manager as the global one and fills
// levels 1 to 5, leaving index 0 unused.
TEST(MultiplayerSessionRows, ShowPingLevelAndLock) {
  VantelLevelInfoManager levels;
  VantelLevelInfoManager::sGlobalManager = &levels;
  levels.levels.resize(6);
  const int acts[6] = {0, 1, 1, 1, 2, 2};
  const int numbers[6] = {0, 1, 2, 3, 1, 2};
  for (int id = 1; id <= 5; ++id) {
    levels.levels[id].id = id;
    levels.levels[id].actId = acts[id];
    // Level id 2 is act 1, number 2, and is expected to read 2. Level id 4 is act 2, number 1, and
    // is expected to read 12.
    levels.levels[id].levelNumber = numbers[id];
  }
  // NUMBER_OF_LEVELS is static, so it is saved here and restored at the end. Only EXPECTs follow,
  // so the restore always runs.
  const int saved = VantelLevelInfoManager::NUMBER_OF_LEVELS;
  VantelLevelInfoManager::NUMBER_OF_LEVELS = 6;
  // Ids outside the table (99 and -3) are expected to read as the number of an empty level
  // description.
  const int empty = VantelLevelInfoManager::getGlobalLevelNumber(VantelLevelDescription());
  struct Case {
    int ping, levelId;
    bool password;
    const char* pingText;
    int level;
  };
  const Case cases[] = {{5, 2, false, "5MS", 2},
                        {120, 4, true, "120MS", 12},
                        {0, 99, false, "0MS", empty},
                        {0, -3, false, "0MS", empty}};
  for (const Case& c : cases) {
    VantelSessionInfoDataObject session(nullptr);
    session.sessionName = "Ada's game";
    session.ping = c.ping;
    session.levelId = c.levelId;
    session.passwordSet = c.password;
    const MultiplayerMenu::SessionRow row = MultiplayerMenu::describeSession(session);
    EXPECT_EQ(row.name, "Ada's game");
    // The ping text is the number followed by "MS", with 0 giving "0MS".
    EXPECT_EQ(row.ping, c.pingText);
    EXPECT_EQ(row.level, std::to_string(c.level)) << "level id " << c.levelId;
    EXPECT_EQ(row.locked, c.password);
  }
  VantelLevelInfoManager::NUMBER_OF_LEVELS = saved;
  VantelLevelInfoManager::sGlobalManager = nullptr;
}

TEST_F(MultiplayerScreen, TheFirstKeyInTheUntouchedPasswordFieldReplacesThePlaceholder) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen});
  VantelServerNameAndPasswordBox* dialog = screen->getCreateServerDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->passwordControl, nullptr);
  // The player name "Ada" reaches the server-name field and the network manager as "Adasgame".
  EXPECT_EQ(dialog->serverNameControl->GetText(), "Adasgame");
  EXPECT_STREQ(network->sessionName.AsChar(), "Adasgame");
  struct Case {
    const char* placeholder;
    bool backspace;
    const char* typed;
    const char* field;
  };
  // The first key replaces the placeholder, whatever its wording. A backspace first clears it, and
  // the keys after that are typed normally.
  const Case cases[] = {{"set password", false, "A", "A"},
                        {"Passwort setzen", false, "x", "x"},
                        {"set password", true, "", ""},
                        {"anything", true, "bc", "bc"}};
  for (const Case& c : cases) {
    // Each case puts the field back into its untouched state before typing.
    dialog->showPlaceholder(c.placeholder);
    press(&PlayerInputState::downPressed); // to the password row
    steps(3);                              // the field takes keys from its second tick
    ASSERT_EQ(screen->getFormRow(), MultiplayerMenu::PasswordRow);
    if (c.backspace)
      dialog->GetContext()->handleKey(VGUIKey::Backspace, 0);
    type(c.typed);
    EXPECT_EQ(dialog->passwordControl->GetText(), c.field) << c.placeholder;
    // The network manager's password follows the field on every key.
    EXPECT_STREQ(network->getPassword().AsChar(), c.field) << c.placeholder;
    type("9");
    EXPECT_EQ(dialog->passwordControl->GetText(), std::string(c.field) + "9")
        << "later keys are taken as typed";
    // Up returns to the name row, so the next case's down lands on the password row again.
    press(&PlayerInputState::upPressed);
  }
}

TEST_F(MultiplayerScreen, TheBackButtonRestsASecondAfterTheOnScreenKeyboardCloses) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen});
  VantelServerNameAndPasswordBox* dialog = screen->getCreateServerDialog();
  ASSERT_NE(dialog, nullptr);
  // This gives the field text, so the empty result after the dismissal shows that the returned
  // text replaced it.
  dialog->passwordControl->SetText("tiger");
  press(&PlayerInputState::downPressed); // the password row
  ASSERT_EQ(screen->getFormRow(), MultiplayerMenu::PasswordRow);
  // Opened from the form: the back button and the GUI mouse wait.
  screen->button(B::Back).initialised = 0;
  VantelInputManager::GlobalManager().onScreenTextInput = true;

  GamepadTextInputDismissed_t event;
  event.submitted = true;
  screen->onGamepadTextInputDismissed(&event);
  // What came back (nothing, here) lands in the field of the current row.
  EXPECT_EQ(dialog->passwordControl->GetText(), "");
  EXPECT_EQ(dialog->serverNameControl->GetText(), "Adasgame");

  // 9 frames of 0.1 s make 0.9 s, under a second, so the back button still waits. Two more frames
  // make 1.1 s and release it.
  steps(9, 0.1f);
  EXPECT_FALSE(screen->button(B::Back).initialised) << "the key that closed the keyboard must not go back";
  EXPECT_TRUE(VantelInputManager::GlobalManager().onScreenTextInput);
  steps(2, 0.1f);
  EXPECT_TRUE(screen->button(B::Back).initialised);
  EXPECT_FALSE(VantelInputManager::GlobalManager().onScreenTextInput);
  EXPECT_EQ(screen->getTextInputCoolDown(), 0.0f);
}

TEST_F(MultiplayerScreen, AFieldIgnoresKeysInTheFrameItGotTheFocusAndTheNext) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::SessionRunningScreen});
  VantelServerNameAndPasswordBox* dialog = screen->getCreateServerDialog();
  ASSERT_NE(dialog, nullptr);
  // The name field got the focus when the form showed, many frames ago.
  auto* password = dynamic_cast<VantelTextControl*>(dialog->passwordControl);
  ASSERT_NE(password, nullptr);
  dialog->SetFocusItem(password);
  // "a" is typed in the frame the focus came and "b" in the next; both are dropped. "c" in the
  // third frame is kept.
  type("a");
  step();
  type("b");
  step();
  type("c");
  EXPECT_EQ(password->GetText(), "c");
  EXPECT_TRUE(Vision::Key.isTextEntry()) << "the typing keys are no menu keys now";
}

TEST_F(MultiplayerScreen, ThePasswordDialogTakesTheEnterAfterTheTypingAndAsksAgainOnCancel) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen});
  screen->showPasswordDialog(RakNet::SystemAddress(), RakNet::RakNetGUID(), CSteamID());
  VDialog* dialog = screen->getPasswordDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(screen->isPasswordDialogOpen());
  EXPECT_FALSE(screen->button(B::Back).initialised) << "the buttons below do not react";
  VGUIMainContext* host = dialog->GetContext();
  // The Enter sent before any frame has run is ignored, so the dialog result stays 0.
  host->handleKey(VGUIKey::Enter, 0);
  EXPECT_EQ(dialog->GetDialogResult(), 0) << "the enter that opened it is ignored";
  steps(3);
  host->handleText("secret");
  host->handleKey(VGUIKey::Enter, 0);
  EXPECT_EQ(dialog->GetDialogResult(), VGUIManager::ID_OK);
  // The entered password is stored in upper case: "secret" becomes "SECRET".
  EXPECT_STREQ(network->enteredPassword.AsChar(), "SECRET");
  steps(2);
  EXPECT_FALSE(screen->isPasswordDialogOpen());
  EXPECT_TRUE(screen->button(B::Back).initialised);

  // The opening enter never reached the dialog: the password typed (the
  // typing keys reach it as text only) and one enter confirm.
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen});
  screen->showPasswordDialog(RakNet::SystemAddress(), RakNet::RakNetGUID(), CSteamID());
  dialog = screen->getPasswordDialog();
  ASSERT_NE(dialog, nullptr);
  steps(3);
  dialog->GetContext()->handleText("tiger");
  dialog->GetContext()->handleKey(VGUIKey::Enter, 0);
  EXPECT_EQ(dialog->GetDialogResult(), VGUIManager::ID_OK);
  EXPECT_STREQ(network->enteredPassword.AsChar(), "TIGER");
  steps(2);
  EXPECT_FALSE(screen->isPasswordDialogOpen());

  // The third round cancels with Escape, which closes the dialog and leaves the screen on the join
  // view.
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen});
  screen->showPasswordDialog(RakNet::SystemAddress(), RakNet::RakNetGUID(), CSteamID());
  ASSERT_NE(screen->getPasswordDialog(), nullptr);
  screen->getPasswordDialog()->GetContext()->handleKey(VGUIKey::Escape, 0);
  steps(2);
  EXPECT_FALSE(screen->isPasswordDialogOpen());
  EXPECT_EQ(screen->getLocalState(), MultiplayerMenu::JoinScreen)
      << "a cancel searches again, on the join screen";
}

TEST_F(MultiplayerScreen, AConnectionThatIsNotMadeGivesThePlayersOwnLevelBack) {
  VantelPlayerManager::GlobalManager().setCurrentLevelID(2);
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen});
  // Cancelled at the password.
  screen->connectTo(RakNet::SystemAddress(), RakNet::RakNetGUID(), CSteamID(), "Locked", 4, 2, true);
  EXPECT_EQ(VantelPlayerManager::GlobalManager().getCurrentLevelID(), 4);
  EXPECT_EQ(screen->chosenDifficulty, 2);
  ASSERT_NE(screen->getPasswordDialog(), nullptr);
  screen->getPasswordDialog()->GetContext()->handleKey(VGUIKey::Escape, 0);
  steps(2);
  EXPECT_EQ(VantelPlayerManager::GlobalManager().getCurrentLevelID(), 2);
  // Lost while connecting: the join screen comes back after the overlay.
  screen->connectTo(RakNet::SystemAddress(), RakNet::RakNetGUID(), CSteamID(), "Open", 5, 1, false);
  EXPECT_EQ(VantelPlayerManager::GlobalManager().getCurrentLevelID(), 5);
  // Setting ConnectionLost and then clearing it brings back the join view and level 2.
  machine().resetStates(
      {S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen, S::ConnectionLost});
  steps(3);
  machine().unSetState(S::ConnectionLost);
  steps(3);
  EXPECT_EQ(screen->getLocalState(), MultiplayerMenu::JoinScreen);
  EXPECT_EQ(VantelPlayerManager::GlobalManager().getCurrentLevelID(), 2);
}

// The name button's key (F) moves the keyboard into the name field, and its
// letter comes in the same frame. The field took it whenever it had had the
// focus before: when its dialog showed (its first field takes the focus,
// which the screen then takes back), and when the join password's dialog
// took the focus away and the player asked for the field again.
TEST_F(MultiplayerScreen, TheKeyThatMovesTheFocusIntoTheNameFieldIsNotTypedThere) {
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen});
  VDialog* dialog = screen->getNameInputDialog();
  ASSERT_NE(dialog, nullptr);
  VWindowBase* input = dialog->FindItem("NAME_INPUT");
  ASSERT_NE(input, nullptr);
  // The second pass runs after a password dialog was opened and cancelled, so the field has had
  // the focus before.
  for (const char* when : {"the first time", "after the password dialog"}) {
    SCOPED_TRACE(when);
    const std::string before = input->GetText();
    ActivateTextFieldAction(*screen).executeAction();
    // "f" arrives in the same frame as the action and is not typed. The "x" three frames later is.
    dialog->GetContext()->handleText("f");
    EXPECT_EQ(input->GetText(), before);
    steps(3);
    dialog->GetContext()->handleText("x");
    EXPECT_EQ(input->GetText(), before + "x") << "the keys after it are typed";
    // A session with a password: its dialog takes the focus, and a cancel
    // gives the screen back.
    screen->showPasswordDialog(RakNet::SystemAddress(), RakNet::RakNetGUID(), CSteamID());
    ASSERT_NE(screen->getPasswordDialog(), nullptr);
    // While the password dialog is open, the name dialog holds no focus item.
    EXPECT_EQ(dialog->GetFocusItem(), nullptr);
    screen->getPasswordDialog()->GetContext()->handleKey(VGUIKey::Escape, 0);
    steps(2);
    ASSERT_FALSE(screen->isPasswordDialogOpen());
  }
}

// Kept at namespace scope so that the capture-less lambda below can count into it.
int savedSettings = 0;

TEST_F(MultiplayerScreen, AnEmptyPlayerNameBecomesPlayernameAndIsSavedAtOnce) {
  // Reset because the counter outlives each test.
  savedSettings = 0;
  VantelNameInputBox::saveSettings = [] { ++savedSettings; };
  enter({S::Multiplayer, S::MultiplayerMenu, S::Freeplay, S::JoinGameScreen});
  VDialog* dialog = screen->getNameInputDialog();
  ASSERT_NE(dialog, nullptr);
  VWindowBase* input = dialog->FindItem("NAME_INPUT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetText(), "Ada");
  ActivateTextFieldAction(*screen).executeAction();
  steps(3);
  // Three backspaces empty "Ada". Every key saves the settings, which gives 3 saves, and the empty
  // name becomes "playername".
  dialog->GetContext()->handleKey(VGUIKey::Backspace, 0);
  dialog->GetContext()->handleKey(VGUIKey::Backspace, 0);
  dialog->GetContext()->handleKey(VGUIKey::Backspace, 0);
  EXPECT_STREQ(network->playerName.AsChar(), "playername");
  EXPECT_EQ(savedSettings, 3);
  dialog->GetContext()->handleText("Bob the builder of bridges");
  // "Bob the builder " is the first 16 characters of the typed text.
  EXPECT_STREQ(network->playerName.AsChar(), "Bob the builder ") << "a name carries 16 bytes";
  // The hook is cleared so that later tests do not count into savedSettings.
  VantelNameInputBox::saveSettings = nullptr;
}

// Fixture for the overlay alone, with the same skip handling and teardown order as
// MultiplayerScreen.
class NetworkOverlay : public MenuTest {
protected:
  void SetUp() override {
    MenuTest::SetUp();
    if (skipped)
      return;
    makeNetwork();
    overlay = std::make_unique<NetworkFeedbackScreen>();
  }
  void TearDown() override {
    if (!skipped)
      overlay.reset();
    MenuTest::TearDown();
  }
  std::unique_ptr<NetworkFeedbackScreen> overlay;
};

TEST_F(NetworkOverlay, CountdownsMoveTheFlowOnByThemselves) {
  struct Case {
    VantelStates::Enum state;
    float seconds;
    VantelGlobalStates after;
  };
  const Case cases[] = {
      {S::Connecting, 45.0f, {S::Multiplayer, S::ConnectionLost}},
      {S::ConnectionLost, 4.0f, {S::Mainmenu}},
      {S::IncorrectPassword, 2.0f, {S::Multiplayer}},
  };
  for (const Case& c : cases) {
    enter({S::Multiplayer}); // each case from a hidden overlay
    enter({S::Multiplayer, c.state});
    EXPECT_NE(overlay->getLocalState(), NetworkFeedbackScreen::Hidden);
    // (seconds − 0.5) × 10 frames of 0.1 s stop half a second short. Connecting runs 445 frames
    // (44.5 s); ConnectionLost runs 35 frames (3.5 s). Ten more frames then pass the limit.
    steps(int((c.seconds - 0.5f) * 10.0f), 0.1f);
    EXPECT_TRUE(machine().isStateSet(c.state)) << "not yet: " << int(c.state);
    steps(10, 0.1f);
    // The state sets are compared as describe strings, so a mismatch prints both sets.
    EXPECT_EQ(describe(current()), describe(c.after)) << int(c.state);
  }
}

// Connecting waits on the other machine in real time; the lost connection
// and the wrong password are shown for a time of the menu clock. A headless
// game's frame clock, far ahead of real time or standing still against it,
// moves only the latter.
TEST_F(NetworkOverlay, ConnectingCountsRealTimeAndTheMessagesTheMenuClock) {
  struct Case {
    VantelStates::Enum state;
    float menuSeconds; // of each frame
    float realSeconds; // of each frame
    bool movesOn;      // after 400 frames
  };
  // Over 400 frames, 0.25 s of real time per frame makes 100 s, past the 45 s connect limit. 1 s
  // of menu time per frame makes 400 s. A clock standing at 0 never moves its countdown.
  const Case cases[] = {
      {S::Connecting, 1.0f, 0.0f, false},       {S::Connecting, 0.0f, 0.25f, true},
      {S::ConnectionLost, 0.0f, 0.25f, false},  {S::ConnectionLost, 1.0f, 0.0f, true},
      {S::IncorrectPassword, 0.0f, 0.25f, false}, {S::IncorrectPassword, 1.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.state));
    SCOPED_TRACE(c.movesOn ? "moves on" : "stays");
    enter({S::Multiplayer});
    enter({S::Multiplayer, c.state});
    for (int i = 0; i < 400; ++i)
      step(c.menuSeconds, c.realSeconds);
    EXPECT_EQ(!machine().isStateSet(c.state), c.movesOn);
  }
}

// Counts the game's pauses and unpauses.
struct PauseCounter : IVisCallbackHandler_cl {
  PauseCounter() {
    Vantel::VantelOnPause.RegisterCallback(this);
    Vantel::VantelOnUnPause.RegisterCallback(this);
  }
  // Deregisters both callbacks, since the counter lives on the test's stack while the callback
  // lists outlive it.
  ~PauseCounter() override {
    Vantel::VantelOnPause.DeregisterCallback(this);
    Vantel::VantelOnUnPause.DeregisterCallback(this);
  }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    // The sender tells the callbacks apart; a callback from anything other than VantelOnPause
    // counts as an unpause.
    ++(data->m_pSender == &Vantel::VantelOnPause ? pauses : unpauses);
  }
  int pauses = 0, unpauses = 0;
};

TEST_F(NetworkOverlay, HidingUnpausesOnlyAPauseOfItsOwn) {
  PauseCounter counter;
  // The wrong-password overlay shows and hides without pausing, so its hiding must not unpause.
  enter({S::Multiplayer, S::IncorrectPassword});
  enter({S::Multiplayer});
  EXPECT_EQ(counter.pauses, 0);
  EXPECT_EQ(counter.unpauses, 0) << "the overlay did not pause, so it does not unpause";
  // The lost-connection overlay pauses the game and blocks mouse clicks. Clearing the state and
  // running two frames undoes both.
  enter({S::Multiplayer, S::ConnectionLost});
  EXPECT_EQ(counter.pauses, 1);
  EXPECT_TRUE(VantelInputManager::GlobalManager().mouseClickBlocked);
  machine().unSetState(S::ConnectionLost);
  steps(2);
  EXPECT_EQ(counter.unpauses, 1);
  EXPECT_FALSE(VantelInputManager::GlobalManager().mouseClickBlocked);
}

} // namespace
