/*
 * Keeps the process-wide online settings set by code in one static State and merges them with
 * environment variables in resolve(). A value set through a setter wins. A missing one falls back
 * to its environment variable, and the hub folder finally falls back to a default under the user's
 * data directory. The same State holds the answer delay and, for each request kind, a count of
 * failures that takeFailure uses up one at a time. reset() returns everything to its defaults.
 */
#include "online/OnlineSettings.h"
#include "online/CSteamID.h"
#include "online/internal/OnlineLog.h"
#include <array>
#include <cstdlib>
#include <optional>

namespace {

struct State {
  std::optional<std::string> hubFolder;
  bool temporaryHub = false;
  std::optional<std::uint64_t> account;
  std::string persona;
  std::optional<bool> enabled;
  int answerDelay = 0;
  // Indexed by the request's numeric value. at() throws for a value outside the seven slots.
  std::array<int, 7> failures{}; // by OnlineRequest
};

// A function-local static is built on first use, so the setters work even when they are called
// during static initialization.
State& state() {
  static State s;
  return s;
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::optional<std::uint64_t> parseAccount(const std::string& text) {
  // At most 17 digits keeps v * 10 inside 64 bits, and the result must still lie between 1 and
  // kNumberMask. For example, "0" and "12a" fail, while "007" gives 7.
  if (text.empty() || text.size() > 17)
    return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v == 0 || v > CSteamID::kNumberMask)
    return std::nullopt;
  return v;
}

} // namespace

void OnlineSettings::setHubFolder(const std::string& folder) {
  state().hubFolder = folder;
  state().temporaryHub = false;
}

void OnlineSettings::useTemporaryHub() {
  state().hubFolder.reset();
  state().temporaryHub = true;
}

void OnlineSettings::setUser(std::uint64_t accountNumber, const std::string& personaName) {
  state().account = accountNumber;
  state().persona = personaName;
}

void OnlineSettings::setEnabled(bool enabled) {
  state().enabled = enabled;
}

void OnlineSettings::setAnswerDelay(int pumps) {
  state().answerDelay = pumps < 0 ? 0 : pumps;
}

void OnlineSettings::failNextRequests(OnlineRequest request, int count) {
  // A negative count becomes 0, which stops the failures for that request.
  state().failures.at(static_cast<std::size_t>(request)) = count < 0 ? 0 : count;
}

void OnlineSettings::setMessageHook(std::function<void(const std::string&)> hook) {
  online::OnlineLog::setHook(std::move(hook));
}

void OnlineSettings::reset() {
  state() = State{};
}

std::string OnlineSettings::defaultHubFolder() {
  std::string data = env("XDG_DATA_HOME");
  // $HOME/.local/share is used when XDG_DATA_HOME is unset, empty or relative. Without HOME the
  // folder is empty.
  if (data.empty() || data.front() != '/') { // the XDG rules ignore relative paths
    std::string home = env("HOME");
    if (home.empty())
      return {};
    data = home + "/.local/share";
  }
  return data + "/torvalen/online-hub";
}

OnlineSettings::Resolved OnlineSettings::resolve() {
  const State& s = state();
  Resolved r;
  // An explicit setEnabled wins. Otherwise only an unset, empty or "0" disable variable leaves the
  // service on.
  if (s.enabled) {
    r.enabled = *s.enabled;
  } else {
    std::string off = env("TORVALEN_ONLINE_DISABLED");
    r.enabled = off.empty() || off == "0";
  }

  r.temporaryHub = s.temporaryHub;
  // setHubFolder and useTemporaryHub clear each other, so a set folder and a temporary hub are
  // never both in effect. The environment is read only when neither was chosen.
  if (s.hubFolder)
    r.hubFolder = *s.hubFolder;
  else if (!s.temporaryHub)
    r.hubFolder = env("TORVALEN_ONLINE_HUB").empty() ? defaultHubFolder() : env("TORVALEN_ONLINE_HUB");

  if (s.account) {
    r.account = *s.account;
    r.persona = s.persona;
  } else {
    std::string user = env("TORVALEN_ONLINE_USER");
    if (!user.empty()) {
      if (auto account = parseAccount(user))
        r.account = *account;
      else
        r.problem = "TORVALEN_ONLINE_USER=\"" + user.substr(0, 40) + "\" is no account number (1 to " +
                    std::to_string(CSteamID::kNumberMask) + ")";
    }
    r.persona = env("TORVALEN_ONLINE_PERSONA");
  }
  return r;
}

int OnlineSettings::answerDelay() {
  return state().answerDelay;
}

// Returns true once for each remaining failure. For example, failNextRequests(r, 2) makes the next
// two calls true and the third false.
bool OnlineSettings::takeFailure(OnlineRequest request) {
  int& left = state().failures.at(static_cast<std::size_t>(request));
  if (left <= 0)
    return false;
  --left;
  return true;
}
