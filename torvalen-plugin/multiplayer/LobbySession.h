#pragma once
// The data of an online session's lobby: what a host writes into its lobby
// and what a searching or invited machine reads back. Lobby data is written
// by other machines, so reading checks every value before the game uses it:
// a lobby that fails a check is no session of this game and is skipped.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/SessionAdvertisement.h"
#include "online/CSteamID.h"

// What a host advertises in its lobby.
struct LobbySettings {
  CSteamID host;
  std::string sessionName;
  std::string serverName; // the host's player name
  int language = 0;
  int difficulty = 0;
  int levelId = 0;
  bool passwordSet = false;
  int gameMode = 0; // 1 story, anything else free play
};

// The keys and texts a host sets on its lobby, in the order it sets them.
// The advertisement ("broadcast") carries whether a password is needed,
// never the password: the host checks it when the joiner connects.
std::vector<std::pair<std::string, std::string>> lobbyDataOf(const LobbySettings& settings);

// A lobby read back and checked.
struct LobbySession {
  CSteamID host;
  SessionAdvertisement advertisement; // from "broadcast", cut like a LAN answer
  int gameMode = 0;                   // 1 story, 2 free play
  int levelId = 0;
  int difficulty = 0;
  std::string sessionName; // at most MAX_SESSION_NAME bytes
  std::string serverName;  // at most MAX_PLAYER_NAME bytes
};

// Longest texts taken from a lobby, in bytes (cut between UTF-8 characters):
// what a LAN advertisement carries, what the host form lets a host type,
// and what the join message's name field holds.
constexpr std::size_t MAX_BROADCAST = 63;
constexpr std::size_t MAX_SESSION_NAME = 55;
constexpr std::size_t MAX_PLAYER_NAME = 16;

// Reads one key of the lobby ("" when it is missing).
using LobbyDataReader = std::function<std::string(const char* key)>;
// Whether a level id is one of the game's levels on the level chain.
using LevelCheck = std::function<bool(int levelId)>;

// Whether a key that a host writes into its new lobby is still missing: the
// host has not finished writing it (or it is no session of this game).
bool isLobbyHalfWritten(const LobbyDataReader& data);

// The lobby as a session of this game, or nothing (with the reason in `why`)
// when its host id is no valid user, its advertisement is empty or of
// another game mode than its "gameMode", its level is not on the chain or
// its difficulty is not 0 to 2.
std::optional<LobbySession> readLobbySession(const LobbyDataReader& data, const LevelCheck& levelOnChain,
                                             std::string* why = nullptr);

// A decimal unsigned 64-bit number that fills the whole text; nothing for
// anything else (signs, spaces, overflow, other characters).
std::optional<std::uint64_t> parseUInt64(const std::string& text);

// Outside text (a command line, lobby data) as a log line shows it: at most
// MAX_ECHOED bytes, cut between UTF-8 characters, and then how long it was.
constexpr std::size_t MAX_ECHOED = 40;
std::string echoOf(const std::string& text);

// The lobby id of an invitation on the command line: the one token after
// "+connect_lobby" (an invalid id when there is none or it is no lobby id).
CSteamID lobbyOfCommandLine(const char* commandLine);
