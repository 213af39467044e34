#include "screens/MultiplayerMenu.h"

#include <cstdio>
#include <iterator>

#include "engine/Vision.h"
#include "engine/gui/VGUIManager.h"
#include "engine/gui/VUtf8.h"
#include "engine/input/VMousePC.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "multiplayer/VantelDirectoryServerSession.h"
#include "multiplayer/VantelNetworkManager.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "online/SteamApi.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/SharedMenuActions.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {

VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

bool isSet(S::Enum state) {
  return VantelStateMachine::sGlobalManager && machine().isStateSet(state);
}

VantelNetworkManager* network() {
  return VantelNetworkManager::sGlobalManager;
}

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

void playSound(const char* name) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(name, 1.0f, nullptr);
}

// The menu block both players drive.
const PlayerInputState* menuInput() {
  return VantelInputManager::sGlobalManager
             ? &VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both)
             : nullptr;
}

float xFactor() {
  return VantelScreenManager::sXResolutionFactor;
}

float yFactor() {
  return VantelScreenManager::sYResolutionFactor;
}

template <class Image> void placeImage(Image& image, const char* texture, float x, float y) {
  image.scaleToScreen = true;
  image.scaleWithResolution = true;
  FrontEndScreen::useMenuFadeTime(image);
  image.loadTexture(texture);
  image.setRelativeXPos(ScreenEdge::Absolute, x);
  image.setRelativeYPos(ScreenEdge::Top, y);
}

template <class Text>
void placeText(Text& text, VantelFont::Enum font, float x, ScreenEdge::Enum xEdge, float y,
               ScreenEdge::Enum yEdge) {
  FrontEndScreen::useMenuFadeTime(text);
  text.scaleWithResolution = true;
  text.setFont(font);
  text.setRelativeXPos(xEdge, x);
  text.setRelativeYPos(yEdge, y);
}

// The image shows one 64 x 64 cell of an icon sheet (drawn at the cell's
// size, scaled to the screen with the sheet).
template <class Image> void showIconCell(Image& image, int column, int row) {
  if (!image.texture)
    return;
  image.width = image.referenceWidth = float(image.texture->GetTextureWidth());
  image.height = image.referenceHeight = float(image.texture->GetTextureHeight());
  image.uvRect[0] = 64.0f * float(column);
  image.uvRect[1] = 64.0f * float(column) + 64.0f;
  image.uvRect[2] = 64.0f * float(row);
  image.uvRect[3] = 64.0f * float(row) + 64.0f;
  image.scaleToResolution();
}

// A text drawn smaller when its first line is wider than `room` reference
// pixels.
template <class Text> void fitWidth(Text& text, float room) {
  text.scale = 1.0f;
  text.updateLayout();
  const float width = text.getLineWidth(0);
  const float screenRoom = room * VantelScreenManager::sXResolutionFactor;
  if (width > screenRoom && screenRoom > 0.0f)
    text.scale = screenRoom / width;
  text.updateLayout();
  text.changed = true;
}

void fadeToDimmed(VantelGUIObjectAlphaBlenderPolicy& widget) {
  widget.fadeTo(0.4f);
}

using Fade = FrontEndScreen::Fade;

VString localizedText(VantelLocalizedStrings::Enum id) {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return "";
  const VantelMultilineString& text = VantelStringLocalizationManager::GlobalManager().getLocalizedString(id);
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

const char* const kCreateServerBase = "textures/gui/network/CreateServer";
const char* const kNameInputBase = "textures/gui/network/NameInput";
const char* const kPasswordDialog = "textures/gui/network/PasswordInput.xml";
const char* const kSelectSound = "audio/SFX/menu/menu_select";
const char* const kSwitchSound = "audio/SFX/menu/menu_switch";

VantelGUIMainContext* ensureHost(VSmartPtr<VantelGUIMainContext>& host) {
  if (!host)
    host = new VantelGUIMainContext();
  host->SetActivate(true);
  return host.GetPtr();
}

// Shows a width-specific description when there is one, else the shared
// one scaled to the screen.
VDialog* showScaledDialog(VantelGUIMainContext& host, const char* base) {
  float scale = xFactor();
  const std::string file = VantelGUIMainContext::dialogFile(
      base, Vision::Video.GetXRes(), VantelGUIMainContext::alternativeFontLanguage(), scale);
  VDialog* dialog = host.ShowDialog(file.c_str());
  if (dialog)
    dialog->SetScale(scale);
  return dialog;
}

// Shows `base` on its host afresh: a dialog still open there is closed
// first.
void reopenScaledDialog(VSmartPtr<VantelGUIMainContext>& host, VSmartPtr<VDialog>& dialog, const char* base) {
  VantelGUIMainContext* context = ensureHost(host);
  if (dialog)
    context->CloseDialog(dialog.GetPtr());
  dialog = showScaledDialog(*context, base);
}

// Closes a dialog and lets its host sleep.
void closeHostedDialog(VSmartPtr<VantelGUIMainContext>& host, VSmartPtr<VDialog>& dialog) {
  if (host) {
    if (dialog)
      host->CloseDialog(dialog.GetPtr());
    host->SetActivate(false);
  }
  dialog = nullptr;
}
} // namespace

// --- Construction --------------------------------------------------------------------

MultiplayerMenu::MultiplayerMenu() : FrontEndScreen(NoLocalState) {
  SteamAPI_RegisterCallback(&textInputDismissed, GamepadTextInputDismissed_t::kCallbackId);
  for (int b = 0; b < ButtonCount; ++b)
    buttons[b] = &buttonObjects[b];
  if (network())
    network()->sessionFound.RegisterCallback(this);

  modeList.init(nullptr, 250.0f, ScreenEdge::Top, 80.0f);
  const struct {
    VantelLocalizedStrings::Enum label;
    float gap;
  } rows[ModeEntryCount] = {{VantelLocalizedStrings::MultiplayerMenu_MenuItem_Local, 100.0f},
                            {VantelLocalizedStrings::MultiplayerMenu_MenuItem_LAN, 0.0f},
                            {VantelLocalizedStrings::MultiplayerMenu_MenuItem_Internet, 0.0f},
                            {VantelLocalizedStrings::Common_Back, 100.0f}};
  for (int e = 0; e < ModeEntryCount; ++e)
    modeEntries[e] =
        modeList.addMenuEntry(rows[e].label, rows[e].gap, nullptr, 0.0f, 0.0f, VantelFont::Medium, VString());
  modeList.addSelectedAction(modeEntries[LocalEntry], new StarLocalCoopAction());
  modeList.addSelectedAction(modeEntries[LANEntry], new VantelSetStateAction(S::JoinGameScreen));
  modeList.addSelectedAction(modeEntries[LANEntry], new VantelSetDifficultyAction(1));
  modeList.addSelectedAction(modeEntries[LANEntry], new VantelSetNetworkModeAction(NetworkMode::LAN));
  modeList.addSelectedAction(modeEntries[InternetEntry], new VantelSetStatesAction({S::JoinGameScreen}));
  modeList.addSelectedAction(modeEntries[InternetEntry], new VantelSetDifficultyAction(1));
  modeList.addSelectedAction(modeEntries[InternetEntry],
                             new VantelSetNetworkModeAction(NetworkMode::Internet));
  modeList.addSelectedAction(modeEntries[BackEntry], new NetworkBackButtonAction());
  modeList.addSelectedAction(modeEntries[BackEntry], new VantelQuitNetworkAction());
  modeList.addMenuVisibleGlobalState({S::MultiplayerMenu});
  modeList.addMenuInVisibleGlobalState({S::Mainmenu});
  modeList.addMenuInVisibleGlobalState({S::MultiplayerMenu, S::JoinGameScreen});
  modeList.addMenuInVisibleGlobalState({S::MultiplayerMenu, S::SessionRunningScreen});
  modeList.addMenuInVisibleGlobalState({S::MultiplayerMenu, S::SlotSelection});
  modeList.setActive(true);
  modeList.setSelectedToFirstElement();

  sessionList.init(nullptr, 350.0f, ScreenEdge::Top, -430.0f);
  sessionList.addMenuVisibleGlobalState({S::JoinGameScreen});
  sessionList.initSlider(1520.0f, 350.0f, 7);
  sessionList.setActive(true);
  sessionList.setSliderBlocked(true);
  sessionList.hideSlider();

  placeFullScreen(background, "textures/gui/menu_bg.dds");
  placeImage(lobbyBox, "textures/gui/elements/superbox_highscoreoptions.dds", kLobbyBoxX, kLobbyBoxY);
  // The box reaches below player 2's bar.
  lobbyBox.referenceHeight = kLobbyBoxHeight;
  lobbyBox.scaleToResolution();
  // The mode box stands centred on the mode list's column (80 right of the
  // screen's centre), so that the entries' highlights lie inside it.
  placeImage(modeBox, "textures/gui/elements/superbox_highscoreoptions.dds", 0.0f, 218.0f);
  modeBox.setRelativeXPos(ScreenEdge::Center, 80.0f - modeBox.referenceWidth * 0.5f);
  placeImage(sessionFrame, "textures/gui/elements/superbox_serverlist.dds", kSessionFrameX, kSessionFrameY);
  // The form's fields in the middle of their rows' highlights; the player
  // bars below them, with each player's picture at the bar's left end.
  const struct {
    Image* image;
    const char* texture;
    float y;
  } form[] = {{&nameField, "textures/gui/elements/infofield_single.dds", -1.0f},
              {&passwordField, "textures/gui/elements/infofield_single.dds", -1.0f},
              {&difficultyField, "textures/gui/elements/infofield_short.dds", -1.0f},
              {&confirmField, "textures/gui/elements/infofield_button.dds", -1.0f},
              {&player1Bar, "textures/gui/elements/player_status.dds", 692.0f},
              {&player2Bar, "textures/gui/elements/player_status.dds", 790.0f}};
  for (int row = 0; row < int(std::size(form)); ++row) {
    Image& image = *form[row].image;
    placeImage(image, form[row].texture, 0.0f, 0.0f);
    const float y =
        form[row].y >= 0.0f ? form[row].y : formRowY(row) + (kFormRowHeight - image.referenceHeight) * 0.5f;
    image.setRelativeXPos(ScreenEdge::Absolute, kFormCentreX - image.referenceWidth * 0.5f);
    image.setRelativeYPos(ScreenEdge::Top, y);
  }
  placeImage(player1Picture, "textures/gui/elements/player_picture1.dds", player1Bar.relativeX, 692.0f);
  placeImage(player2Picture, "textures/gui/elements/player_picture2.dds", player2Bar.relativeX, 790.0f);
  // The tick at the right end of player 2's bar.
  placeImage(player2Mark, "textures/gui/icon_buttons_keyboard.dds",
             player2Bar.relativeX + player2Bar.referenceWidth - 76.0f, 790.0f + 12.0f);
  showIconCell(player2Mark, 2, 4);
  // The pad's button that opens the on-screen keyboard, left of the name
  // and password fields.
  int column = 0, cellRow = 0;
  TorvalenGUIButton::iconCell(InputActions::PreviousPage, column, cellRow);
  for (auto [icon, row] :
       {std::pair{&namePadIcon, int(NameRow)}, std::pair{&passwordPadIcon, int(PasswordRow)}}) {
    placeImage(*icon, "textures/gui/icon_buttons_xbox360.dds", nameField.relativeX - 74.0f,
               formRowY(row) + 4.0f);
    showIconCell(*icon, column, cellRow);
  }

  placeText(title, VantelFont::Huge, 80.0f, ScreenEdge::Center, 55.0f, ScreenEdge::Top);
  title.setAlignment(TextAlignment::Center);
  title.setStringID(VantelLocalizedStrings::MainMenu_StartMultiplayer);
  title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  // "Open Games" right of the name button's plate, on its line.
  placeText(sessionTitle, VantelFont::Medium, 0.0f, ScreenEdge::Absolute, -314.0f, ScreenEdge::Center);
  sessionTitle.setStringID(VantelLocalizedStrings::MultiplayerMenu_Lobby_RunningServers);
  sessionTitle.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g,
                            Vantel::VantelTitleColor.b);
  const struct {
    Label* text;
    VantelLocalizedStrings::Enum id;
  } columns[] = {{&columnName, VantelLocalizedStrings::MultiplayerMenu_Lobby_ServerName},
                 {&columnPing, VantelLocalizedStrings::MultiplayerMenu_Lobby_Ping},
                 {&columnLanguage, VantelLocalizedStrings::MultiplayerMenu_Lobby_Language},
                 {&columnDifficulty, VantelLocalizedStrings::Common_Difficulty},
                 {&columnLevel, VantelLocalizedStrings::Common_Level},
                 {&columnPassword, VantelLocalizedStrings::MultiplayerMenu_Lobby_Secured}};
  for (int c = 0; c < int(std::size(columns)); ++c) {
    placeText(*columns[c].text, VantelFont::Small, kColumns[c].centre(), ScreenEdge::Absolute, -234.0f,
              ScreenEdge::Center);
    columns[c].text->setAlignment(TextAlignment::Center);
    columns[c].text->setStringID(columns[c].id);
  }
  // The form's texts in the middle of their rows; the players' names right
  // of their pictures, the waiting text in the middle of player 2's bar.
  placeText(confirmLabel, VantelFont::Small, kFormCentreX, ScreenEdge::Absolute,
            formRowY(ConfirmRow) + kFormTextY, ScreenEdge::Top);
  confirmLabel.setAlignment(TextAlignment::Center);
  confirmLabel.setStringID(VantelLocalizedStrings::Common_Ok);
  placeText(waitingText, VantelFont::Small, kFormCentreX, ScreenEdge::Absolute, 810.0f, ScreenEdge::Top);
  waitingText.setAlignment(TextAlignment::Center);
  waitingText.setStringID(VantelLocalizedStrings::MultiplayerMenu_Lobby_Waiting);
  placeText(difficultyValue, VantelFont::Small, kFormCentreX, ScreenEdge::Absolute,
            formRowY(DifficultyRow) + kFormTextY, ScreenEdge::Top);
  difficultyValue.setAlignment(TextAlignment::Center);
  difficultyValue.setStringID(VantelLocalizedStrings::Common_Difficulty_Normal);
  const float nameX = player1Bar.relativeX + player1Picture.referenceWidth + 20.0f;
  placeText(player1Name, VantelFont::Small, nameX, ScreenEdge::Absolute, 712.0f, ScreenEdge::Top);
  placeText(player2Name, VantelFont::Small, nameX, ScreenEdge::Absolute, 810.0f, ScreenEdge::Top);

  // A button's 64-pixel icon hangs iconOffsetY below the button's place.
  const float arrowY =
      formRowY(DifficultyRow) + (kFormRowHeight - 64.0f) * 0.5f - buttons[DifficultyUp]->iconOffsetY;
  const struct {
    ButtonPlateType::Enum plate;
    int input;
    VantelLocalizedStrings::Enum label;
    ScreenEdge::Enum xEdge, yEdge;
    float x, y;
  } table[ButtonCount] = {
      {ButtonPlateType::Single, InputActions::Trigger17Pressed, VantelLocalizedStrings::Common_Back,
       ScreenEdge::Center, ScreenEdge::Bottom, 300.0f, 130.0f},
      {ButtonPlateType::Single, InputActions::NextPage, VantelLocalizedStrings::MultiplayerMenu_Lobby_Refresh,
       ScreenEdge::Center, ScreenEdge::Bottom, -200.0f, 130.0f},
      {ButtonPlateType::Single, InputActions::Trigger12Pressed,
       VantelLocalizedStrings::MultiplayerMenu_Lobby_CreateServer, ScreenEdge::Center, ScreenEdge::Bottom,
       -700.0f, 130.0f},
      {ButtonPlateType::Single, InputActions::AcceptPressed,
       VantelLocalizedStrings::MultiplayerMenu_Lobby_StartGame, ScreenEdge::Center, ScreenEdge::Bottom,
       -200.0f, 130.0f},
      // The arrows at the ends of the difficulty row's highlight, outside
      // its field, their icons in the middle of the row.
      {ButtonPlateType::Invisible, InputActions::Right, VantelLocalizedStrings::Enum(0), ScreenEdge::Absolute,
       ScreenEdge::Top, kFormX + kFormWidth - 84.0f, arrowY},
      {ButtonPlateType::Invisible, InputActions::Left, VantelLocalizedStrings::Enum(0), ScreenEdge::Absolute,
       ScreenEdge::Top, kFormX + 20.0f, arrowY},
      {ButtonPlateType::Single, InputActions::AcceptPressed,
       VantelLocalizedStrings::MultiplayerMenu_Lobby_Ready, ScreenEdge::Center, ScreenEdge::Bottom, -200.0f,
       130.0f},
      {ButtonPlateType::Single, InputActions::Trigger7Pressed, VantelLocalizedStrings::Enum(0),
       ScreenEdge::Absolute, ScreenEdge::Top, kNameEditX, kNameEditY},
      {ButtonPlateType::Single, InputActions::Pad0Trigger6Or18,
       VantelLocalizedStrings::MultiplayerMenu_Lobby_Invite, ScreenEdge::Center, ScreenEdge::Bottom, -700.0f,
       130.0f},
  };
  for (int b = 0; b < ButtonCount; ++b) {
    TorvalenGUIButton& button = *buttons[b];
    button.scaled = true;
    button.init(table[b].plate, table[b].input, table[b].label, table[b].xEdge, table[b].yEdge);
    hiddenState[b] = button.addState({}, table[b].x, table[b].y, 0.0f, Vantel::MenuBlendTime, false);
    shownState[b] = button.addState({}, table[b].x, table[b].y, 1.0f, Vantel::MenuBlendTime, true);
    button.forceState(hiddenState[b]);
  }
  sessionTitle.setRelativeXPos(ScreenEdge::Absolute,
                               kNameEditX + buttons[NameEdit]->plate.referenceWidth + kSessionTitleGap);
  buttons[Back]->addAction(new NetworkBackButtonAction());
  buttons[Refresh]->addAction(new ClearSessionListAction(*this));
  buttons[Refresh]->addAction(new VantelRefreshAction());
  buttons[Create]->addAction(new CreateServerAction());
  buttons[Create]->addAction(new VantelUnSetStateAction(S::JoinGameScreen));
  buttons[Start]->addAction(new VantelStartGameAction());
  buttons[Invite]->addAction(new VantelInvitePlayerAction());
  buttons[Ready]->addAction(new VantelSetReadyAction(true));
  buttons[Ready]->addAction(new VantelSetButtonEnabledAction(*buttons[Ready], false));
  buttons[NameEdit]->addAction(new ActivateTextFieldAction(*this));
  buttons[DifficultyUp]->addAction(new SwitchMultiplayerDifficultyAction(*this, true));
  buttons[DifficultyDown]->addAction(new SwitchMultiplayerDifficultyAction(*this, false));

  setDefaultLocalState(Hidden);
  const struct {
    VantelGlobalStates states;
    int local;
  } slots[] = {
      {{S::MultiplayerMenu}, ModeChoice},
      {{S::MultiplayerMenu, S::JoinGameScreen}, JoinScreen},
      {{S::MultiplayerMenu, S::JoinGameScreen, S::Connecting}, JoinBusy},
      {{S::MultiplayerMenu, S::JoinGameScreen, S::ConnectionLost}, JoinBusy},
      {{S::MultiplayerMenu, S::JoinGameScreen, S::IncorrectPassword}, JoinBusy},
      {{S::MultiplayerMenu, S::SessionRunningScreen}, HostForm},
      {{S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsServer}, HostWaiting},
      {{S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsServer,
        S::NetworkSessionPlayerJoined},
       BothPlayers},
      {{S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsServer,
        S::NetworkSessionPlayerJoined, S::NetworkSessionClientReadyToStartGame},
       ClientReady},
      {{S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsClient,
        S::NetworkSessionPlayerJoined, S::NetworkSessionClientReadyToStartGame},
       ClientReady},
      {{S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsClient,
        S::NetworkSessionPlayerJoined},
       BothPlayers},
      {{S::MultiplayerMenu, S::SessionRunningScreen, S::NetworkLobbyRunningAsClient}, ClientLobby},
      {{S::SessionRunningScreen, S::NetworkLobbyRunningAsClient, S::NetworkSessionClientReadyToStartGame,
        S::InvitationAccepted},
       ClientReady},
      {{S::InvitationAccepted, S::NetworkLobbyRunningAsClient}, InvitedClient},
      {{S::InvitationAccepted}, Invited},
      {{S::Mainmenu}, Hidden},
      {{S::SessionRunningScreen, S::NetworkLobbyRunningAsServer, S::QuickMatch}, MatchHost},
      {{S::SessionRunningScreen, S::NetworkLobbyRunningAsServer, S::PrivateMatch}, MatchHost},
  };
  for (const auto& slot : slots)
    addStateSlot(slot.states, slot.local, Hidden);
}

MultiplayerMenu::~MultiplayerMenu() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  if (network())
    network()->sessionFound.DeregisterCallback(this);
  if (passwordHost)
    passwordHost->SetActivate(false);
  if (createServerHost)
    createServerHost->SetActivate(false);
  if (nameInputHost)
    nameInputHost->SetActivate(false);
}

std::vector<MultiplayerMenu::Image*> MultiplayerMenu::formImages() {
  return {&nameField,  &passwordField, &difficultyField, &confirmField,
          &player1Bar, &player2Bar,    &player1Picture,  &player2Picture};
}

void MultiplayerMenu::setButton(Button b, bool shown) {
  buttons[b]->forceState(shown ? shownState[b] : hiddenState[b]);
}

// --- Frame --------------------------------------------------------------------------

void MultiplayerMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (network() && data->m_pSender == &network()->sessionFound) {
    addSessionRow(*static_cast<VantelSessionInfoDataObject*>(data));
  } else if (data->m_pSender == &Vantel::VantelCallback2) {
    if (modalOpen && passwordDialog && passwordDialog->GetDialogResult() != 0)
      finishPasswordDialog(passwordDialog->GetDialogResult());
    // The host's lobby is made while the host already waits: the invite
    // button becomes usable when it exists (and not after it was left).
    if (currentLocalState == HostWaiting && network())
      buttons[Invite]->enabled =
          network()->getCurrentNetworkMode() == NetworkMode::Internet && network()->currentLobby.IsValid()
              ? 1
              : 0;
    updateInput();
  } else if (data->m_pSender == &Vantel::VantelCallback3) {
    runTextInputCoolDown();
  }
}

void MultiplayerMenu::onGamepadTextInputDismissed(GamepadTextInputDismissed_t* event) {
  if (event && event->submitted) {
    char text[11] = {};
    if (SteamUtils())
      SteamUtils()->GetEnteredGamepadTextInput(text, sizeof text);
    text[sizeof text - 1] = '\0';
    VWindowBase* control = nullptr;
    if (isSet(S::JoinGameScreen)) {
      control = nameInputDialog ? nameInputDialog->FindItem("NAME_INPUT") : nullptr;
    } else if (isSet(S::SessionRunningScreen)) {
      VantelServerNameAndPasswordBox* dialog = getCreateServerDialog();
      if (dialog && formRow == NameRow)
        control = dialog->serverNameControl;
      else if (dialog && formRow == PasswordRow)
        control = dialog->passwordControl;
    }
    if (control)
      control->SetText(text);
  }
  if (!Vantel::VantelCallback3.IsRegistered(this))
    Vantel::VantelCallback3.RegisterCallback(this);
  textInputCoolDown = TEXT_INPUT_COOL_DOWN;
}

void MultiplayerMenu::runTextInputCoolDown() {
  textInputCoolDown -= Vantel::MenuTimer ? Vantel::MenuTimer->GetTimeDifference() : 0.0f;
  if (textInputCoolDown > 0.0f)
    return;
  textInputCoolDown = 0.0f;
  if (VantelInputManager::sGlobalManager)
    VantelInputManager::GlobalManager().onScreenTextInput = false;
  buttons[Back]->initialised = 1;
  Vantel::VantelCallback3.DeregisterCallback(this);
}

void MultiplayerMenu::updateInput() {
  const PlayerInputState* input = menuInput();
  if (!input)
    return;
  // The keys that type are no menu keys while a text field has the keyboard
  // (the keyboard device reports them up); the others still steer.
  if (currentLocalState == ModeChoice && input->backPressed != 0.0f && !isSet(S::SlotSelection)) {
    NetworkBackButtonAction().executeAction();
    return;
  }
  if (!formActive)
    return;
  if (input->downPressed != 0.0f) {
    nextFormRow();
  } else if (input->upPressed != 0.0f) {
    previousFormRow();
  } else if (input->acceptPressed == 0.0f) {
    if (VantelInputManager::sLastUsedInputDevice == InputDevice::Pad && input->previousPage != 0.0f &&
        (formRow == NameRow || formRow == PasswordRow)) {
      VantelServerNameAndPasswordBox* dialog = getCreateServerDialog();
      const bool opened =
          SteamUtils() && SteamUtils()->ShowGamepadTextInput(
                              k_EGamepadTextInputModeNormal, k_EGamepadTextInputLineModeSingleLine,
                              formRow == NameRow ? "Server Name:" : "Password:", 11);
      if (!opened && dialog)
        dialog->SetFocusItem(formRow == NameRow ? dialog->serverNameControl : dialog->passwordControl);
      buttons[Back]->initialised = opened ? 0 : 1;
    }
  } else if (formRow == ConfirmRow) {
    confirmForm();
  }
  // A click on the confirm row confirms, whichever row was chosen before.
  if (formHighlights.size() > std::size_t(ConfirmRow)) {
    const Image& confirm = *formHighlights[ConfirmRow];
    if (VantelHelper::hasMouseClickedRectangle(confirm.y, confirm.x, confirm.y + confirm.getSizeY(),
                                               confirm.x + confirm.getSizeX())) {
      if (formRow != ConfirmRow) {
        formRow = ConfirmRow;
        selectFormRow();
      }
      confirmForm();
      return;
    }
  }
  // The mouse over the form's rows.
  if (Vision::Mouse.HasChanged() && !formHighlights.empty()) {
    const float mx = Vision::Mouse.GetX();
    const float my = Vision::Mouse.GetY();
    for (int row = 0; row < static_cast<int>(formHighlights.size()); ++row) {
      const Image& h = *formHighlights[static_cast<std::size_t>(row)];
      if (!(mx > h.x && mx < h.x + h.getSizeX() && my > h.y && my < h.y + h.getSizeY()))
        continue;
      if (row != formRow && !(row == DifficultyRow && difficultyLocked)) {
        formRow = row;
        selectFormRow();
      }
      break;
    }
  }
}

// --- Views --------------------------------------------------------------------------

void MultiplayerMenu::enterLocalState(int n) {
  const int previous = currentLocalState;
  currentLocalState = n; // showScreen looks at the new state
  if (n == ClientLobby || n == InvitedClient) {
    levelBeforeConnect = -1;
  } else if ((n == JoinScreen || n == ModeChoice || n == Hidden) && levelBeforeConnect >= 0) {
    if (players())
      players()->setCurrentLevelID(levelBeforeConnect);
    levelBeforeConnect = -1;
  }
  if (n != Hidden && !Vantel::VantelCallback2.IsRegistered(this))
    Vantel::VantelCallback2.RegisterCallback(this);
  switch (n) {
  case Hidden:
    showScreen(false);
    break;
  case ModeChoice:
  case JoinScreen:
  case HostForm: {
    showScreen(true);
    sessionList.setSliderBlocked(true);
    sessionList.hideSlider();
    if (isSet(S::SlotSelection)) {
      // The save-slot screen is in front.
      fade(title, Fade::Out);
      fade(modeBox, Fade::Out);
      clearSessionList();
      closeNameInputDialog();
    }
    if (n == ModeChoice) {
      modeList.enableMenuEntry(modeEntries[InternetEntry]);
      if (!SteamUser() || !SteamUser()->BLoggedOn())
        modeList.disableMenuEntry(modeEntries[InternetEntry]);
    } else if (n == JoinScreen) {
      showJoinScreen();
    } else {
      showHostForm();
    }
    break;
  }
  case ClientLobby:
    showScreen(true);
    showLobbyState(n);
    break;
  case HostWaiting:
  case BothPlayers:
  case ClientReady:
  case InvitedClient:
  case MatchHost:
    showLobbyState(n);
    break;
  case JoinBusy:
    clearSessionList();
    setButton(Back, false);
    setButton(Refresh, false);
    setButton(Create, false);
    setButton(NameEdit, false);
    sessionList.setSliderBlocked(true);
    sessionList.hideSlider();
    closeNameInputDialog();
    break;
  case Invited:
    fade(background, Fade::In);
    fade(title, Fade::In);
    break;
  default:
    break;
  }
  currentLocalState = previous;
}

void MultiplayerMenu::showScreen(bool show) {
  if (!show) {
    Vantel::VantelCallback2.DeregisterCallback(this);
    if (modalOpen)
      endPasswordDialog();
    for (Image* image : formImages())
      fade(*image, Fade::Out);
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &background,       &lobbyBox,    &modeBox,        &sessionFrame, &player2Mark, &namePadIcon,
             &passwordPadIcon,  &title,       &sessionTitle,   &columnName,   &columnPing,  &columnLanguage,
             &columnDifficulty, &columnLevel, &columnPassword, &confirmLabel, &waitingText, &difficultyValue,
             &player1Name,      &player2Name})
      fade(*w, Fade::Out);
    for (int b = 0; b < ButtonCount; ++b)
      setButton(Button(b), false);
    for (Button b : {Start, Ready, Invite, DifficultyUp, DifficultyDown})
      buttons[b]->enabled = 1;
    sessionList.hideSlider();
    closeCreateServerDialog();
    closeNameInputDialog();
    freeFormHighlights();
    formActive = false;
    clearSessionList();
    return;
  }
  fade(background, Fade::In);
  fade(title, Fade::In);
  const int n = currentLocalState;
  if (n == ModeChoice) {
    clearSessionList();
    fade(modeBox, Fade::In);
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &sessionFrame, &sessionTitle, &columnName, &columnPing, &columnLanguage, &columnDifficulty,
             &columnLevel, &columnPassword, &lobbyBox, &confirmLabel, &waitingText, &difficultyValue,
             &player1Name, &player2Name, &player2Mark})
      fade(*w, Fade::Out);
    for (Image* image : formImages())
      fade(*image, Fade::Out);
    buttons[Start]->enabled = 1;
    buttons[Ready]->enabled = 1;
    for (Button b : {Back, Refresh, Create, Start, NameEdit, DifficultyUp, DifficultyDown, Ready})
      setButton(b, false);
    modeList.setSelectedToFirstElement();
    closeCreateServerDialog();
    closeNameInputDialog();
    freeFormHighlights();
    formActive = false;
  } else if (n == JoinScreen) {
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &lobbyBox, &confirmLabel, &difficultyValue, &player1Name, &player2Name, &waitingText, &modeBox,
             &namePadIcon, &passwordPadIcon})
      fade(*w, Fade::Out);
    for (Image* image : formImages())
      fade(*image, Fade::Out);
    buttons[Start]->enabled = 1;
    buttons[Ready]->enabled = 1;
    setButton(Start, false);
    setButton(Ready, false);
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &sessionFrame, &sessionTitle, &columnName, &columnPing, &columnLanguage, &columnDifficulty,
             &columnLevel, &columnPassword})
      fade(*w, Fade::In);
    for (Button b : {Back, Refresh, Create, NameEdit})
      setButton(b, true);
    freeFormHighlights();
  } else if (n == HostForm || n == ClientLobby) {
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &sessionFrame, &sessionTitle, &columnName, &columnPing, &columnLanguage, &columnDifficulty,
             &columnLevel, &columnPassword, &modeBox})
      fade(*w, Fade::Out);
    fade(lobbyBox, Fade::In);
    for (Image* image : {&nameField, &passwordField, &difficultyField, &confirmField, &player1Bar,
                         &player2Bar, &player1Picture})
      fade(*image, Fade::In);
    fade(confirmLabel, Fade::In);
    fade(difficultyValue, Fade::In);
    fade(player1Name, Fade::In);
    for (Button b : {Back, DifficultyUp, DifficultyDown})
      setButton(b, true);
    for (Button b : {Refresh, Create, NameEdit})
      setButton(b, false);
    clearSessionList();
    if (n == HostForm)
      openCreateServerDialog();
    closeNameInputDialog();
    buildFormHighlights();
  }
}

void MultiplayerMenu::showJoinScreen() {
  closeCreateServerDialog();
  for (Button b : {Start, DifficultyUp, DifficultyDown, Invite}) {
    buttons[b]->enabled = 1;
    setButton(b, false);
  }
  formActive = false;
  sessionCreated = false;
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
  }
  fade(player2Mark, Fade::Out);
  fitColumnHeadings();
}

void MultiplayerMenu::fitColumnHeadings() {
  Label* headings[] = {&columnName, &columnPing, &columnLanguage, &columnDifficulty, &columnLevel, &columnPassword};
  for (std::size_t i = 0; i < std::size(headings); ++i)
    fitWidth(*headings[i], kColumns[i].room());
}

std::string MultiplayerMenu::fitToWidth(const std::string& text, VisFont_cl* font, float width) {
  auto widthOf = [font](const std::string& t) {
    VRectanglef dim;
    return font->GetTextDimension(t.c_str(), dim) ? dim.m_vMax.x - dim.m_vMin.x : 0.0f;
  };
  if (!font || widthOf(text) <= width)
    return text;
  // A name from another machine may be long: no more than a line's worth
  // is measured.
  std::string cut = text.substr(0, 64);
  while (!cut.empty() && widthOf(cut + "...") > width)
    VUtf8::popBack(cut);
  return cut + "...";
}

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
  setDifficultyText(players() ? int(players()->getDifficulty()) : 1);
  if (network())
    network()->resetPasswords();
  if (auto* dialog = getCreateServerDialog())
    dialog->showPlaceholder(localizedText(VantelLocalizedStrings::MultiplayerMenu_Lobby_Password).AsChar());
  difficultyLocked = false;
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (players() && levels && players()->getGameMode() == GameMode::Storymode &&
      players()->getCurrentLevelID() != levels->getStartingLevelID()) {
    fadeToDimmed(difficultyValue);
    difficultyLocked = true;
  }
  if (network() && network()->getCurrentNetworkMode() == NetworkMode::Internet) {
    setButton(Invite, true);
    buttons[Invite]->enabled = 0;
  }
  fitLobbyTexts();
  selectFormRow();
}

void MultiplayerMenu::showLobbyState(int n) {
  VantelNetworkManager* net = network();
  auto* dialog = getCreateServerDialog();
  switch (n) {
  case HostWaiting:
    buttons[Start]->enabled = 0;
    buttons[DifficultyUp]->enabled = 0;
    buttons[DifficultyDown]->enabled = 0;
    formActive = false;
    fadeOutFormHighlights();
    fadeToDimmed(confirmLabel);
    fadeToDimmed(difficultyValue);
    if (dialog) {
      for (VWindowBase* control : {dialog->serverNameControl, dialog->passwordControl})
        if (control)
          control->SetStatus(VItemStatus::Enabled, false);
      if (net && net->getPassword().IsEmpty() && dialog->passwordControl)
        dialog->passwordControl->SetText("");
    }
    fade(waitingText, Fade::In);
    player2Name.setText("");
    fade(player2Picture, Fade::Out);
    fade(player2Mark, Fade::Out);
    // Only an internet session can be advertised to a friend.
    buttons[Invite]->enabled =
        net && net->getCurrentNetworkMode() == NetworkMode::Internet && net->currentLobby.IsValid() ? 1 : 0;
    break;
  case ClientLobby:
    buttons[DifficultyUp]->enabled = 0;
    buttons[DifficultyDown]->enabled = 0;
    formActive = false;
    fadeOutFormHighlights();
    fadeToDimmed(confirmLabel);
    fadeToDimmed(difficultyValue);
    player2Name.setText(net ? net->playerName.AsChar() : "");
    fade(player2Name, Fade::In);
    fade(player2Picture, Fade::In);
    setButton(Ready, true);
    buttons[Ready]->enabled = 1;
    if (players())
      players()->setDifficulty(Difficulty::Enum(chosenDifficulty));
    openCreateServerDialog();
    dialog = getCreateServerDialog();
    if (dialog) {
      if (dialog->serverNameControl)
        dialog->serverNameControl->SetText(chosenSessionName.AsChar());
      if (dialog->passwordControl)
        dialog->passwordControl->SetText(net ? net->enteredPassword.AsChar() : "");
      for (VWindowBase* control : {dialog->serverNameControl, dialog->passwordControl})
        if (control)
          control->SetStatus(VItemStatus::Enabled, false);
    }
    setDifficultyText(chosenDifficulty);
    closeNameInputDialog();
    sessionList.hideSlider();
    player1Name.setText(net ? net->getServerName().AsChar() : "");
    fade(player1Name, Fade::In);
    break;
  case BothPlayers:
    fade(waitingText, Fade::Out);
    player1Name.setText(net ? net->getServerName().AsChar() : "");
    player2Name.setText(net ? net->getClientName().AsChar() : "");
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &player1Picture, &player2Picture, &player1Name, &player2Name})
      fade(*w, Fade::In);
    buttons[Invite]->enabled = 0;
    break;
  case ClientReady:
    fade(player2Mark, Fade::In);
    if (isSet(S::NetworkLobbyRunningAsServer))
      buttons[Start]->enabled = 1;
    buttons[Back]->enabled = 1;
    break;
  case InvitedClient: {
    openCreateServerDialog();
    dialog = getCreateServerDialog();
    setDifficultyText(players() ? int(players()->getDifficulty()) : 1);
    // The invited lobby's names, as read when the host answered.
    std::string lobbySessionName;
    if (net && net->getOnlineSession().getJoinedSession()) {
      const LobbySession& session = *net->getOnlineSession().getJoinedSession();
      lobbySessionName = session.sessionName;
      net->serverName = session.serverName.c_str();
    }
    if (dialog) {
      dialog->SetStatus(VItemStatus::Enabled, false);
      dialog->SetFocusItem(nullptr);
      if (dialog->serverNameControl)
        dialog->serverNameControl->SetText(lobbySessionName.c_str());
      if (dialog->passwordControl)
        dialog->passwordControl->SetText("");
    }
    player1Name.setText(net ? net->getServerName().AsChar() : "");
    player2Name.setText(net ? net->playerName.AsChar() : "");
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &lobbyBox, &player1Picture, &player2Picture, &nameField, &passwordField, &difficultyField,
             &confirmField, &difficultyValue, &player1Bar, &player2Bar, &player1Name, &player2Name})
      fade(*w, Fade::In);
    fadeToDimmed(confirmLabel);
    fadeToDimmed(difficultyValue);
    setButton(Back, true);
    setButton(Ready, true);
    setButton(DifficultyUp, true);
    setButton(DifficultyDown, true);
    buttons[DifficultyUp]->enabled = 0;
    buttons[DifficultyDown]->enabled = 0;
    break;
  }
  case MatchHost:
    fade(background, Fade::In);
    fade(title, Fade::In);
    setButton(Back, true);
    if (isSet(S::NetworkLobbyRunningAsServer)) {
      setButton(Invite, true);
      setButton(Start, true);
      buttons[Start]->enabled = 0;
    } else if (isSet(S::NetworkLobbyRunningAsClient)) {
      setButton(Ready, true);
    }
    if (net)
      net->serverName = net->playerName;
    player1Name.setText(net ? net->playerName.AsChar() : "");
    for (VantelGUIObjectAlphaBlenderPolicy* w : std::initializer_list<VantelGUIObjectAlphaBlenderPolicy*>{
             &player1Bar, &player2Bar, &player1Picture, &player1Name, &waitingText})
      fade(*w, Fade::In);
    break;
  default:
    break;
  }
  fitLobbyTexts();
}

void MultiplayerMenu::fitLobbyTexts() {
  // Names right of the pictures up to the bars' ends, shortened when
  // longer; the waiting text inside player 2's bar, smaller when wider.
  const float room =
      (player1Bar.relativeX + player1Bar.referenceWidth - player1Name.relativeX - kColumnGap) * xFactor();
  for (Name* name : {&player1Name, &player2Name})
    if (name->providerText().getLineCount() > 0) {
      const std::string text = name->providerText().getLine(0);
      const std::string fitted = fitToWidth(text, name->getFontObject(), room);
      if (fitted != text)
        name->setText(fitted.c_str());
    }
  fitWidth(waitingText, player2Bar.referenceWidth - 2.0f * kColumnGap);
}

// --- Session list -------------------------------------------------------------------

int MultiplayerMenu::levelNumberOf(int levelId) {
  VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (levels && levelId >= 0 && levelId < VantelLevelInfoManager::NUMBER_OF_LEVELS &&
      levelId < static_cast<int>(levels->levels.size()))
    return VantelLevelInfoManager::getGlobalLevelNumber(levels->getLevelDescription(levelId));
  return VantelLevelInfoManager::getGlobalLevelNumber(VantelLevelDescription());
}

MultiplayerMenu::SessionRow MultiplayerMenu::describeSession(const VantelSessionInfoDataObject& session) {
  SessionRow row;
  row.name = session.sessionName ? session.sessionName : "";
  char text[32];
  std::snprintf(text, sizeof text, "%iMS", session.ping);
  row.ping = text;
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
  const float f = xFactor();
  const std::string name = fitToWidth(row.name, font, kColumns[0].room() * f);
  const unsigned entry = sessionList.addMenuEntry(
      VantelLocalizedStrings::Enum(0), 0.0f, name.c_str(), kColumns[0].centre() - kSessionListX, 0.0f,
      VantelFont::Small, "textures/gui/elements/selection_mega.dds");
  sessionList.addAdditionalText(entry, row.ping.c_str(), columnOffset(1) * f);
  sessionList.addAdditionalText(entry, row.languageText, columnOffset(2) * f);
  sessionList.addAdditionalText(entry, row.difficultyText, columnOffset(3) * f);
  sessionList.addAdditionalText(entry, row.level.c_str(), columnOffset(4) * f);
  // Values wider than their columns (a long ping, a long word) are drawn
  // smaller.
  auto& columns = *sessionList.getEntry(entry);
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
  if (password) {
    showPasswordDialog(address, guid, lobby);
    return;
  }
  if (network()) {
    network()->enteredPassword = "";
    network()->connectToGameServer(address, guid, lobby);
  }
}

void MultiplayerMenu::showPasswordDialog(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid,
                                         CSteamID lobby) {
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
  if (result != VGUIManager::ID_OK && levelBeforeConnect >= 0) {
    if (players())
      players()->setCurrentLevelID(levelBeforeConnect);
    levelBeforeConnect = -1;
  }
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
  modalOpen = false;
  closeHostedDialog(passwordHost, passwordDialog);
}

// --- Dialogs ------------------------------------------------------------------------

VantelServerNameAndPasswordBox* MultiplayerMenu::getCreateServerDialog() const {
  return dynamic_cast<VantelServerNameAndPasswordBox*>(createServerDialog.GetPtr());
}

void MultiplayerMenu::openCreateServerDialog() {
  reopenScaledDialog(createServerHost, createServerDialog, kCreateServerBase);
  VantelServerNameAndPasswordBox* dialog = getCreateServerDialog();
  if (!dialog)
    return;
  dialog->SetPosition(920.0f * xFactor(), VantelScreenManager::sYOffset + 307.0f * yFactor());
  // The password field lies one form row (98) below the name field.
  if (dialog->passwordControl && dialog->serverNameControl)
    dialog->passwordControl->SetPosition(dialog->passwordControl->GetX(),
                                         dialog->serverNameControl->GetY() + 98.0f);
  dialog->SetFocusItem(dialog->serverNameControl);
  dialog->showPlaceholder(localizedText(VantelLocalizedStrings::MultiplayerMenu_Lobby_Password).AsChar());
}

void MultiplayerMenu::closeCreateServerDialog() {
  closeHostedDialog(createServerHost, createServerDialog);
}

void MultiplayerMenu::openNameInputDialog() {
  reopenScaledDialog(nameInputHost, nameInputDialog, kNameInputBase);
  if (!nameInputDialog)
    return;
  nameInputDialog->SetPosition(534.0f * xFactor(),
                               float(Vision::Video.GetYRes()) * 0.5f - 313.0f * yFactor());
  // The name field takes the keyboard only when the player asks for it.
  nameInputDialog->SetFocusItem(nullptr);
  if (VWindowBase* input = nameInputDialog->FindItem("NAME_INPUT"))
    input->SetText(network() ? network()->playerName.AsChar() : "");
}

void MultiplayerMenu::closeNameInputDialog() {
  closeHostedDialog(nameInputHost, nameInputDialog);
}

// --- Host form ----------------------------------------------------------------------

void MultiplayerMenu::buildFormHighlights() {
  if (!formHighlights.empty())
    return;
  for (int i = 0; i < FormRowCount; ++i) {
    VSmartPtr<Image> highlight = new Image(20);
    highlight->scaleToScreen = true;
    highlight->scaleWithResolution = true;
    useMenuFadeTime(*highlight);
    highlight->loadTexture("textures/gui/elements/selection_short.dds");
    highlight->setRelativeXPos(ScreenEdge::Absolute, 793.0f);
    highlight->setRelativeYPos(ScreenEdge::Top, 290.0f + 98.0f * float(i));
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
  for (int i = 0; i < static_cast<int>(formHighlights.size()); ++i)
    fade(*formHighlights[static_cast<std::size_t>(i)], i == row ? Fade::In : Fade::Out);
}

void MultiplayerMenu::nextFormRow() {
  formRow = formRow >= ConfirmRow ? NameRow : formRow + 1;
  if (formRow == DifficultyRow && difficultyLocked)
    formRow = ConfirmRow;
  selectFormRow();
}

void MultiplayerMenu::previousFormRow() {
  formRow = formRow <= NameRow ? ConfirmRow : formRow - 1;
  if (formRow == DifficultyRow && difficultyLocked)
    formRow = PasswordRow;
  selectFormRow();
}

void MultiplayerMenu::selectFormRow() {
  playSound(kSwitchSound);
  highlightFormRow(formRow);
  buttons[Back]->enabled = 1;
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
  sessionCreated = network()->createSession();
  if (auto* dialog = getCreateServerDialog())
    if (dialog->passwordControl) {
      dialog->passwordControl->SetText(network()->getPassword().AsChar());
      dialog->placeholderShown = false;
    }
}

void MultiplayerMenu::setDifficultyText(int difficulty) {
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

// --- Actions ------------------------------------------------------------------------

void NetworkBackButtonAction::executeAction() {
  VantelStateMachine& m = machine();
  if (m.isStateSet(S::SessionRunningScreen)) {
    m.unSetStates({S::SessionRunningScreen, S::NetworkLobbyRunningAsServer, S::NetworkLobbyRunningAsClient,
                   S::NetworkSessionPlayerJoined});
    m.setState(S::JoinGameScreen);
  } else if (m.isStateSet(S::MultiplayerMenu) && !m.isStateSet(S::JoinGameScreen)) {
    m.unSetState(S::MultiplayerMenu);
    m.setState(S::GameModeMenu);
  } else if (m.isStateSet(S::LocalMultiplayer) && m.isStateSet(S::SlotSelection)) {
    m.unSetStates({S::LocalMultiplayer, S::SlotSelection});
    m.setState(S::GameModeMenu);
  } else {
    m.unSetState(S::JoinGameScreen);
  }
  if (m.isStateSet(S::InvitationAccepted))
    m.resetStates({S::Mainmenu});
  if (network())
    network()->deInit(true, true);
}

void StarLocalCoopAction::executeAction() {
  const int mode = players() ? int(players()->getGameMode()) : 0;
  if (mode == GameMode::Storymode)
    machine().setStates({S::LocalMultiplayer, S::SlotSelection});
  else if (mode == GameMode::Freeplay)
    machine().setStates({S::LocalMultiplayer, S::DifficultySelectionMenu});
  machine().unSetState(S::MultiplayerMenu);
  if (players())
    players()->resetGlobalState();
}

void VantelSetDifficultyAction::executeAction() {
  if (players() && difficulty >= 0 && difficulty <= 2)
    players()->setDifficulty(Difficulty::Enum(difficulty));
}

void VantelSetNetworkModeAction::executeAction() {
  if (network())
    network()->setCurrentNetworkMode(NetworkMode::Enum(mode));
}

void VantelConnectAction::executeAction() {
  if (screen)
    screen->connectTo(address, guid, lobby, name, levelId, difficulty, password);
}

void VantelRefreshAction::executeAction() {
  if (network())
    network()->refreshSessionList();
}

void CreateServerAction::executeAction() {
  if (machine().isStateSet(S::Storymode))
    machine().setState(S::SlotSelection);
  else if (machine().isStateSet(S::Freeplay))
    machine().setState(S::SessionRunningScreen);
}

void VantelSetReadyAction::executeAction() {
  if (network())
    network()->setReadyToStartGame(ready);
}

void VantelStartGameAction::executeAction() {
  if (network())
    network()->startGame();
}

void VantelInvitePlayerAction::executeAction() {
  if (network() && network()->currentLobby.IsValid() && SteamFriends())
    SteamFriends()->ActivateGameOverlayInviteDialog(network()->currentLobby);
}

void SwitchMultiplayerDifficultyAction::executeAction() {
  if (!players())
    return;
  int d = int(players()->getDifficulty()) + (up ? 1 : -1);
  if (d > 2)
    d = 0;
  if (d < 0)
    d = 2;
  players()->setDifficulty(Difficulty::Enum(d));
  screen.setDifficultyText(d);
}

void ActivateTextFieldAction::executeAction() {
  VDialog* dialog = screen.getNameInputDialog();
  VWindowBase* control = dialog ? dialog->FindItem("NAME_INPUT") : nullptr;
  if (!dialog || !control)
    return;
  if (VantelInputManager::sLastUsedInputDevice == InputDevice::Pad && VantelInputManager::sGlobalManager) {
    const bool opened = SteamUtils() && SteamUtils()->ShowGamepadTextInput(
                                            k_EGamepadTextInputModeNormal,
                                            k_EGamepadTextInputLineModeSingleLine, "Player Name:", 11);
    VantelInputManager::GlobalManager().onScreenTextInput = opened;
    if (opened)
      return;
  }
  if (!screen.isPasswordDialogOpen())
    dialog->SetFocusItem(control);
}
