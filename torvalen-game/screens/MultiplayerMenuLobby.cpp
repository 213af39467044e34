// The multiplayer menu's session lobby: both players, waiting, ready and
// start, as the lobby's states change.
#include "screens/MultiplayerMenu.h"

#include "multiplayer/VantelDirectoryServerSession.h"
#include "screens/MultiplayerMenuSupport.h"

using namespace MultiplayerMenuSupport;

// Sets up the lobby's widgets, buttons and create-server dialog for lobby state n. Names and
// passwords come from the network manager and, for an invited client, from the joined session.
// Host and client lobbies freeze the form, so the difficulty arrows and fields only show what was
// chosen. Every case, and any unknown n, ends in fitLobbyTexts, so each name set here is shortened
// to its room. The network manager, the player manager and the dialog may be null and are checked
// before use.
void MultiplayerMenu::showLobbyState(int n) {
  VantelNetworkManager* net = network();
  auto* dialog = getCreateServerDialog();
  // In the lobby the host form only shows what was chosen.
  auto freezeForm = [this] {
    // Disabled and dimmed: a row other than the difficulty's chosen last
    // left them uninitialised, which shows them bright with keys that do
    // nothing.
    for (Button b : {DifficultyUp, DifficultyDown}) {
      buttons[b]->initialised = 1;
      buttons[b]->enabled = 0;
    }
    formActive = false;
    fadeOutFormHighlights();
    fadeToDimmed(confirmLabel);
    fadeToDimmed(difficultyValue);
  };
  switch (n) {
  case HostWaiting:
    // Start stays disabled while the host waits; it is enabled only once the client is ready.
    buttons[Start]->enabled = 0;
    freezeForm();
    if (dialog) {
      // While the host waits, the session name and password can no longer be edited.
      for (VWindowBase* control : {dialog->serverNameControl, dialog->passwordControl})
        if (control)
          control->SetStatus(VItemStatus::Enabled, false);
      // With no password set, the field is blanked instead of keeping whatever text it held, such
      // as a placeholder.
      if (net && net->getPassword().IsEmpty() && dialog->passwordControl)
        dialog->passwordControl->SetText("");
    }
    fade(waitingText, Fade::In);
    // Player 2's slot is cleared, so a host back to waiting shows no leftover client name, picture
    // or ready mark.
    player2Name.setText("");
    fade(player2Picture, Fade::Out);
    fade(player2Mark, Fade::Out);
    // Only an internet session can be advertised to a friend.
    buttons[Invite]->enabled =
        net && net->getCurrentNetworkMode() == NetworkMode::Internet && net->currentLobby.IsValid() ? 1 : 0;
    break;
  case ClientLobby:
    freezeForm();
    // In the client lobby, player 2 is this player, named from playerName, and player 1 is the
    // host.
    player2Name.setText(net ? net->playerName.AsChar() : "");
    fade(player2Name, Fade::In);
    fade(player2Picture, Fade::In);
    setButton(Ready, true);
    buttons[Ready]->enabled = 1;
    // The chosen difficulty is applied to the local player manager.
    if (players())
      players()->setDifficulty(Difficulty::Enum(chosenDifficulty));
    // The dialog is opened here and fetched again, because the pointer taken at the start may
    // still be null.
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
    // With both players in, there is no one left to invite.
    buttons[Invite]->enabled = 0;
    break;
  case ClientReady:
    fade(player2Mark, Fade::In);
    // Only the host gets Start when the client is ready; Back is enabled on either side.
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
      // serverName is overwritten with the host's name from the joined session before player 1's
      // name is read.
      net->serverName = session.serverName.c_str();
    }
    if (dialog) {
      // The whole dialog is disabled and loses its focus, so the invited client cannot type into
      // the host's fields.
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
    // The arrows are set up but disabled: they show the host's difficulty without changing it.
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
    // As host, the local player is the server, so serverName takes playerName.
    if (net)
      net->serverName = net->playerName;
    player1Name.setText(net ? net->playerName.AsChar() : "");
    // Player 2's picture and name stay hidden, and the waiting text shows until a client joins.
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
  // room is in screen pixels. With the bar at 100 and 500 wide and the name at 180, room is 420
  // minus kColumnGap reference pixels, multiplied by the x factor.
  for (Name* name : {&player1Name, &player2Name})
    if (name->providerText().getLineCount() > 0) {
      const std::string text = name->providerText().getLine(0);
      const std::string fitted = fitToWidth(text, name->getFontObject(), room);
      if (fitted != text)
        name->setText(fitted.c_str());
    }
  // The waiting text fits player 2's bar less a gap on each side; fitWidth applies the x factor
  // itself, unlike room above.
  fitWidth(waitingText, player2Bar.referenceWidth - 2.0f * kColumnGap);
}
