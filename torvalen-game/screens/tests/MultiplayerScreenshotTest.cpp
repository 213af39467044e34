// The multiplayer screens in a real window at 1280 x 720 and 1920 x 1080:
// the mode choice, the join screen with two sessions, the host form and
// the lobby with both players. Each picture is read back and checked where
// the layout puts its parts. Set TORVALEN_GUI_SCREENSHOTS to a folder to
// keep them.
#include <gtest/gtest.h>

#include <memory>

#include "MenuPicture.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "screens/MultiplayerMenu.h"

namespace {

using S = VantelStates;
using B = MultiplayerMenu::Button;
using M = MultiplayerMenu;

class MultiplayerPicture : public MenuPicture {
protected:
  void SetUp() override {
    MenuPicture::SetUp();
    if (skipped)
      return;
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    network->playerName = "Tester";
    VantelPlayerManager::GlobalManager().setGameMode(GameMode::Freeplay);
    VantelInputManager::sLastUsedInputDevice = InputDevice::KeyboardAndMouse;
    screen = std::make_unique<MultiplayerMenu>();
  }
  void TearDown() override {
    if (!skipped) {
      screen.reset();
      VantelNetworkManager::sGlobalManager = nullptr;
      network.reset();
    }
    VantelInputManager::sLastUsedInputDevice = InputDevice::Pad;
    MenuPicture::TearDown();
  }
  void addSession(const char* name, int ping, VantelLocalizedStrings::Enum language, int difficulty,
                  int level, bool password) {
    static const VantelLocalizedStrings::Enum difficulties[3] = {
        VantelLocalizedStrings::Common_Difficulty_Easy, VantelLocalizedStrings::Common_Difficulty_Normal,
        VantelLocalizedStrings::Common_Difficulty_Hard};
    VantelSessionInfoDataObject session(&network->sessionFound);
    session.sessionName = name;
    session.ping = ping;
    session.languageTextId = language;
    session.difficultyIndex = difficulty;
    session.difficultyTextId = difficulties[difficulty];
    session.levelId = level;
    session.passwordSet = password;
    network->sessionFound.TriggerCallbacks(&session);
  }
  const VantelGlobalStates mode{S::Multiplayer, S::MultiplayerMenu, S::Freeplay};

  std::unique_ptr<VantelNetworkManager> network;
  std::unique_ptr<MultiplayerMenu> screen;
};

// The mode choice: its box stands under the list's column, each entry's
// highlight inside it.
TEST_P(MultiplayerPicture, ModeChoice) {
  show(mode);
  const Shot p = shoot("mp_modes");
  const Box box = boxOf(screen->modeBox);
  for (unsigned e = 0; e < screen->modeList.getNumberOfEntries(); ++e)
    EXPECT_TRUE(box.contains(boxOf(screen->modeList.getEntry(e)->highlightImage))) << e;
  // The entries' texts in the box's middle.
  EXPECT_NEAR(p.brightCentreX(box.left, box.top + 100, box.right, box.bottom - 20, 650),
              (box.left + box.right) * 0.5f, 12.0f);
}

// The join screen with a session of a long name and one behind a password.
TEST_P(MultiplayerPicture, JoinScreenWithTwoSessions) {
  VantelGlobalStates join = mode;
  join.set(S::JoinGameScreen);
  show(join);
  addSession("Rattlesnake's Road Trip Extravaganza", 5, VantelLocalizedStrings::Common_Language_English, 1, 2,
             false);
  addSession("Mira", 120, VantelLocalizedStrings::Common_Language_German, 2, 4, true);
  frames(20);
  ASSERT_EQ(screen->getSessionCount(), 2u);
  const Shot p = shoot("mp_join");
  ASSERT_EQ(p.width, GetParam().first);

  // "Open Games" beside the name button, not over its plate.
  const TorvalenGUIButton& name = screen->button(B::NameEdit);
  EXPECT_GT(lineOf(screen->sessionTitle).left, layout(name.plateLeft() + name.plateWidth()));
  // The list, its scroll bar and the buttons' row inside the frame.
  const Box frame = boxOf(screen->sessionFrame);
  EXPECT_TRUE(frame.contains(boxOf(screen->sessionList.slider.track)))
      << boxOf(screen->sessionList.slider.track);
  EXPECT_TRUE(frame.contains(boxOf(screen->button(B::NameEdit).plate)));
  const Box row = boxOf(screen->sessionList.getEntry(1)->highlightImage);
  EXPECT_TRUE(frame.contains(row)) << row;

  // Each heading and each value in its column, with room between columns:
  // nothing bright (text) on a border between two columns, in the headings'
  // line or in either row.
  const M::Label* headings[] = {&screen->columnName,       &screen->columnPing,  &screen->columnLanguage,
                                &screen->columnDifficulty, &screen->columnLevel, &screen->columnPassword};
  for (int c = 0; c < 6; ++c) {
    const Box heading = lineOf(*headings[c]);
    EXPECT_GE(heading.left, M::kColumns[c].left) << c;
    EXPECT_LE(heading.right, M::kColumns[c].right) << c;
  }
  // The headings read as one line: one font, one size, all of them.
  const VDrawCommand& first = drawnText("Game Name");
  for (const char* heading : {"Ping", "Language", "Difficulty", "Level", "Locked"}) {
    const VDrawCommand& drawn = drawnText(heading);
    EXPECT_EQ(drawn.font, first.font) << heading;
    EXPECT_FLOAT_EQ(drawn.scale, first.scale) << heading;
    EXPECT_NEAR(drawn.pos.y, first.pos.y, 0.5f) << heading;
  }
  EXPECT_GT(first.scale, 0.9f);
  const float headingsTop = lineOf(screen->columnName).top;
  for (int c = 0; c < 5; ++c) {
    const float border = M::kColumns[c].right;
    EXPECT_EQ(p.brightIn(border - 3, headingsTop, border + 3, row.bottom, 650), 0) << "border " << c;
  }
  // Each row shows its name, ping, language, difficulty and level; the
  // second its lock.
  for (unsigned r = 0; r < 2; ++r) {
    const Box line = boxOf(screen->sessionList.getEntry(r)->highlightImage);
    for (int c = 0; c < 5; ++c)
      EXPECT_GT(p.brightIn(M::kColumns[c].left, line.top, M::kColumns[c].right, line.bottom, 600), 20)
          << "row " << r << " column " << c;
  }
  EXPECT_GT(p.brightIn(M::kColumns[5].left, row.top, M::kColumns[5].right, row.bottom, 450), 100);
  // The first row is highlighted across the whole row, in the menus'
  // cyan (no placeholder picture): green and blue above red where the row
  // has no text (its empty lock column).
  const Box selected = boxOf(screen->sessionList.getEntry(0)->highlightImage);
  EXPECT_LE(selected.left, M::kColumns[0].left + 1.0f);
  EXPECT_GE(selected.right, M::kColumns[5].right - 1.0f);
  const float f = float(p.width) / 1920.0f;
  const auto cyan = p.at(int(M::kColumns[5].centre() * f), int((selected.top + selected.bottom) * 0.5f * f));
  EXPECT_GT(cyan[1], cyan[0] + 40);
  EXPECT_GT(cyan[2], cyan[0] + 40);
}

// The host form: each field in the middle of its row, the difficulty
// between its arrows, the labels in the middle of their fields, and the
// form and the player bars inside the box.
TEST_P(MultiplayerPicture, HostForm) {
  VantelGlobalStates host = mode;
  host.set(S::SessionRunningScreen);
  show(host);
  ASSERT_EQ(screen->getLocalState(), M::HostForm);
  const Shot p = shoot("mp_host_form");

  const Box box = boxOf(screen->lobbyBox);
  for (const M::Image* image : {&screen->nameField, &screen->passwordField, &screen->difficultyField,
                                &screen->confirmField, &screen->player1Bar, &screen->player2Bar})
    EXPECT_TRUE(box.contains(boxOf(*image))) << boxOf(*image);
  for (int row = 0; row < M::FormRowCount; ++row)
    EXPECT_TRUE(box.contains(boxOf(*screen->formHighlights[std::size_t(row)]))) << row;

  // "Normal" between the arrows, which lie outside the difficulty field.
  const Box field = boxOf(screen->difficultyField);
  const Box left = boxOf(screen->button(B::DifficultyDown).icon);
  const Box right = boxOf(screen->button(B::DifficultyUp).icon);
  const Box value = lineOf(screen->difficultyValue);
  EXPECT_LE(left.right, field.left);
  EXPECT_GE(right.left, field.right);
  EXPECT_GT(value.left, field.left);
  EXPECT_LT(value.right, field.right);
  // The arrows and the labels stand in the middle of their rows.
  for (const Box& arrow : {left, right})
    EXPECT_NEAR((arrow.top + arrow.bottom) * 0.5f, (field.top + field.bottom) * 0.5f, 2.0f);
  for (const Box& f : {field, boxOf(screen->confirmField)})
    EXPECT_NEAR(p.brightCentreY(f.left + 20, f.top + 4, f.right - 20, f.bottom - 4, 600),
                (f.top + f.bottom) * 0.5f, 4.0f)
        << f;
  // The session's name in its field and the host in player 1's bar.
  const Box nameField = boxOf(screen->nameField);
  EXPECT_GT(p.brightIn(nameField.left, nameField.top, nameField.right, nameField.bottom, 600), 100);
  const Box bar = boxOf(screen->player1Bar);
  EXPECT_GT(p.brightIn(bar.left + 90, bar.top, bar.right, bar.bottom, 600), 100);
}

// The lobby with both players: each name in its bar (a long one
// shortened), both bars inside the box, nothing spilling right of them.
TEST_P(MultiplayerPicture, LobbyWithBothPlayers) {
  VantelGlobalStates lobby = mode;
  lobby.set(S::SessionRunningScreen);
  show(lobby);
  network->serverName = "Tester";
  network->clientName = "Kolja the Unstoppable Road Menace";
  lobby.set(S::NetworkLobbyRunningAsServer);
  show(lobby);
  lobby.set(S::NetworkSessionPlayerJoined);
  show(lobby);
  ASSERT_EQ(screen->getLocalState(), M::BothPlayers);
  const Shot p = shoot("mp_lobby");

  const Box box = boxOf(screen->lobbyBox);
  for (const M::Image* bar : {&screen->player1Bar, &screen->player2Bar}) {
    const Box b = boxOf(*bar);
    EXPECT_TRUE(box.contains(b)) << b;
    EXPECT_GT(p.brightIn(b.left + 90, b.top, b.right, b.bottom, 600), 100) << b;
    EXPECT_EQ(p.brightIn(b.right, b.top, box.right, b.bottom, 600), 0) << b;
  }
  for (const M::Name* name : {&screen->player1Name, &screen->player2Name})
    EXPECT_TRUE(boxOf(screen->player2Bar).left < lineOf(*name).left &&
                lineOf(*name).right < boxOf(screen->player2Bar).right)
        << lineOf(*name);
}

TORVALEN_MENU_PICTURE_SIZES(MultiplayerPicture);

} // namespace
