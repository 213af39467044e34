#pragma once

// What the front end asks of the network session, through the network
// manager: the machine's role and the messages and shutdowns the screens
// send. Every call does nothing without a network manager.
namespace FrontEndNetwork {

bool isServer();
bool isClient();
// Server: the client has finished loading the level.
bool hasOtherPlayerLoaded();
// The other player's name as this machine knows it; empty without a
// session.
const char* otherPlayerName();

void sendBackToShop();
void sendRestartLevel();
void sendPause(bool paused);
void sendQuitIntro();
// Server: the level states, both global states and the level-complete
// command; then, on continue, the continue command.
void sendLevelComplete();
void sendLevelCompleteContinue();
// Ends the session, telling the other machine.
void endSession();
// Ends the session and shuts the network peer down, once the goodbye to
// the other machine has gone (the game goes on meanwhile).
void endSessionAndPeer();
// The game ends (however it ends): a session that still runs, or whose
// goodbye to the other machine is still on its way, ends, and the peer
// stops once the goodbye has gone or the rest of its wait ran out: the one
// way out that waits for it.
void endSessionForExit();

} // namespace FrontEndNetwork
