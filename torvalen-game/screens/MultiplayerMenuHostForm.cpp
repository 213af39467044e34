// The multiplayer menu's host form: the create-server dialog (session name
// and password) and the form's rows, difficulty and confirm.
#include "screens/MultiplayerMenu.h"

#include "players/VantelLevelInfoManager.h"
#include "screens/MultiplayerMenuSupport.h"

using namespace MultiplayerMenuSupport;

// Starts the form on the name row and clears sessionCreated, so confirmForm can create a session
// again. Start is shown but unusable, and the difficulty buttons stay off until selectFormRow
// reaches the difficulty row.
void MultiplayerMenu::showHostForm() {
  formRow = NameRow;
  player1Name.setText(network() ? network()->playerName.AsChar() : "");
  fade(player1Name, Fade::In);
  setButton(Start, true);
  buttons[Start]->enabled = 0;
  buttons[DifficultyUp]->enabled = 0;
  buttons[DifficultyDown]->enabled = 0;
  formActive = true;
  sessionCreated = false;
  sessionList.hideSlider();
  closeNameInputDialog();
  // Without a player manager the form shows Normal (1).
  setDifficultyText(players() ? int(players()->getDifficulty()) : 1);
  if (network())
    network()->resetPasswords();
  if (auto* dialog = getCreateServerDialog())
    dialog->showPlaceholder(localizedText(VantelLocalizedStrings::MultiplayerMenu_Lobby_Password).AsChar());
  difficultyLocked = false;
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  // In story mode past the starting level the difficulty cannot change. The value is dimmed, and
  // difficultyLocked makes nextFormRow and previousFormRow step over the difficulty row.
  if (players() && levels && players()->getGameMode() == GameMode::Storymode &&
      players()->getCurrentLevelID() != levels->getStartingLevelID()) {
    fadeToDimmed(difficultyValue);
    difficultyLocked = true;
  }
  // Invite only appears in internet mode, shown but not clickable.
  if (network() && network()->getCurrentNetworkMode() == NetworkMode::Internet) {
    setButton(Invite, true);
    buttons[Invite]->enabled = 0;
  }
  fitLobbyTexts();
  selectFormRow();
}

void MultiplayerMenu::buildFormHighlights() {
  // Built once: a second call keeps the existing highlights, and only freeFormHighlights makes the
  // next call build them anew.
  if (!formHighlights.empty())
    return;
  for (int i = 0; i < FormRowCount; ++i) {
    VSmartPtr<Image> highlight = new Image(20);
    highlight->scaleToScreen = true;
    highlight->scaleWithResolution = true;
    useMenuFadeTime(*highlight);
    highlight->loadTexture("textures/gui/elements/selection_short.dds");
    highlight->setRelativeXPos(ScreenEdge::Absolute, 793.0f);
    // The same place as formRowY(i): row 2 sits at 290 + 98 x 2 = 486.
    highlight->setRelativeYPos(ScreenEdge::Top, 290.0f + 98.0f * float(i));
    // Invisible at first; highlightFormRow fades in the chosen row.
    highlight->setAlphaNow(0.0f);
    formHighlights.push_back(highlight);
  }
}

void MultiplayerMenu::freeFormHighlights() {
  formHighlights.clear();
}

void MultiplayerMenu::fadeOutFormHighlights() {
  for (auto& highlight : formHighlights)
    highlight->fadeOut();
}

void MultiplayerMenu::highlightFormRow(int row) {
  // Every row but the chosen one fades out, so a row outside 0..3 leaves all of them dark.
  for (int i = 0; i < static_cast<int>(formHighlights.size()); ++i)
    fade(*formHighlights[static_cast<std::size_t>(i)], i == row ? Fade::In : Fade::Out);
}

void MultiplayerMenu::nextFormRow() {
  // Wraps from Confirm (3) back to Name (0). When locked, the step from Password (1) to Difficulty
  // (2) goes on to Confirm (3).
  formRow = formRow >= ConfirmRow ? NameRow : formRow + 1;
  if (formRow == DifficultyRow && difficultyLocked)
    formRow = ConfirmRow;
  selectFormRow();
}

void MultiplayerMenu::previousFormRow() {
  // Wraps from Name to Confirm. When locked, the step from Confirm (3) lands on Password (1)
  // instead of Difficulty.
  formRow = formRow <= NameRow ? ConfirmRow : formRow - 1;
  if (formRow == DifficultyRow && difficultyLocked)
    formRow = PasswordRow;
  selectFormRow();
}

void MultiplayerMenu::selectFormRow() {
  playSound(kSwitchSound);
  highlightFormRow(formRow);
  buttons[Back]->enabled = 1;
  // The difficulty buttons are switched off on every row change; only the difficulty case below
  // turns them back on.
  buttons[DifficultyUp]->initialised = 0;
  buttons[DifficultyDown]->initialised = 0;
  VantelServerNameAndPasswordBox* dialog = getCreateServerDialog();
  if (dialog)
    dialog->SetFocusItem(nullptr);
  fade(namePadIcon, Fade::Out);
  fade(passwordPadIcon, Fade::Out);
  const bool pad = VantelInputManager::sLastUsedInputDevice == InputDevice::Pad;
  switch (formRow) {
  case NameRow:
  case PasswordRow: {
    // With the pad the row shows its pad icon; otherwise its field takes
    // the keys.
    const bool nameRow = formRow == NameRow;
    if (pad)
      fade(nameRow ? namePadIcon : passwordPadIcon, Fade::In);
    else if (dialog)
      dialog->SetFocusItem(nameRow ? dialog->serverNameControl : dialog->passwordControl);
    break;
  }
  case DifficultyRow:
    for (Button b : {DifficultyUp, DifficultyDown}) {
      buttons[b]->initialised = 1;
      buttons[b]->enabled = 1;
    }
    break;
  default:
    break;
  }
}

void MultiplayerMenu::confirmForm() {
  // One session per form: a held key or a second click creates nothing more.
  if (sessionCreated || !network())
    return;
  playSound(kSelectSound);
  // A failed creation leaves sessionCreated false, so a later confirm tries again.
  sessionCreated = network()->createSession();
  if (auto* dialog = getCreateServerDialog())
    if (dialog->passwordControl) {
      // After creation the password field shows the network's password as real text rather than
      // the placeholder.
      dialog->passwordControl->SetText(network()->getPassword().AsChar());
      dialog->placeholderShown = false;
    }
}

void MultiplayerMenu::setDifficultyText(int difficulty) {
  // Values outside 0..2 keep the text shown before.
  switch (difficulty) {
  case 0:
    difficultyValue.setStringID(VantelLocalizedStrings::Common_Difficulty_Easy);
    break;
  case 1:
    difficultyValue.setStringID(VantelLocalizedStrings::Common_Difficulty_Normal);
    break;
  case 2:
    difficultyValue.setStringID(VantelLocalizedStrings::Common_Difficulty_Hard);
    break;
  default:
    break;
  }
}

VantelServerNameAndPasswordBox* MultiplayerMenu::getCreateServerDialog() const {
  // Null when no dialog is open or it is of another type.
  return dynamic_cast<VantelServerNameAndPasswordBox*>(createServerDialog.GetPtr());
}

void MultiplayerMenu::openCreateServerDialog() {
  reopenScaledDialog(createServerHost, createServerDialog, kCreateServerBase);
  VantelServerNameAndPasswordBox* dialog = getCreateServerDialog();
  if (!dialog)
    return;
  // Placed at reference (920, 307), scaled to the screen and moved down by the screen manager's
  // vertical offset.
  dialog->SetPosition(920.0f * xFactor(), VantelScreenManager::sYOffset + 307.0f * yFactor());
  // The password field lies one form row (98) below the name field.
  if (dialog->passwordControl && dialog->serverNameControl)
    dialog->passwordControl->SetPosition(dialog->passwordControl->GetX(),
                                         dialog->serverNameControl->GetY() + 98.0f);
  // The name field takes the keys first, and the empty password field shows its placeholder.
  dialog->SetFocusItem(dialog->serverNameControl);
  dialog->showPlaceholder(localizedText(VantelLocalizedStrings::MultiplayerMenu_Lobby_Password).AsChar());
}

void MultiplayerMenu::closeCreateServerDialog() {
  closeHostedDialog(createServerHost, createServerDialog);
}
