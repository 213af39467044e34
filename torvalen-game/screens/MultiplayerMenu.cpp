/*
 * Runs the multiplayer front end: the mode choice (local, LAN, internet), the join list of found
 * sessions, the host form and the lobby views, all chosen by the global state machine. The
 * constructor builds every widget and gives each button a hidden and a shown state. It also maps
 * combinations of global states to local views, and enterLocalState switches between those views
 * through showScreen and showLobbyState. OnHandleCallback routes the network's found sessions, the
 * input and dialog updates, the cool-down after the gamepad keyboard and resolution changes. The
 * actions at the end are small commands hung on entries and buttons; most skip their work when
 * their target is missing.
 */
#include "screens/MultiplayerMenu.h"

#include <iterator>

#include "engine/input/VMousePC.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "multiplayer/VantelSessionInfoDataObject.h"
#include "online/SteamApi.h"
#include "screens/MultiplayerMenuSupport.h"
#include "screens/SharedMenuActions.h"

using namespace MultiplayerMenuSupport;

// --- Construction --------------------------------------------------------------------

MultiplayerMenu::MultiplayerMenu() : FrontEndScreen(NoLocalState) {
  // Registers textInputDismissed for Steam's gamepad-text-input-dismissed callback.
  SteamAPI_RegisterCallback(&textInputDismissed, GamepadTextInputDismissed_t::kCallbackId);
  // buttons[] points into buttonObjects, so all later code reaches a button by its Button index.
  for (int b = 0; b < ButtonCount; ++b)
    buttons[b] = &buttonObjects[b];
  // sessionFound is joined only if a network manager exists now; the destructor checks the same
  // way before it deregisters.
  if (network())
    network()->sessionFound.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);

  modeList.init(nullptr, 250.0f, ScreenEdge::Top, 80.0f);
  // Local and Back get a gap of 100, and the three mode rows get none between them.
  const struct {
    VantelLocalizedStrings::Enum label;
    float gap;
  } rows[ModeEntryCount] = {{VantelLocalizedStrings::MultiplayerMenu_MenuItem_Local, 100.0f},
                            {VantelLocalizedStrings::MultiplayerMenu_MenuItem_LAN, 0.0f},
                            {VantelLocalizedStrings::MultiplayerMenu_MenuItem_Internet, 0.0f},
                            {VantelLocalizedStrings::Common_Back, 100.0f}};
  // modeEntries keeps the indices that addMenuEntry returns, so the actions and the enable and
  // disable calls below address entries by ModeEntry.
  for (int e = 0; e < ModeEntryCount; ++e)
    modeEntries[e] =
        modeList.addMenuEntry(rows[e].label, rows[e].gap, nullptr, 0.0f, 0.0f, VantelFont::Medium, VString());
  // An entry can carry several actions. LAN and Internet both open the join screen, set difficulty
  // 1 and pick their network mode. Back first steps the state machine back and then ends any
  // network session.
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
  // The list shows with MultiplayerMenu alone. It hides on the main menu and whenever join,
  // session running or slot selection is stacked on MultiplayerMenu.
  modeList.addMenuVisibleGlobalState({S::MultiplayerMenu});
  modeList.addMenuInVisibleGlobalState({S::Mainmenu});
  modeList.addMenuInVisibleGlobalState({S::MultiplayerMenu, S::JoinGameScreen});
  modeList.addMenuInVisibleGlobalState({S::MultiplayerMenu, S::SessionRunningScreen});
  modeList.addMenuInVisibleGlobalState({S::MultiplayerMenu, S::SlotSelection});
  modeList.setActive(true);
  modeList.setSelectedToFirstElement();

  // The session list is visible only on the join screen. Its slider starts blocked and hidden, and
  // enterLocalState keeps it that way on the mode, host and busy views.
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
  // Example: a box 600 wide gets x = 80 - 300 = -220 from the centre, so it spans -220 to 380 and
  // its middle is 80.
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
  // A y of -1 in the table means "centre in the form row", while the player bars give fixed
  // heights. Because formRowY(row) uses the table index, the first four entries' positions are
  // their form rows.
  for (int row = 0; row < int(std::size(form)); ++row) {
    Image& image = *form[row].image;
    placeImage(image, form[row].texture, 0.0f, 0.0f);
    // Example: with a row height of 80 and an image 60 high, y = formRowY(row) + 10, which leaves
    // 10 above and 10 below.
    const float y =
        form[row].y >= 0.0f ? form[row].y : formRowY(row) + (kFormRowHeight - image.referenceHeight) * 0.5f;
    // Every form image is centred on kFormCentreX. Both bars share one texture, so they get the
    // same x.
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
  // iconCell fills column and cellRow with the atlas cell of PreviousPage's pad icon. Both pad
  // icons show it because updateInput opens the pad keyboard on that input for both the name and
  // the password row.
  TorvalenGUIButton::iconCell(InputActions::PreviousPage, column, cellRow);
  for (auto [icon, row] :
       {std::pair{&namePadIcon, int(NameRow)}, std::pair{&passwordPadIcon, int(PasswordRow)}}) {
    // Both icons take the name field's x, so they stand in one column 74 left of the fields.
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
  // kColumns[c] supplies each header's centre, so columns[] must list the headers in kColumns'
  // order.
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
  // Both names use one x, taken from player 1's bar and picture. This works because the two bars
  // were given the same x above.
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
    // hiddenState and shownState keep the indices that addState returns, and setButton forces one
    // or the other. Every button starts forced into its hidden state.
    hiddenState[b] = button.addState({}, table[b].x, table[b].y, 0.0f, Vantel::MenuBlendTime, false);
    shownState[b] = button.addState({}, table[b].x, table[b].y, 1.0f, Vantel::MenuBlendTime, true);
    button.forceState(hiddenState[b]);
  }
  // This runs after the loop, once init has set up NameEdit's plate.
  sessionTitle.setRelativeXPos(ScreenEdge::Absolute,
                               kNameEditX + buttons[NameEdit]->plate.referenceWidth + kSessionTitleGap);
  buttons[Back]->addAction(new NetworkBackButtonAction());
  // Refresh empties the list before asking the network again, so rows from the last search don't
  // stay among the ones that sessionFound reports next.
  buttons[Refresh]->addAction(new ClearSessionListAction(*this));
  buttons[Refresh]->addAction(new VantelRefreshAction());
  buttons[Create]->addAction(new CreateServerAction());
  // Example with Freeplay set: CreateServerAction sets SessionRunningScreen, then JoinGameScreen
  // is dropped. That leaves {MultiplayerMenu, SessionRunningScreen}, which is the HostForm slot.
  buttons[Create]->addAction(new VantelUnSetStateAction(S::JoinGameScreen));
  buttons[Start]->addAction(new VantelStartGameAction());
  buttons[Invite]->addAction(new VantelInvitePlayerAction());
  buttons[Ready]->addAction(new VantelSetReadyAction(true));
  // Ready disables itself after sending, so it works once. showScreen(false) and the mode-choice
  // and join views enable it again.
  buttons[Ready]->addAction(new VantelSetButtonEnabledAction(*buttons[Ready], false));
  buttons[NameEdit]->addAction(new ActivateTextFieldAction(*this));
  buttons[DifficultyUp]->addAction(new SwitchMultiplayerDifficultyAction(*this, true));
  buttons[DifficultyDown]->addAction(new SwitchMultiplayerDifficultyAction(*this, false));

  setDefaultLocalState(Hidden);
  // Each combination of global states selects a local view. Connecting, ConnectionLost and
  // IncorrectPassword all lead to JoinBusy, and the server and client lobbies share BothPlayers
  // and ClientReady.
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
  // Every slot is added with Hidden as its third argument.
  for (const auto& slot : slots)
    addStateSlot(slot.states, slot.local, Hidden);
}

MultiplayerMenu::~MultiplayerMenu() {
  // Callback2 and Callback3 are registered only on demand (in enterLocalState and
  // onGamepadTextInputDismissed), so both are deregistered here whatever state the menu ends in.
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  if (network())
    network()->sessionFound.DeregisterCallback(this);
  // Each dialog host is deactivated only if it exists.
  if (passwordHost)
    passwordHost->SetActivate(false);
  if (createServerHost)
    createServerHost->SetActivate(false);
  if (nameInputHost)
    nameInputHost->SetActivate(false);
}

// Returns the form's eight images for the places that fade them all together. The host view fades
// in every one of them except player2Picture.
std::vector<MultiplayerMenu::Image*> MultiplayerMenu::formImages() {
  return {&nameField,  &passwordField, &difficultyField, &confirmField,
          &player1Bar, &player2Bar,    &player1Picture,  &player2Picture};
}

void MultiplayerMenu::setButton(Button b, bool shown) {
  buttons[b]->forceState(shown ? shownState[b] : hiddenState[b]);
}

// --- Frame --------------------------------------------------------------------------

void MultiplayerMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // A null event is ignored.
  if (!data)
    return;
  // sessionFound is compared first, and only when a network exists. Its data object is a
  // VantelSessionInfoDataObject, and each one becomes one row.
  if (network() && data->m_pSender == &network()->sessionFound) {
    addSessionRow(*static_cast<VantelSessionInfoDataObject*>(data));
  } else if (data->m_pSender == &Vantel::VantelCallback2) {
    // The password dialog is finished only once it reports a non-zero result, which is then passed
    // on.
    if (modalOpen && passwordDialog && passwordDialog->GetDialogResult() != 0)
      finishPasswordDialog(passwordDialog->GetDialogResult());
    // The host's lobby is made while the host already waits: the invite
    // button becomes usable when it exists (and not after it was left).
    if (currentLocalState == HostWaiting && network())
      buttons[Invite]->enabled =
          network()->getCurrentNetworkMode() == NetworkMode::Internet && network()->currentLobby.IsValid()
              ? 1
              : 0;
    // Form input is read on each Callback2 event, after the dialog and invite checks.
    updateInput();
  } else if (data->m_pSender == &Vantel::VantelCallback3) {
    // Callback3 is registered only while the text-input cool-down runs.
    runTextInputCoolDown();
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    // Only the background is re-centred; the other widgets keep their places.
    recentreFullScreen(background);
  }
}

void MultiplayerMenu::onGamepadTextInputDismissed(GamepadTextInputDismissed_t* event) {
  // A cancelled input copies nothing, but it still starts the cool-down below.
  if (event && event->submitted) {
    // The 11 bytes match the 11 passed to ShowGamepadTextInput. The last byte is forced to null,
    // so at most 10 characters reach the field, even if the call fails or fills the buffer.
    char text[11] = {};
    if (SteamUtils())
      SteamUtils()->GetEnteredGamepadTextInput(text, sizeof text);
    text[sizeof text - 1] = '\0';
    VWindowBase* control = nullptr;
    // The target depends on the view. The join screen writes to the name input dialog. Session
    // running writes to the server-name or password control, chosen by formRow. In other rows or
    // views nothing is written.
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
  // The check keeps a second dismissal from registering twice. The cool-down restarts at its full
  // length either way.
  if (!Vantel::VantelCallback3.IsRegistered(this))
    Vantel::VantelCallback3.RegisterCallback(this);
  textInputCoolDown = TEXT_INPUT_COOL_DOWN;
}

void MultiplayerMenu::runTextInputCoolDown() {
  // Example: with a cool-down of 0.5 and frames 0.2 apart, the third call reaches -0.1 and ends
  // it.
  textInputCoolDown -= Vantel::MenuTimer ? Vantel::MenuTimer->GetTimeDifference() : 0.0f;
  if (textInputCoolDown > 0.0f)
    return;
  // When the cool-down ends, this clears onScreenTextInput and sets Back's initialised to 1 again,
  // since updateInput sets it to 0 while the pad keyboard is open. Then it stops listening.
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
  // Everything below works on the form and runs only while formActive is set.
  if (!formActive)
    return;
  // Down wins over up, and up wins over everything else. The pad's page button on the name or
  // password row counts only while accept is not pressed.
  if (input->downPressed != 0.0f) {
    nextFormRow();
  } else if (input->upPressed != 0.0f) {
    previousFormRow();
  } else if (input->acceptPressed == 0.0f) {
    if (VantelInputManager::sLastUsedInputDevice == InputDevice::Pad && input->previousPage != 0.0f &&
        (formRow == NameRow || formRow == PasswordRow)) {
      VantelServerNameAndPasswordBox* dialog = getCreateServerDialog();
      // If the pad keyboard can't open, the matching dialog control gets the focus instead. Back's
      // initialised stays 0 only while the keyboard is open.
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
    // The rectangle is passed as top, left, bottom, right, so y comes before x.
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
// The join list, the host form and the lobby fill their views in files of
// their own (MultiplayerMenuJoinList, MultiplayerMenuHostForm,
// MultiplayerMenuLobby).

void MultiplayerMenu::enterLocalState(int n) {
  const int previous = currentLocalState;
  // currentLocalState holds n only during this call, so showScreen and showLobbyState see the new
  // view. It gets its previous value back at the end.
  currentLocalState = n; // showScreen looks at the new state
  // Client lobbies drop any saved level. Going back to join, mode choice or hidden restores a
  // saved level once. Example: with 3 saved, entering JoinScreen sets level 3 and the field to -1,
  // so a second entry sets nothing.
  if (n == ClientLobby || n == InvitedClient) {
    levelBeforeConnect = -1;
  } else if ((n == JoinScreen || n == ModeChoice || n == Hidden) && levelBeforeConnect >= 0) {
    if (players())
      players()->setCurrentLevelID(levelBeforeConnect);
    levelBeforeConnect = -1;
  }
  // Callback2 drives the form, the password dialog and Invite on every visible view.
  // showScreen(false) deregisters it.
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
    // The list and the name dialog close here even though showScreen has just shown the view.
    if (isSet(S::SlotSelection)) {
      // The save-slot screen is in front.
      fade(title, Fade::Out);
      fade(modeBox, Fade::Out);
      clearSessionList();
      closeNameInputDialog();
    }
    if (n == ModeChoice) {
      // Internet is enabled first and disabled again when no Steam user is logged on, so each
      // entry to the mode choice checks afresh.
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
  // The client lobby uses showScreen's host-form layout, but without the create-server dialog,
  // before the lobby view is applied.
  case ClientLobby:
    showScreen(true);
    showLobbyState(n);
    break;
  // These views don't call showScreen. They keep what the previous view put up and change only
  // what showLobbyState changes.
  case HostWaiting:
  case BothPlayers:
  case ClientReady:
  case InvitedClient:
  case MatchHost:
    showLobbyState(n);
    break;
  // This view hides the four join-screen buttons, blocks the slider and closes the list and the
  // name dialog; nothing is faded in.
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
  // An accepted invitation brings back only the background and the title.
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
  // Hiding tears everything down: it fades every widget out, hides all buttons, closes the dialogs
  // and empties the list. Start, Ready, Invite and the arrows are enabled again, so the next view
  // starts with them usable.
  if (!show) {
    Vantel::VantelCallback2.DeregisterCallback(this);
    // An open password dialog is ended before the widgets fade.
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
  // The background and the title are always shown. Everything else depends on the view that
  // enterLocalState has just put into currentLocalState.
  fade(background, Fade::In);
  fade(title, Fade::In);
  const int n = currentLocalState;
  // The mode choice hides all join and lobby widgets and buttons, puts the list back on its first
  // entry and closes both dialogs.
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
    // formHighlights, filled here, is what updateInput tests for mouse rows and the confirm click.
    buildFormHighlights();
  }
}

// --- Actions ------------------------------------------------------------------------

void NetworkBackButtonAction::executeAction() {
  VantelStateMachine& m = machine();
  // The branches are tried in order. A running session goes back to the join screen.
  // MultiplayerMenu on its own goes to the game-mode menu. Local co-op in slot selection goes to
  // the game-mode menu too. Anything else just drops JoinGameScreen, which for example turns
  // {MultiplayerMenu, JoinGameScreen} back into the mode choice.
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
  // An accepted invitation ends at the main menu whichever branch ran. The network is shut down
  // whenever it exists.
  if (m.isStateSet(S::InvitationAccepted))
    m.resetStates({S::Mainmenu});
  if (network())
    network()->deInit(true, true);
}

void StarLocalCoopAction::executeAction() {
  // Without player data the mode is 0. Story mode goes to slot selection, free play to difficulty
  // selection, and any other mode only leaves the multiplayer menu.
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
  // Only 0 to 2 are applied; any other value leaves the difficulty as it was.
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
  // Story mode first picks a save slot, and free play goes straight to the host form. With neither
  // set, nothing changes here.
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
  // The invite overlay opens only when a valid lobby and Steam friends are both available.
  if (network() && network()->currentLobby.IsValid() && SteamFriends())
    SteamFriends()->ActivateGameOverlayInviteDialog(network()->currentLobby);
}

void SwitchMultiplayerDifficultyAction::executeAction() {
  if (!players())
    return;
  // The value wraps around. Example: 2 up gives 3, which becomes 0, and 0 down gives -1, which
  // becomes 2.
  int d = int(players()->getDifficulty()) + (up ? 1 : -1);
  if (d > 2)
    d = 0;
  if (d < 0)
    d = 2;
  players()->setDifficulty(Difficulty::Enum(d));
  // The value label is updated with the same number that was stored.
  screen.setDifficultyText(d);
}

void ActivateTextFieldAction::executeAction() {
  VDialog* dialog = screen.getNameInputDialog();
  VWindowBase* control = dialog ? dialog->FindItem("NAME_INPUT") : nullptr;
  if (!dialog || !control)
    return;
  // With a pad as the last device, the Steam keyboard is tried first, and onScreenTextInput
  // records whether it opened. If it fails, the control gets the focus as it would with a
  // keyboard, unless the password dialog is open.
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
