#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace online {
class OnlineService;
}

// Requests whose answers can be made to fail (for tests).
enum class OnlineRequest {
  Statistics,          // ISteamUserStats::RequestCurrentStats
  FindLeaderboard,     // ISteamUserStats::FindLeaderboard
  DownloadLeaderboard, // ISteamUserStats::DownloadLeaderboardEntries
  UploadScore,         // ISteamUserStats::UploadLeaderboardScore
  CreateLobby,         // ISteamMatchmaking::CreateLobby
  LobbyList,           // ISteamMatchmaking::RequestLobbyList
  JoinLobby,           // ISteamMatchmaking::JoinLobby
};

// How the local online services run. Settings made here win over the
// environment, which wins over the defaults:
//   TORVALEN_ONLINE_DISABLED  "1" switches the services off (SteamAPI_Init fails)
//   TORVALEN_ONLINE_HUB       the hub folder
//   TORVALEN_ONLINE_USER      this process's account number (default 1)
//   TORVALEN_ONLINE_PERSONA   this user's persona name
// The default hub folder is "torvalen/online-hub" under the XDG data
// directory ($XDG_DATA_HOME, else ~/.local/share). The hub, the user and the
// on/off switch take effect at the next SteamAPI_Init; the answer delay and
// injected failures at once. Main thread only.
class OnlineSettings {
public:
  static void setHubFolder(const std::string& folder);
  // A new empty hub in a temporary folder, removed by SteamAPI_Shutdown.
  static void useTemporaryHub();
  // An empty persona keeps the one the hub has (or gives a default to a new user).
  static void setUser(std::uint64_t accountNumber, const std::string& personaName = {});
  static void setEnabled(bool enabled);
  // Answers arrive in the pump `pumps` calls after the next one (0: the next pump).
  static void setAnswerDelay(int pumps);
  // The next `count` requests of this kind are answered as failed.
  static void failNextRequests(OnlineRequest request, int count = 1);
  // Receives every message of the online services (besides stderr).
  static void setMessageHook(std::function<void(const std::string&)> hook);
  // Back to the environment and the defaults.
  static void reset();

  static std::string defaultHubFolder();

private:
  friend class online::OnlineService;
  struct Resolved {
    bool enabled = true;
    bool temporaryHub = false;
    std::string hubFolder; // empty when none can be found
    std::uint64_t account = 1;
    std::string persona; // empty: keep or default
    std::string problem; // a setting that could not be used
  };
  static Resolved resolve();
  static int answerDelay();
  // Consumes one injected failure of this kind, if any.
  static bool takeFailure(OnlineRequest request);
};
