#pragma once
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "net/RakNetGUID.h"
#include "net/SystemAddress.h"
#include "online/CSteamID.h"
#include "online/SteamCallback.h"
#include "online/SteamEvents.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTorvalenMenu.h"
#include "screens/FrontEndScreen.h"
#include "screens/NetworkDialogs.h"
#include "screens/TorvalenGUIButton.h"

class VantelSessionInfoDataObject;
class VisFont_cl;

// The front end of two-player games. One screen with the views the global
// states choose: the mode choice (local, LAN, internet, back), the join
// screen (the sessions found, refresh, create, back and the player's name),
// the host form (session name, password, difficulty, confirm) and the
// session lobby (both players, waiting, ready, start, invite).
class MultiplayerMenu : public FrontEndScreen {
public:
  // The value no local state has: the first state change always applies.
  static constexpr int NoLocalState = -1;
  enum LocalState {
    Hidden = 0,
    ModeChoice = 1,
    JoinScreen = 2,
    HostForm = 3,
    HostWaiting = 4,
    ClientLobby = 5,
    BothPlayers = 6,
    ClientReady = 7,
    JoinBusy = 8, // connecting, connection lost or wrong password
    Invited = 9,
    InvitedClient = 10,
    MatchHost = 11,
  };
  enum Button {
    Back,
    Refresh,
    Create,
    Start,
    DifficultyUp,
    DifficultyDown,
    Ready,
    NameEdit,
    Invite,
    ButtonCount
  };
  enum ModeEntry { LocalEntry, LANEntry, InternetEntry, BackEntry, ModeEntryCount };
  enum FormRow { NameRow = 0, PasswordRow = 1, DifficultyRow = 2, ConfirmRow = 3, FormRowCount = 4 };

  using Image = VantelImage<VantelGUIObjectAlphaBlenderPolicy>;
  using AutoImage = VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy>;
  using Label = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy>;
  using Name = VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>;

  MultiplayerMenu();
  ~MultiplayerMenu() override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // What a session row shows.
  struct SessionRow {
    std::string name;
    std::string ping;  // "%iMS"
    std::string level; // the global level number
    VantelLocalizedStrings::Enum languageText;
    VantelLocalizedStrings::Enum difficultyText;
    bool locked = false;
  };
  static SessionRow describeSession(const VantelSessionInfoDataObject& session);
  // The global level number of a level id; ids without a level give the
  // number of an empty description.
  static int levelNumberOf(int levelId);

  // Session list (join screen).
  void addSessionRow(const VantelSessionInfoDataObject& session);
  void clearSessionList();
  unsigned getSessionCount() const { return sessionList.getNumberOfEntries(); }
  // Chooses a row: connects, after asking for the password when needed.
  void connectTo(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid, CSteamID lobby,
                 const VString& name, int levelId, int difficulty, bool password);
  // The password dialog over the join screen; its answer is taken in a
  // later frame (the frame loop does not wait for it).
  void showPasswordDialog(const RakNet::SystemAddress& address, const RakNet::RakNetGUID& guid,
                          CSteamID lobby);
  bool isPasswordDialogOpen() const { return modalOpen; }
  VDialog* getPasswordDialog() const { return passwordDialog.GetPtr(); }

  // The dialogs.
  void openCreateServerDialog();
  void closeCreateServerDialog();
  void openNameInputDialog();
  void closeNameInputDialog();
  VantelServerNameAndPasswordBox* getCreateServerDialog() const;
  VDialog* getNameInputDialog() const { return nameInputDialog.GetPtr(); }

  // The host form.
  void buildFormHighlights();
  void freeFormHighlights();
  void fadeOutFormHighlights();
  void nextFormRow();
  void previousFormRow();
  void selectFormRow();
  void highlightFormRow(int row);
  void setDifficultyText(int difficulty);
  // Creates the session from the form, once.
  void confirmForm();
  int getFormRow() const { return formRow; }
  bool isFormActive() const { return formActive; }
  bool isDifficultyLocked() const { return difficultyLocked; }
  // The menu input of this frame (mode choice back key; the form's rows).
  void updateInput();
  // The on-screen keyboard was closed: a submitted text goes into the field
  // of the current view, and the back button stays unusable for a second
  // (the key that closed the keyboard must not also leave the screen).
  void onGamepadTextInputDismissed(GamepadTextInputDismissed_t* event);
  float getTextInputCoolDown() const { return textInputCoolDown; }
  // How long the back button rests after the on-screen keyboard, in seconds.
  static constexpr float TEXT_INPUT_COOL_DOWN = 1.0f;

  // The session list's columns in reference pixels: the session's name,
  // ping, language, difficulty, level and lock. Each heading is centred over
  // its column and each row's value in it; a text wider than its column
  // (less the gap) is drawn smaller (the headings all alike, values) or
  // shortened (names).
  struct Column {
    float left, right;
    constexpr float centre() const { return (left + right) * 0.5f; }
    constexpr float room() const { return right - left - kColumnGap; }
  };
  static constexpr float kColumnGap = 16.0f;
  // A session's name of eleven letters fits its column at the font's size,
  // the English headings at 0.91 of it, all alike.
  static constexpr Column kColumns[6] = {{400.0f, 706.0f},   {706.0f, 856.0f},   {856.0f, 1062.0f},
                                         {1062.0f, 1256.0f}, {1256.0f, 1377.0f}, {1377.0f, 1530.0f}};
  // Where the session list's rows start (the list's x, 430 left of the
  // screen's centre), the frame around the list and the scroll bar beside
  // the rows, inside the frame.
  static constexpr float kSessionListX = 530.0f;
  static constexpr float kSessionFrameX = 368.0f, kSessionFrameY = 186.0f;
  static constexpr float kSliderX = 1536.0f, kSliderY = 350.0f;
  // The name button over the list and the heading "Open Games" right of it.
  static constexpr float kNameEditX = 427.0f, kNameEditY = 217.0f;
  static constexpr float kSessionTitleGap = 40.0f;
  // The host form: its rows' highlights (640 wide) start at kFormX, every
  // row's field is centred on the highlight; row i's highlight is at
  // kFormRowY + kFormRowStep x i. The player bars (692 and 790) below them
  // are centred on the same line.
  static constexpr float kFormX = 793.0f, kFormWidth = 640.0f;
  static constexpr float kFormCentreX = kFormX + kFormWidth * 0.5f;
  static constexpr float kFormRowY = 290.0f, kFormRowStep = 98.0f, kFormRowHeight = 72.0f;
  static constexpr float formRowY(int row) { return kFormRowY + kFormRowStep * float(row); }
  // Where a line of the form's font starts for it to stand in the middle of
  // a 72-pixel row.
  static constexpr float kFormTextY = 11.0f;
  // The box around the form and the lobby, down to below player 2's bar.
  static constexpr float kLobbyBoxX = 758.0f, kLobbyBoxY = 245.0f, kLobbyBoxHeight = 670.0f;
  // A column's middle as an offset from the name's (where a row's further
  // texts and images are placed from).
  static constexpr float columnOffset(int column) { return kColumns[column].centre() - kColumns[0].centre(); }

  bool isButtonShown(Button b) const { return buttons[b]->getCurrentState() == shownState[b]; }
  TorvalenGUIButton& button(Button b) { return *buttons[b]; }

  // The chosen session, for the client lobby.
  int chosenDifficulty = 1;
  VString chosenSessionName;
  // The player's own level while a connection to a session is tried (-1
  // when none is).
  int levelBeforeConnect = -1;

  AutoImage background{10};
  AutoImage lobbyBox{20};
  AutoImage modeBox{20};
  Image sessionFrame{20};
  Image nameField{30}, passwordField{30}, difficultyField{30}, confirmField{30};
  Image player1Bar{30}, player2Bar{30}, player1Picture{30}, player2Picture{30}, player2Mark{30};
  Image namePadIcon{30}, passwordPadIcon{30};
  std::vector<VSmartPtr<Image>> formHighlights;
  Label title{100}, sessionTitle{100};
  Label columnName{100}, columnPing{100}, columnLanguage{100}, columnDifficulty{100}, columnLevel{100},
      columnPassword{100};
  Label confirmLabel{100}, waitingText{100}, difficultyValue{100};
  Name player1Name{100}, player2Name{100};
  VantelTorvalenMenu modeList;
  VantelTorvalenMenu sessionList;
  TorvalenGUIButton* buttons[ButtonCount] = {};

protected:
  void enterLocalState(int n) override;

private:
  void showScreen(bool show);
  void showJoinScreen();
  void showHostForm();
  void showLobbyState(int n);
  // Each column heading fits its column: when one is wider than its column
  // (a long word, a wide font), every heading is drawn as much smaller.
  void fitColumnHeadings();
  // The players' names and the waiting text fit their bars.
  void fitLobbyTexts();
  void setButton(Button b, bool shown);
  void finishPasswordDialog(int result);
  void endPasswordDialog();
  std::vector<Image*> formImages();

  // One frame of the rest after the on-screen keyboard.
  void runTextInputCoolDown();

  SteamCallback<MultiplayerMenu, GamepadTextInputDismissed_t> textInputDismissed{
      this, &MultiplayerMenu::onGamepadTextInputDismissed};
  float textInputCoolDown = 0.0f;
  TorvalenGUIButton buttonObjects[ButtonCount] = {
      TorvalenGUIButton(100), TorvalenGUIButton(100), TorvalenGUIButton(100),
      TorvalenGUIButton(100), TorvalenGUIButton(100), TorvalenGUIButton(100),
      TorvalenGUIButton(100), TorvalenGUIButton(100), TorvalenGUIButton(50)};
  int hiddenState[ButtonCount] = {};
  int shownState[ButtonCount] = {};
  unsigned modeEntries[ModeEntryCount] = {};
  int formRow = 0;
  bool formActive = false;
  bool modalOpen = false;
  bool difficultyLocked = false;
  bool sessionCreated = false;
  VSmartPtr<VantelGUIMainContext> createServerHost;
  VSmartPtr<VantelGUIMainContext> nameInputHost;
  VSmartPtr<VantelGUIMainContext> passwordHost;
  VSmartPtr<VDialog> createServerDialog;
  VSmartPtr<VDialog> nameInputDialog;
  VSmartPtr<VDialog> passwordDialog;
  RakNet::SystemAddress pendingAddress;
  RakNet::RakNetGUID pendingGuid;
  CSteamID pendingLobby;
};

// The mode choice's back entry and the back button: one step back, out of
// the session (the network manager ends it).
class NetworkBackButtonAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Local co-op on one machine: the slot selection (story) or the difficulty
// (free play) for two players.
class StarLocalCoopAction : public VantelActionBase {
public:
  void executeAction() override;
};

class VantelSetDifficultyAction : public VantelActionBase {
public:
  explicit VantelSetDifficultyAction(int difficulty) : difficulty(difficulty) {}
  void executeAction() override;
  int difficulty;
};

class VantelSetNetworkModeAction : public VantelActionBase {
public:
  explicit VantelSetNetworkModeAction(int mode) : mode(mode) {}
  void executeAction() override;
  int mode;
};

// One session row: connects to its session.
class VantelConnectAction : public VantelActionBase {
public:
  void executeAction() override;
  CSteamID lobby;
  MultiplayerMenu* screen = nullptr;
  RakNet::SystemAddress address;
  RakNet::RakNetGUID guid;
  VString name;
  int levelId = 0;
  int difficulty = 0;
  bool password = false;
};

class ClearSessionListAction : public VantelActionBase {
public:
  explicit ClearSessionListAction(MultiplayerMenu& screen) : screen(screen) {}
  void executeAction() override { screen.clearSessionList(); }
  MultiplayerMenu& screen;
};

class VantelRefreshAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Create: the slot selection first in story mode, the host form at once in
// free play.
class CreateServerAction : public VantelActionBase {
public:
  void executeAction() override;
};

class VantelSetReadyAction : public VantelActionBase {
public:
  explicit VantelSetReadyAction(bool ready) : ready(ready) {}
  void executeAction() override;
  bool ready;
};

class VantelSetButtonEnabledAction : public VantelActionBase {
public:
  VantelSetButtonEnabledAction(TorvalenGUIButton& button, bool enabled) : button(button), enabled(enabled) {}
  void executeAction() override { button.enabled = enabled ? 1 : 0; }
  TorvalenGUIButton& button;
  bool enabled;
};

class VantelStartGameAction : public VantelActionBase {
public:
  void executeAction() override;
};

class VantelInvitePlayerAction : public VantelActionBase {
public:
  void executeAction() override;
};

class SwitchMultiplayerDifficultyAction : public VantelActionBase {
public:
  SwitchMultiplayerDifficultyAction(MultiplayerMenu& screen, bool up) : screen(screen), up(up) {}
  void executeAction() override;
  MultiplayerMenu& screen;
  bool up;
};

// The name-edit button: the player-name field takes the keyboard.
class ActivateTextFieldAction : public VantelActionBase {
public:
  explicit ActivateTextFieldAction(MultiplayerMenu& screen) : screen(screen) {}
  void executeAction() override;
  MultiplayerMenu& screen;
};
