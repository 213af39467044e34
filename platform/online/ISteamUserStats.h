#pragma once
#include "online/SteamEvents.h"
#include "online/SteamTypes.h"
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace online {
class OnlineService;
}

// Statistics, achievements and leaderboards of the user. Only the
// statistics, achievements and leaderboards the hub defines exist (a new hub
// defines the game's); other names are refused with a message.
class ISteamUserStats {
public:
  // Answered by UserStatsReceived_t.
  bool RequestCurrentStats();
  bool GetStat(const char* name, std::int32_t* value);
  // Held in memory until StoreStats.
  bool SetStat(const char* name, std::int32_t value);
  bool GetAchievement(const char* name, bool* achieved);
  // Held in memory until StoreStats.
  bool SetAchievement(const char* name);
  // Writes the values set since the last store to the hub.
  bool StoreStats();

  // Answered by LeaderboardFindResult_t (found false for a board the hub lacks).
  SteamAPICall_t FindLeaderboard(const char* name);
  // Answered by LeaderboardScoresDownloaded_t. Global: ranks start..end.
  // Around the user: ranks from the user's own + start to + end (nothing when
  // the user has no entry). Friends: the user's and the friends' entries.
  SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, ELeaderboardDataRequest request,
                                            int start, int end);
  // Readable while the download's answer is being handled (until that pump ends).
  bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry);
  int GetLeaderboardEntryCount(SteamLeaderboard_t leaderboard);
  // Answered by LeaderboardScoreUploaded_t; the score is stored when the
  // answer is produced. Details (at most 64 values) are accepted and not kept.
  SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, ELeaderboardUploadScoreMethod method,
                                        std::int32_t score, const std::int32_t* details, int detailCount);

private:
  friend class online::OnlineService;
  explicit ISteamUserStats(online::OnlineService& service) : m_service(service) {}
  void endPump();

  online::OnlineService& m_service;
  std::map<std::string, std::int32_t> m_stats;
  std::set<std::string> m_achievements;
  std::map<SteamLeaderboardEntries_t, std::vector<LeaderboardEntry_t>> m_downloads;
  SteamLeaderboardEntries_t m_nextEntries = 1;
};
