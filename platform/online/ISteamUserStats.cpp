/*
 * Handles the user's statistics, achievements and leaderboards against the hub database. Set
 * values are buffered in this object: SetStat and SetAchievement only check that the name is
 * defined, GetStat and GetAchievement prefer a buffered value over the hub's, and StoreStats
 * writes the whole buffer in one hub call, clearing it only on success. The leaderboard calls are
 * asynchronous: each hands the service a producer lambda that builds the answer event. Downloaded
 * entries are kept under a fresh handle until endPump drops them.
 */
#include "online/ISteamUserStats.h"
#include "online/internal/HubDatabase.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/OnlineService.h"
#include <algorithm>

namespace {

// Makes a name given by the caller fit for a log line: at most 80 characters, with control
// characters and bytes outside ASCII shown as '?'. For example, "a\tb" becomes "a?b".
std::string printable(const char* text) {
  std::string out;
  for (const char* p = text; *p && out.size() < 80; ++p)
    out += (*p >= 0x20 && *p < 0x7f) ? *p : '?';
  return out;
}

} // namespace

bool ISteamUserStats::RequestCurrentStats() {
  CSteamID self = m_service.self();
  // The answer reports only success or failure and fetches no values, because GetStat reads the
  // hub directly. The call handle is discarded and true is returned.
  m_service.ask<UserStatsReceived_t>(OnlineRequest::Statistics, [self](bool failed, bool& ioFailure) {
    UserStatsReceived_t event;
    event.user = self;
    event.result = failed ? k_EResultFail : k_EResultOK;
    ioFailure = failed;
    return event;
  });
  return true;
}

bool ISteamUserStats::GetStat(const char* name, std::int32_t* value) {
  if (!name || !value)
    return false;
  // A value set but not yet stored is returned without checking the hub's definitions again.
  auto pending = m_stats.find(name);
  if (pending != m_stats.end()) {
    *value = pending->second;
    return true;
  }
  online::HubDatabase& hub = m_service.hub();
  if (!hub.statDefined(name)) {
    online::OnlineLog::write("statistics: there is no statistic \"" + printable(name) + "\"");
    return false;
  }
  auto stored = hub.stat(m_service.self().GetAccountNumber(), name);
  // A defined statistic with no stored value for this user gives false without a log line.
  if (!stored)
    return false;
  *value = *stored;
  return true;
}

bool ISteamUserStats::SetStat(const char* name, std::int32_t value) {
  if (!name)
    return false;
  if (!m_service.hub().statDefined(name)) {
    online::OnlineLog::write("statistics: there is no statistic \"" + printable(name) + "\"");
    return false;
  }
  m_stats[name] = value;
  return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved) {
  if (!name || !achieved)
    return false;
  online::HubDatabase& hub = m_service.hub();
  if (!hub.achievementDefined(name)) {
    online::OnlineLog::write("achievements: there is no achievement \"" + printable(name) + "\"");
    return false;
  }
  // A buffered achievement always means achieved, because the buffer cannot hold a cleared one.
  if (m_achievements.count(name)) {
    *achieved = true;
    return true;
  }
  auto stored = hub.achieved(m_service.self().GetAccountNumber(), name);
  if (!stored)
    return false;
  *achieved = *stored;
  return true;
}

bool ISteamUserStats::SetAchievement(const char* name) {
  if (!name)
    return false;
  if (!m_service.hub().achievementDefined(name)) {
    online::OnlineLog::write("achievements: there is no achievement \"" + printable(name) + "\"");
    return false;
  }
  m_achievements.insert(name);
  return true;
}

bool ISteamUserStats::StoreStats() {
  // An empty buffer counts as success and never touches the hub.
  if (m_stats.empty() && m_achievements.empty())
    return true;
  if (!m_service.hub().storeStats(m_service.self().GetAccountNumber(), m_stats, m_achievements))
    return false; // kept for the next store
  m_stats.clear();
  m_achievements.clear();
  return true;
}

SteamAPICall_t ISteamUserStats::FindLeaderboard(const char* name) {
  if (!name)
    return kSteamAPICallInvalid;
  // The name is copied so that the producer does not depend on the caller's string.
  std::string board = name;
  return m_service.ask<LeaderboardFindResult_t>(OnlineRequest::FindLeaderboard,
                                                [this, board](bool failed, bool& ioFailure) {
                                                  LeaderboardFindResult_t event;
                                                  ioFailure = failed;
                                                  if (failed)
                                                    return event;
                                                  if (auto found = m_service.hub().findBoard(board)) {
                                                    event.leaderboard = found->id;
                                                    event.found = true;
                                                  }
                                                  return event;
                                                });
}

SteamAPICall_t ISteamUserStats::DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard,
                                                           ELeaderboardDataRequest request, int start,
                                                           int end) {
  std::uint64_t self = m_service.self().GetAccountNumber();
  auto produce = [this, leaderboard, request, start, end, self](bool failed, bool& ioFailure) {
    LeaderboardScoresDownloaded_t event;
    event.leaderboard = leaderboard;
    online::HubDatabase& hub = m_service.hub();
    // An unknown board and a failed request both give an answer with ioFailure set and no entries
    // handle.
    if (failed || !hub.board(leaderboard)) {
      ioFailure = true;
      return event;
    }
    std::vector<online::HubDatabase::Entry> rows;
    switch (request) {
    case k_ELeaderboardDataRequestGlobal:
      // Ranks start at 1, so a start of 0 or below is raised to 1. For example, start -5 and end
      // 10 read ranks 1 to 10.
      rows = hub.entriesByRank(leaderboard, std::max(start, 1), end);
      break;
    case k_ELeaderboardDataRequestGlobalAroundUser:
      // The offsets are added in 64 bits. For example, rank 7 with start -2 and end 2 reads ranks
      // 5 to 9, and rank 1 with start -3 is clamped to rank 1. A user without an entry gets an
      // empty list.
      if (auto rank = hub.rankOf(leaderboard, self))
        rows = hub.entriesByRank(leaderboard, std::max<std::int64_t>(std::int64_t{*rank} + start, 1),
                                 std::int64_t{*rank} + end);
      break;
    case k_ELeaderboardDataRequestFriends:
      rows = hub.entriesOfFriends(leaderboard, self);
      break;
    default:
      online::OnlineLog::write("leaderboards: unknown download request " + std::to_string(request));
      ioFailure = true;
      return event;
    }
    std::vector<LeaderboardEntry_t> entries;
    for (const auto& row : rows)
      entries.push_back({CSteamID::Individual(row.account), row.rank, row.score});
    // Each answer takes a new handle from this object's counter, so a handle is never reused while
    // the object lives.
    event.entries = m_nextEntries++;
    event.entryCount = static_cast<int>(entries.size());
    m_downloads[event.entries] = std::move(entries);
    return event;
  };
  return m_service.ask<LeaderboardScoresDownloaded_t>(OnlineRequest::DownloadLeaderboard, produce);
}

bool ISteamUserStats::GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index,
                                                    LeaderboardEntry_t* entry) {
  auto it = m_downloads.find(entries);
  if (it == m_downloads.end() || !entry || index < 0 || static_cast<std::size_t>(index) >= it->second.size())
    return false;
  *entry = it->second[static_cast<std::size_t>(index)];
  return true;
}

int ISteamUserStats::GetLeaderboardEntryCount(SteamLeaderboard_t leaderboard) {
  // A negative count from the hub is reported as 0.
  return std::max(m_service.hub().entryCount(leaderboard), 0);
}

SteamAPICall_t ISteamUserStats::UploadLeaderboardScore(SteamLeaderboard_t leaderboard,
                                                       ELeaderboardUploadScoreMethod, std::int32_t score,
                                                       const std::int32_t* details, int detailCount) {
  // The details are checked only for their count and pointer; the producer captures the score
  // alone.
  if (detailCount < 0 || detailCount > 64 || (detailCount > 0 && !details)) {
    online::OnlineLog::write("leaderboards: an upload with " + std::to_string(detailCount) +
                             " details was refused (0 to 64 are allowed)");
    return kSteamAPICallInvalid;
  }
  std::uint64_t self = m_service.self().GetAccountNumber();
  return m_service.ask<LeaderboardScoreUploaded_t>(
      OnlineRequest::UploadScore, [this, leaderboard, score, self](bool failed, bool& ioFailure) {
        LeaderboardScoreUploaded_t event;
        event.leaderboard = leaderboard;
        event.score = score;
        if (!failed) {
          // The upload method argument is not used, so the same hub call is made for every method.
          auto outcome = m_service.hub().uploadScore(leaderboard, self, score, true);
          event.success = outcome.ok;
          event.scoreChanged = outcome.changed;
        }
        // ioFailure follows success, so a failed request and a refused upload look the same to the
        // caller.
        ioFailure = !event.success;
        return event;
      });
}

// After this, GetDownloadedLeaderboardEntry returns false for every handle given out earlier.
void ISteamUserStats::endPump() {
  m_downloads.clear();
}
