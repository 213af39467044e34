// The multiplayer menu's join screen: the list of sessions found, joining
// one (with its password when it has one) and the player's name.
#include "screens/MultiplayerMenu.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/Vision.h"
#include "engine/gui/VGUIManager.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "players/VantelLevelInfoManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "screens/MultiplayerMenuSupport.h"

using namespace MultiplayerMenuSupport;

// Leaving the host form: Start, the difficulty buttons and Invite are hidden but left enabled, so
// the next view that shows them starts with them usable.
void MultiplayerMenu::showJoinScreen() {
  closeCreateServerDialog();
  for (Button b : {Start, DifficultyUp, DifficultyDown, Invite}) {
    buttons[b]->enabled = 1;
    setButton(b, false);
  }
  formActive = false;
  sessionCreated = false;
  // While a connection is being made, the list and the name field stay as they are. Otherwise the
  // list is emptied and a new search is started.
  if (!isSet(S::Connecting)) {
    clearSessionList();
    if (network())
      network()->refreshSessionList();
    for (Button b : {DifficultyUp, DifficultyDown}) {
      setButton(b, false);
      buttons[b]->initialised = 0;
    }
    sessionList.setSliderBlocked(false);
    sessionList.showSlider();
    openNameInputDialog();
    // The list, its buttons and the name field take keys from now on.
    Vision::Error.SystemMessage("MultiplayerMenu: the join screen shows");
  }
  fade(player2Mark, Fade::Out);
  // Refitted on each show, since the headings' font or language may have changed.
  fitColumnHeadings();
}

void MultiplayerMenu::fitColumnHeadings() {
  Label* headings[] = {&columnName, &columnPing, &columnLanguage, &columnDifficulty, &columnLevel, &columnPassword};
  // The headings read as one line: all at the size the tightest needs.
  float scale = 1.0f;
  // Each heading gets its column's room less the gap. The name column, for example, has 706 - 400
  // - 16 = 290. Because scale starts at 1.0, the shared scale never exceeds the font's size. If
  // the ping heading needs 0.91 and the others 1.0, all six are drawn at 0.91.
  for (std::size_t i = 0; i < std::size(headings); ++i) {
    fitWidth(*headings[i], kColumns[i].room());
    scale = std::min(scale, headings[i]->scale);
  }
  for (Label* heading : headings) {
    heading->scale = scale;
    // The layout is redone and the heading marked changed, so the new scale is drawn.
    heading->updateLayout();
    heading->changed = true;
  }
}

int MultiplayerMenu::levelNumberOf(int levelId) {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  // The id must be within both the level count and the levels actually loaded. Any other id, a
  // negative one included, falls to the empty description below.
  if (levels && levelId >= 0 && levelId < VantelLevelInfoManager::NUMBER_OF_LEVELS &&
      levelId < static_cast<int>(levels->levels.size()))
    return VantelLevelInfoManager::getGlobalLevelNumber(levels->getLevelDescription(levelId));
  return VantelLevelInfoManager::getGlobalLevelNumber(VantelLevelDescription());
}

MultiplayerMenu::SessionRow MultiplayerMenu::describeSession(const VantelSessionInfoDataObject& session) {
  SessionRow row;
  // A session without a name gives an empty row name.
  row.name = session.sessionName ? session.sessionName : "";
  char text[32];
  // A ping of 45 reads "45MS"; snprintf cuts anything longer than the buffer.
  std::snprintf(text, sizeof text, "%iMS", session.ping);
  row.ping = text;
  // The row shows the global level number, not the session's level id.
  std::snprintf(text, sizeof text, "%i", levelNumberOf(session.levelId));
  row.level = text;
  row.languageText = session.languageTextId;
  row.difficultyText = session.difficultyTextId;
  row.locked = session.passwordSet;
  return row;
}

void MultiplayerMenu::addSessionRow(const VantelSessionInfoDataObject& session) {
  const SessionRow row = describeSession(session);
  // Each value in the middle of its column, under its heading; a name
  // longer than its column is shortened.
  VisFont_cl* font = VantelFontManager::sGlobalManager
                         ? VantelFontManager::sGlobalManager->getFont(VantelFont::Small)
                         : nullptr;
  // Reference pixels are multiplied by this factor to give screen pixels.
  const float f = xFactor();
  const std::string name = fitToWidth(row.name, font, kColumns[0].room() * f);
  // The entry's x is an offset from the list's x. Column 0's centre is (400 + 706) / 2 = 553, so
  // the offset is 553 - 530 = 23.
  const unsigned entry = sessionList.addMenuEntry(
      VantelLocalizedStrings::Enum(0), 0.0f, name.c_str(), kColumns[0].centre() - kSessionListX, 0.0f,
      VantelFont::Small, "textures/gui/elements/selection_mega.dds");
  // Offsets are measured from the name's centre. The ping column's centre is 781, so its offset is
  // 781 - 553 = 228, times the factor.
  sessionList.addAdditionalText(entry, row.ping.c_str(), columnOffset(1) * f);
  sessionList.addAdditionalText(entry, row.languageText, columnOffset(2) * f);
  sessionList.addAdditionalText(entry, row.difficultyText, columnOffset(3) * f);
  sessionList.addAdditionalText(entry, row.level.c_str(), columnOffset(4) * f);
  // Values wider than their columns (a long ping, a long word) are drawn
  // smaller.
  auto& columns = *sessionList.getEntry(entry);
  // Ping and level are plain texts and language and difficulty are localized, in the order they
  // were added. Any other count skips the fitting.
  if (columns.additionalTexts.size() == 2 && columns.additionalLocalizedTexts.size() == 2) {
    fitWidth(*columns.additionalTexts[0], kColumns[1].room());
    fitWidth(*columns.additionalLocalizedTexts[0], kColumns[2].room());
    fitWidth(*columns.additionalLocalizedTexts[1], kColumns[3].room());
    fitWidth(*columns.additionalTexts[1], kColumns[4].room());
  }
  // The lock (64 wide, placed by its left edge) in the middle of its column.
  if (row.locked)
    sessionList.addAdditionalImage(entry, "textures/gui/network/lock.dds", (columnOffset(5) - 32.0f) * f);
  // The highlight under the whole row, from the name's column to the last.
  sessionList.setAdditionalHighlighterOffsetX(entry, (kColumns[0].left + kColumns[5].right) * 0.5f -
                                                         kColumns[0].centre());
  // The action keeps the session's own values, so choosing the row later can connect without the
  // session object.
  auto* action = new VantelConnectAction();
  action->lobby = session.lobby;
  action->screen = this;
  action->address = session.hostAddress;
  action->guid = session.hostGUID;
  action->name = row.name.c_str();
  action->levelId = session.levelId;
  action->difficulty = session.difficultyIndex;
  action->password = session.passwordSet;
  sessionList.addSelectedAction(entry, action);
  sessionList.updateVisibleEntries();
  sessionList.requestMenuUpdate();
  // After each row is added, the selection goes back to the first row.
  sessionList.setSelectedToFirstElement();
  Vision::Error.SystemMessage("Session list: '%s'%s found", row.name.c_str(),
                              row.locked ? " (password)" : "");
}

void MultiplayerMenu::clearSessionList() {
  sessionList.clearEntries();
  sessionList.setSelectedToFirstElement();
  sessionList.updateVisibleEntries();
}

void MultiplayerMenu::connectTo(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid,
                                CSteamID lobby, const VString& name, int levelId, int difficulty,
                                bool password) {
  // Rows are ignored while the password dialog is open.
  if (modalOpen)
    return;
  chosenDifficulty = difficulty;
  chosenSessionName = name;
  if (players()) {
    // The session's level until the connection is made; a failed one gives
    // the player's own level back.
    if (levelBeforeConnect < 0)
      levelBeforeConnect = players()->getCurrentLevelID();
    players()->setCurrentLevelID(levelId);
  }
  // With a password, the connection is made later by finishPasswordDialog, and only on OK.
  if (password) {
    showPasswordDialog(address, guid, lobby);
    return;
  }
  if (network()) {
    // Cleared so that no password typed earlier is sent to a session that has none.
    network()->enteredPassword = "";
    network()->connectToGameServer(address, guid, lobby);
  }
}

void MultiplayerMenu::showPasswordDialog(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid,
                                         CSteamID lobby) {
  // Until endPasswordDialog runs, the name field, the list, its slider and Back, Refresh and
  // Create take no input.
  if (nameInputDialog) {
    nameInputDialog->SetFocusItem(nullptr);
    nameInputDialog->SetStatus(VItemStatus::Enabled, false);
  }
  sessionList.setActive(false);
  sessionList.blockInput();
  sessionList.setSliderBlocked(true);
  for (Button b : {Back, Refresh, Create})
    buttons[b]->initialised = 0;
  modalOpen = true;
  // Kept because the dialog's answer arrives in a later frame.
  pendingAddress = address;
  pendingGuid = guid;
  pendingLobby = lobby;
  ensureHost(passwordHost);
  passwordDialog = passwordHost->ShowDialogModal(kPasswordDialog);
  if (passwordDialog) {
    // Centred on the screen.
    const float scale = xFactor();
    passwordDialog->SetScale(scale);
    const VRectanglef r = passwordDialog->GetScreenRect();
    // Centred on the screen: at a 1920-pixel width, a 600-wide dialog starts at x 660.
    passwordDialog->SetPosition((float(Vision::Video.GetXRes()) - r.GetSizeX()) * 0.5f,
                                (float(Vision::Video.GetYRes()) - r.GetSizeY()) * 0.5f);
  } else {
    // Without its dialog the password cannot be asked: as if cancelled.
    finishPasswordDialog(VGUIManager::ID_CANCEL);
  }
}

void MultiplayerMenu::finishPasswordDialog(int result) {
  const RakNet::SystemAddress address = pendingAddress;
  const RakNet::RakNetGUID guid = pendingGuid;
  const CSteamID lobby = pendingLobby;
  endPasswordDialog();
  // Any answer other than OK gives the player's own level back. On OK the session's level stays
  // and the saved level is kept.
  if (result != VGUIManager::ID_OK && levelBeforeConnect >= 0) {
    if (players())
      players()->setCurrentLevelID(levelBeforeConnect);
    levelBeforeConnect = -1;
  }
  // Only a cancel empties the list and searches again; other answers that are not OK leave the
  // list as it is.
  if (result == VGUIManager::ID_CANCEL) {
    clearSessionList();
    if (network())
      network()->refreshSessionList();
  } else if (result == VGUIManager::ID_OK) {
    if (network())
      network()->connectToGameServer(address, guid, lobby);
  }
}

void MultiplayerMenu::endPasswordDialog() {
  if (nameInputDialog)
    nameInputDialog->SetStatus(VItemStatus::Enabled, true);
  sessionList.setActive(true);
  sessionList.unBlockInput();
  sessionList.showSlider();
  sessionList.setSliderBlocked(false);
  for (Button b : {Back, Refresh, Create})
    buttons[b]->initialised = 1;
  // modalOpen is cleared here, so connectTo accepts rows again.
  modalOpen = false;
  closeHostedDialog(passwordHost, passwordDialog);
}

void MultiplayerMenu::openNameInputDialog() {
  reopenScaledDialog(nameInputHost, nameInputDialog, kNameInputBase);
  if (!nameInputDialog)
    return;
  // Placed 534 reference pixels from the left and 313 above the screen's middle, both scaled.
  nameInputDialog->SetPosition(534.0f * xFactor(),
                               float(Vision::Video.GetYRes()) * 0.5f - 313.0f * yFactor());
  // The name field takes the keyboard only when the player asks for it.
  nameInputDialog->SetFocusItem(nullptr);
  // The field starts with the current player name, or empty without a network manager.
  if (VWindowBase* input = nameInputDialog->FindItem("NAME_INPUT"))
    input->SetText(network() ? network()->playerName.AsChar() : "");
}

void MultiplayerMenu::closeNameInputDialog() {
  closeHostedDialog(nameInputHost, nameInputDialog);
}
