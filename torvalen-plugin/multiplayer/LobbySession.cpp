/*
 * Turns a host's settings into lobby key/value pairs, and checks each key of a lobby read back
 * before it becomes a LobbySession. Numbers go through strict whole-text decimal parsers, and
 * texts are cut on UTF-8 boundaries. Each failed check returns nothing, with a reason. It also
 * takes an invited lobby id from the command line.
 */
#include "multiplayer/LobbySession.h"

#include <cctype>
#include <cstring>

namespace {

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 character.
std::string cutUtf8(std::string text, std::size_t bytes) {
  if (text.size() <= bytes)
    return text;
  std::size_t end = bytes;
  // Backs off over continuation bytes (10xxxxxx): cutting "aé" (61 C3 A9) to 2 bytes finds A9 at
  // index 2 and keeps "a".
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
  return text;
}

// A decimal int that fills the whole text.
std::optional<int> parseInt(const std::string& text) {
  // Nine digits at most keep the value below 1,000,000,000, under a 32-bit int's limit, so no
  // overflow check is needed; signs are refused.
  if (text.empty() || text.size() > 9)
    return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<LobbySession> refuse(std::string* why, const std::string& reason) {
  if (why)
    *why = reason;
  return std::nullopt;
}

} // namespace

std::vector<std::pair<std::string, std::string>> lobbyDataOf(const LobbySettings& s) {
  std::string name = s.sessionName;
  for (char& c : name) {
    // The name goes into both the advertisement and the "sessionName" key with every '|' replaced.
    if (c == '|')
      c = 'I';
  }
  // Any mode other than 1 is written as 2, so a reader sees one of two values.
  const int gameMode = s.gameMode == 1 ? 1 : 2;
  return {
      {"serverID", std::to_string(s.host.ConvertToUint64())},
      {"broadcast", formatSessionAdvertisement(name.c_str(), s.language, s.difficulty, s.levelId, s.passwordSet,
                                               gameMode, "")},
      {"gameMode", gameMode == 1 ? "story" : "freeplay"},
      {"levelID", std::to_string(s.levelId)},
      {"difficulty", std::to_string(s.difficulty)},
      {"sessionName", name},
      {"serverName", s.serverName},
  };
}

std::optional<std::uint64_t> parseUInt64(const std::string& text) {
  if (text.empty() || text.size() > 20)
    return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying: at value 1844674407370955161 the digit 5 still fits as
    // UINT64_MAX, while 6 would pass it and is refused.
    if (value > (UINT64_MAX - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool isLobbyHalfWritten(const LobbyDataReader& data) {
  // Every key a session needs; a host writes none of them empty.
  for (const char* key : {"serverID", "broadcast", "gameMode", "levelID", "difficulty", "sessionName"}) {
    if (data(key).empty())
      return true;
  }
  return false;
}

std::optional<LobbySession> readLobbySession(const LobbyDataReader& data, const LevelCheck& levelOnChain,
                                             std::string* why) {
  LobbySession session;
  const std::optional<std::uint64_t> host = parseUInt64(data("serverID"));
  // A missing or unparsable id falls to 0 and goes through the same check.
  session.host = CSteamID(host.value_or(0));
  if (!session.host.IsValid() || !session.host.IsIndividual())
    return refuse(why, "its host id is no user");

  const std::string broadcast = cutUtf8(data("broadcast"), MAX_BROADCAST);
  if (broadcast.empty())
    return refuse(why, "it advertises no session");
  session.advertisement = parseSessionString(broadcast.c_str());

  // Any value other than "story" reads as 2, and the lobby is kept only when its advertisement's
  // mode agrees.
  session.gameMode = data("gameMode") == "story" ? 1 : 2;
  if (session.advertisement.gameMode != session.gameMode)
    return refuse(why, "its game modes disagree");

  const std::optional<int> level = parseInt(data("levelID"));
  // An empty LevelCheck refuses every lobby, rather than letting an unchecked level through.
  if (!level || !levelOnChain || !levelOnChain(*level))
    return refuse(why, "its level is none of the game's");
  session.levelId = *level;

  const std::optional<int> difficulty = parseInt(data("difficulty"));
  // parseInt takes no sign, so only 0, 1 and 2 pass.
  if (!difficulty || *difficulty > 2)
    return refuse(why, "its difficulty is not 0 to 2");
  session.difficulty = *difficulty;

  session.sessionName = cutUtf8(data("sessionName"), MAX_SESSION_NAME);
  session.serverName = cutUtf8(data("serverName"), MAX_PLAYER_NAME);
  return session;
}

std::string echoOf(const std::string& text) {
  if (text.size() <= MAX_ECHOED)
    return text;
  // A 50-byte text shows as at most its first 40 bytes, then "... (50 bytes)".
  return cutUtf8(text, MAX_ECHOED) + "... (" + std::to_string(text.size()) + " bytes)";
}

CSteamID lobbyOfCommandLine(const char* commandLine) {
  if (!commandLine)
    return CSteamID();
  static const char kOption[] = "+connect_lobby";
  const char* at = std::strstr(commandLine, kOption);
  // The option stands alone: "+connect_lobbyX" is some other word.
  while (at && at[sizeof kOption - 1] != '\0' && !std::isspace(static_cast<unsigned char>(at[sizeof kOption - 1])))
    at = std::strstr(at + 1, kOption);
  if (!at)
    return CSteamID();
  // sizeof kOption - 1 is the option's 14 characters; the token is the next run of non-space
  // characters after it.
  const char* token = at + sizeof kOption - 1;
  while (*token && std::isspace(static_cast<unsigned char>(*token)))
    ++token;
  const char* end = token;
  while (*end && !std::isspace(static_cast<unsigned char>(*end)))
    ++end;
  const std::optional<std::uint64_t> id = parseUInt64(std::string(token, end));
  const CSteamID lobby(id.value_or(0));
  // A number that is no lobby id gives an invalid id, as a missing number does.
  return lobby.IsValid() && lobby.IsLobby() ? lobby : CSteamID();
}
