// torvalen-online: sets up fixtures in an online hub and prints its state.
#include "online/CSteamID.h"
#include "online/OnlineSettings.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/RemoteStorageFolder.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using online::HubDatabase;

namespace {

// Printed to stdout for --help and to stderr after every usage problem.
const char* const kUsage = R"(usage: torvalen-online [--hub DIR] COMMAND [ARGUMENTS]

The hub is DIR, else $TORVALEN_ONLINE_HUB, else the default hub folder.
Accounts are account numbers (1, 2, ...); lobbies are ids as "lobby" prints them.

commands:
  init                              create the hub when it is missing
  user ACCOUNT [--persona NAME] [--online|--offline]
                                    add or change a user
  friends ACCOUNT ACCOUNT           make two users friends
  board NAME [--ascending]          define a leaderboard (best score highest unless --ascending)
  remove-board NAME                 remove a leaderboard and its entries
  score BOARD ACCOUNT SCORE         set a leaderboard entry
  stat ACCOUNT NAME VALUE           set a statistic
  achievement ACCOUNT NAME          unlock an achievement
  lobby OWNER [KEY=VALUE ...]       create a lobby that no process owns; prints its id
  invite FROM TO LOBBY              leave an invitation of FROM for TO (a friend of FROM's)
  accept TO LOBBY                   TO accepts the invitations to LOBBY (as TO's overlay
                                    would): TO's game follows it
  dump                              print the hub's state
)";

// Exit code 2 marks a malformed command line, apart from the 1 that fail returns when the hub
// itself refuses.
int usage(const std::string& problem) {
  std::cerr << "torvalen-online: " << problem << "\n\n" << kUsage;
  return 2;
}

// Accepts text only when std::stoll consumes all of it and the value lies in [low, high]. For
// example, "12x" stops after 2 of 3 characters and is refused. Values beyond long long make stoll
// throw, which is caught here and also gives nullopt.
std::optional<std::int64_t> parseInteger(const std::string& text, std::int64_t low, std::int64_t high) {
  if (text.empty())
    return std::nullopt;
  std::size_t used = 0;
  try {
    long long v = std::stoll(text, &used, 10);
    if (used != text.size() || v < low || v > high)
      return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Account 0 is refused; the upper bound is CSteamID::kNumberMask.
std::optional<std::uint64_t> parseAccount(const std::string& text) {
  auto v = parseInteger(text, 1, static_cast<std::int64_t>(CSteamID::kNumberMask));
  if (!v)
    return std::nullopt;
  return static_cast<std::uint64_t>(*v);
}

// Takes either the full id that the lobby command prints or a bare lobby number, and returns the
// number in both cases.
std::optional<std::uint64_t> parseLobby(const std::string& text) {
  // Digits only and at most 20 of them. A 20-digit value above the uint64 range still makes stoull
  // throw, which the catch turns into nullopt.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 20)
    return std::nullopt;
  std::uint64_t v = 0;
  try {
    v = std::stoull(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The full-id reading is tried first. A value that does not decode as a valid lobby id is then
  // accepted only as a number from 1 to kNumberMask.
  CSteamID id(v);
  if (id.IsLobby() && id.IsValid())
    return id.GetAccountNumber();
  if (v >= 1 && v <= CSteamID::kNumberMask) // a plain lobby number
    return v;
  return std::nullopt;
}

int fail(const std::string& what) {
  std::cerr << "torvalen-online: " << what << '\n';
  return 1;
}

// Lists the files of each user's remote storage folder under storage/. Only real directories named
// as account numbers are visited, and any folder that cannot be opened is skipped without a
// message.
void dumpStorage(const std::string& hubFolder, std::ostream& out) {
  namespace fs = std::filesystem;
  out << "storage\n";
  std::error_code ec;
  std::vector<std::string> users;
  // The first directory error ends the listing, and what was collected so far is still printed.
  for (fs::directory_iterator it(hubFolder + "/storage", ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec))
      users.push_back(it->path().filename().string());
  // This is a string order, so folder "10" is listed before folder "2".
  std::sort(users.begin(), users.end());
  for (const std::string& user : users) {
    if (!parseAccount(user))
      continue;
    std::string error;
    auto folder = online::RemoteStorageFolder::open(hubFolder + "/storage/" + user, error);
    if (!folder)
      continue;
    for (const auto& [name, size] : folder->list())
      out << "  " << user << ' ' << name << ' ' << size << '\n';
  }
}

int run(const std::string& hubFolder, const std::vector<std::string>& args) {
  const std::string& command = args[0];
  static const std::vector<std::string> kCommands = {"init",         "user",   "friends", "board",
                                                     "remove-board", "score",  "stat",    "achievement",
                                                     "lobby",        "invite", "accept",  "dump"};
  // The command is checked before anything touches the disk, so a mistyped command creates neither
  // the folder nor the database.
  if (std::find(kCommands.begin(), kCommands.end(), command) == kCommands.end())
    return usage("unknown command \"" + command + "\"");
  std::error_code ec;
  // Errors are ignored here; if the folder could not be made, opening the database fails and
  // reports it.
  std::filesystem::create_directories(hubFolder, ec);
  std::string error;
  auto hub = HubDatabase::open(hubFolder + "/hub.sqlite", error);
  if (!hub)
    return fail(error);
  // n counts the arguments that follow the command.
  std::size_t n = args.size() - 1;

  // init does nothing beyond the folder creation and opening above; it only prints where the hub
  // is.
  if (command == "init") {
    if (n != 0)
      return usage("init takes no arguments");
    std::cout << hubFolder << '\n';
    return 0;
  }
  if (command == "user") {
    if (n < 1)
      return usage("user needs an account");
    auto account = parseAccount(args[1]);
    if (!account)
      return usage("\"" + args[1] + "\" is no account number");
    std::optional<std::string> persona;
    std::optional<bool> online;
    for (std::size_t i = 2; i < args.size(); ++i) {
      // --persona takes the next argument as its value. Given as the last argument, it has no
      // value and falls through to the unknown-option error.
      if (args[i] == "--persona" && i + 1 < args.size())
        persona = args[++i];
      else if (args[i] == "--online")
        online = true;
      else if (args[i] == "--offline")
        online = false;
      else
        return usage("unknown user option \"" + args[i] + "\"");
    }
    // Without --persona, ensureUser is called with "Player N" as the offered name, for example
    // "Player 3" for account 3.
    bool ok = persona ? hub->setPersona(*account, *persona)
                      : hub->ensureUser(*account, "Player " + std::to_string(*account));
    // The logged-on state is written only when a flag was given; with both flags, the last one
    // wins.
    if (ok && online)
      ok = hub->setLoggedOn(*account, *online);
    return ok ? 0 : fail("the user could not be written");
  }
  if (command == "friends") {
    if (n != 2)
      return usage("friends needs two accounts");
    auto a = parseAccount(args[1]), b = parseAccount(args[2]);
    // A user cannot be made a friend of itself.
    if (!a || !b || *a == *b)
      return usage("friends needs two different account numbers");
    return hub->addFriendship(*a, *b) ? 0 : fail("the friendship could not be written");
  }
  if (command == "board") {
    // With a lone name, true is passed as the second argument; --ascending passes false.
    if (n < 1 || n > 2 || (n == 2 && args[2] != "--ascending"))
      return usage("board needs a name and optionally --ascending");
    return hub->defineBoard(args[1], n == 1) ? 0 : fail("the leaderboard could not be written");
  }
  if (command == "remove-board") {
    if (n != 1)
      return usage("remove-board needs a name");
    return hub->removeBoard(args[1]) ? 0 : fail("there is no leaderboard \"" + args[1] + "\"");
  }
  if (command == "score") {
    if (n != 3)
      return usage("score needs a board, an account and a score");
    // The board is looked up before the other arguments are judged, so a missing board is reported
    // with exit 1 even when the account or the score is malformed too.
    auto board = hub->findBoard(args[1]);
    auto account = parseAccount(args[2]);
    // The score must fit 32 bits: "2147483648" is refused, "-2147483648" is accepted.
    auto score = parseInteger(args[3], std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
    if (!board)
      return fail("there is no leaderboard \"" + args[1] + "\"");
    if (!account || !score)
      return usage("score needs an account number and a 32-bit score");
    return hub->setScore(board->id, *account, static_cast<std::int32_t>(*score))
               ? 0
               : fail("the score could not be written");
  }
  if (command == "stat") {
    if (n != 3)
      return usage("stat needs an account, a name and a value");
    auto account = parseAccount(args[1]);
    auto value = parseInteger(args[3], std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
    if (!account || !value)
      return usage("stat needs an account number and a 32-bit value");
    // A statistic must already be defined in the hub; the tool never defines one.
    if (!hub->statDefined(args[2]))
      return fail("there is no statistic \"" + args[2] + "\"");
    // One statistic and no achievements; the achievement command below uses the opposite shape.
    return hub->storeStats(*account, {{args[2], static_cast<std::int32_t>(*value)}}, {})
               ? 0
               : fail("the statistic could not be written");
  }
  if (command == "achievement") {
    if (n != 2)
      return usage("achievement needs an account and a name");
    auto account = parseAccount(args[1]);
    if (!account)
      return usage("\"" + args[1] + "\" is no account number");
    if (!hub->achievementDefined(args[2]))
      return fail("there is no achievement \"" + args[2] + "\"");
    return hub->storeStats(*account, {}, {args[2]}) ? 0 : fail("the achievement could not be written");
  }
  if (command == "lobby") {
    if (n < 1)
      return usage("lobby needs an owner");
    auto owner = parseAccount(args[1]);
    if (!owner)
      return usage("\"" + args[1] + "\" is no account number");
    std::vector<std::pair<std::string, std::string>> data;
    for (std::size_t i = 2; i < args.size(); ++i) {
      std::size_t eq = args[i].find('=');
      // An empty key ("=x") is refused, while an empty value ("k=") is allowed. Only the first '='
      // splits, so "a=b=c" gives key "a" and value "b=c".
      if (eq == 0 || eq == std::string::npos)
        return usage("lobby data must be KEY=VALUE, not \"" + args[i] + "\"");
      data.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
    }
    auto lobby = hub->createLobby(*owner, 0, 2);
    if (!lobby)
      return fail("the lobby could not be created");
    // A failed write here leaves the lobby in the hub with part of its data, and its id is never
    // printed.
    for (const auto& [key, value] : data)
      if (!hub->setLobbyData(*lobby, key, value))
        return fail("the lobby data could not be written");
    // Prints the full lobby id, which parseLobby accepts back for invite and accept.
    std::cout << CSteamID::Lobby(*lobby).ConvertToUint64() << '\n';
    return 0;
  }
  if (command == "invite") {
    if (n != 3)
      return usage("invite needs FROM, TO and a lobby");
    auto from = parseAccount(args[1]), to = parseAccount(args[2]);
    auto lobby = parseLobby(args[3]);
    if (!from || !to || !lobby)
      return usage("invite needs two account numbers and a lobby id");
    if (!hub->lobby(*lobby))
      return fail("there is no lobby " + args[3]);
    return hub->addInvitation(*lobby, *from, *to) ? 0 : fail("the invitation could not be written");
  }
  if (command == "accept") {
    if (n != 2)
      return usage("accept needs TO and a lobby");
    auto to = parseAccount(args[1]);
    auto lobby = parseLobby(args[2]);
    if (!to || !lobby)
      return usage("accept needs an account number and a lobby id");
    // Every refusal of acceptInvitation is reported as a missing invitation.
    return hub->acceptInvitation(*lobby, *to)
               ? 0
               : fail("no invitation to lobby " + args[2] + " waits for user " + args[1]);
  }
  if (command == "dump") {
    if (n != 0)
      return usage("dump takes no arguments");
    std::cout << "hub " << hubFolder << '\n';
    // On failure, dump has already written part of the state to stdout before the error goes to
    // stderr.
    if (!hub->dump(std::cout, error))
      return fail(error);
    dumpStorage(hubFolder, std::cout);
    return 0;
  }
  // Reached only if a name in kCommands has no branch above.
  return usage("unknown command \"" + command + "\"");
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string hubFolder;
  // --help and -h count only as the first argument.
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  // --hub must come before the command. An empty TORVALEN_ONLINE_HUB counts as unset and falls
  // back to the default folder.
  if (args.size() >= 2 && args[0] == "--hub") {
    hubFolder = args[1];
    args.erase(args.begin(), args.begin() + 2);
  } else {
    const char* env = std::getenv("TORVALEN_ONLINE_HUB");
    hubFolder = env && *env ? env : OnlineSettings::defaultHubFolder();
  }
  // defaultHubFolder can be empty, which the message ties to a missing HOME.
  if (hubFolder.empty())
    return fail("no hub folder: give --hub DIR or set TORVALEN_ONLINE_HUB or HOME");
  // Also covers "--hub DIR" given with no command after it.
  if (args.empty())
    return usage("no command");
  return run(hubFolder, args);
}
