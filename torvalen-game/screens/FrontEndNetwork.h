#pragma once

// What the front end asks of the network session: the machine's role, the
// server's command messages to the client and the end of a session. Every
// call does nothing without a session (or, for the commands, as a client).
namespace FrontEndNetwork {

bool isServer();
bool isClient();
// A payload-free server command (ServerCommand::Enum) to the joined client.
void sendServerCommand(int command);
// A payload-free client command (ClientCommand::Enum) to the server.
void sendClientCommand(int command);
// Server: the client has finished loading the level.
bool hasOtherPlayerLoaded();
// Tells the other machine that this player paused (true) or resumed.
void sendPause(bool paused);
// The other player's name as this machine knows it; empty without a
// session or while the session has not told it.
const char* otherPlayerName();
// Ends the session: the other machine is told, the peer stops and this
// machine has no network role any more.
void endSession();

} // namespace FrontEndNetwork
