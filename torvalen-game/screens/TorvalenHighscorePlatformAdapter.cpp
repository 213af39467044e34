/*
 * Finds the six Steam leaderboards by name and downloads entries from them, reporting each result
 * on HighscoreDownloadedCallback. Lookups run one at a time, and m_finding holds the board in
 * flight. The constructor starts with board 0, and each success moves on to the next unknown
 * board. A download for a board not yet found waits in m_waitingBoard and m_waitingRequest until
 * that board's lookup answers. A new download cancels the pending one.
 */
#include "screens/TorvalenHighscorePlatformAdapter.h"

#include <algorithm>

#include "online/SteamApi.h"

// Each data object it carries is a local object that exists only for the duration of
// TriggerCallbacks.
VisCallback_cl HighscoreDownloadedCallback;

namespace {
const char* const kBoardNames[TorvalenHighscorePlatformAdapter::BoardCount] = {
    "Highscore storymode easy",
    "Highscore storymode normal",
    "Highscore storymode absurd",
    "Highscore storymode easy multiplayer",
    "Highscore storymode normal multiplayer",
    "Highscore storymode absurd multiplayer"};
} // namespace

// Returns null for an index outside 0 to BoardCount - 1.
const char* TorvalenHighscorePlatformAdapter::boardName(int index) {
  return index >= 0 && index < BoardCount ? kBoardNames[index] : nullptr;
}

TorvalenHighscorePlatformAdapter::TorvalenHighscorePlatformAdapter() {
  // UnknownBoard marks a board that was not looked up or not found. downloadScores and the upload
  // both test against it.
  std::fill(std::begin(m_boards), std::end(m_boards), UnknownBoard);
  lookUp(0);
}

TorvalenHighscorePlatformAdapter::~TorvalenHighscorePlatformAdapter() {
  // Cancelled so that neither call result calls back into a destroyed adapter.
  m_findResult.cancel();
  m_downloadResult.cancel();
}

void TorvalenHighscorePlatformAdapter::lookUp(int index) {
  // Returns without recording a lookup when Steam user stats are missing or the call cannot be
  // issued.
  ISteamUserStats* stats = SteamUserStats();
  if (!stats)
    return;
  const SteamAPICall_t call = stats->FindLeaderboard(kBoardNames[index]);
  if (call == kSteamAPICallInvalid)
    return;
  m_finding = index;
  m_findResult.set(call, this, &TorvalenHighscorePlatformAdapter::onBoardFound);
}

void TorvalenHighscorePlatformAdapter::onBoardFound(LeaderboardFindResult_t* answer, bool ioFailure) {
  // m_finding is cleared first so that the lookUp calls below can record a new lookup. An answer
  // arriving with no lookup recorded is ignored.
  const int index = m_finding;
  m_finding = -1;
  if (index < 0)
    return;
  const bool found = !ioFailure && answer && answer->found;
  if (found)
    m_boards[index] = answer->leaderboard;
  // Example: the screen asks for board 4 while board 1 is being looked up. Board 1's answer sees a
  // waiting board of 4 and looks up 4 next, not 2. Once 4 is found, its download starts and the
  // chain continues at board 5.
  if (m_waitingBoard == index) {
    m_waitingBoard = -1;
    if (found)
      startDownload(index, m_waitingRequest);
    else
      fireFailed();
  }
  // A download waits for another board: that one first.
  if (m_waitingBoard >= 0) {
    lookUp(m_waitingBoard);
    return;
  }
  // A failed lookup ends the chain; a download asks again.
  if (!found)
    return;
  // Only boards after this one are tried, so boards skipped earlier are found when a download asks
  // for them.
  for (int next = index + 1; next < BoardCount; ++next) {
    if (m_boards[next] == UnknownBoard) {
      lookUp(next);
      return;
    }
  }
}

void TorvalenHighscorePlatformAdapter::downloadScores(int type, int difficulty, int first, int last,
                                                      bool singlePlayer) {
  // -1 marks a global or around-user request. Any other value is the 1-based friends position
  // where the page starts.
  m_friendsPageStart = type == Friends ? first : -1;
  if (difficulty < 0 || difficulty > 2)
    return;
  const int index = boardIndex(difficulty, singlePlayer);
  // The latest request is the one the screen shows.
  m_downloadResult.cancel();
  // Drops an earlier waiting request, so only this one starts when its board is found.
  m_waitingBoard = -1;
  const Request request{type, first, last};
  if (m_boards[index] != UnknownBoard) {
    startDownload(index, request);
    return;
  }
  m_waitingBoard = index;
  m_waitingRequest = request;
  // If another lookup is in flight, this request waits, and onBoardFound looks up the waiting
  // board next.
  if (m_finding < 0)
    lookUp(index);
}

void TorvalenHighscorePlatformAdapter::startDownload(int index, const Request& request) {
  ISteamUserStats* stats = SteamUserStats();
  if (!stats)
    return;
  SteamAPICall_t call = kSteamAPICallInvalid;
  // Around-user ignores the requested range and always asks for -4 to 5. Friends asks for all
  // friends and is paged in onScoresDownloaded. Global uses the given ranks, for example 11 to 21.
  if (request.type == AroundUser)
    call = stats->DownloadLeaderboardEntries(m_boards[index], k_ELeaderboardDataRequestGlobalAroundUser, -4, 5);
  else if (request.type == Friends)
    call = stats->DownloadLeaderboardEntries(m_boards[index], k_ELeaderboardDataRequestFriends, 0, 0);
  else
    call = stats->DownloadLeaderboardEntries(m_boards[index], k_ELeaderboardDataRequestGlobal, request.first,
                                             request.last);
  m_downloadResult.set(call, this, &TorvalenHighscorePlatformAdapter::onScoresDownloaded);
}

void TorvalenHighscorePlatformAdapter::fireFailed() {
  // A failure carries no entries, and the screen then shows its load-failed text.
  OnHighscoreDownloadedDataObject data(&HighscoreDownloadedCallback);
  data.failed = true;
  HighscoreDownloadedCallback.TriggerCallbacks(&data);
}

void TorvalenHighscorePlatformAdapter::onScoresDownloaded(LeaderboardScoresDownloaded_t* answer,
                                                          bool ioFailure) {
  ISteamUserStats* stats = SteamUserStats();
  if (ioFailure || !answer || !stats) {
    fireFailed();
    return;
  }
  OnHighscoreDownloadedDataObject data(&HighscoreDownloadedCallback);
  // A negative count is clamped to 0. For friends pages, begin skips to the page start: with 14
  // friends, start 11 begins at index 10 and gives 4 entries, while start 21 clamps to 14 and
  // gives none.
  const int downloaded = std::max(answer->entryCount, 0);
  int begin = 0;
  if (m_friendsPageStart == -1) {
    data.total = stats->GetLeaderboardEntryCount(answer->leaderboard);
  } else {
    data.total = downloaded;
    // A page beyond the friends' entries shows none.
    begin = std::clamp(m_friendsPageStart - 1, 0, downloaded);
  }
  ISteamFriends* friends = SteamFriends();
  // Stops at MaxEntries or at the first entry Steam cannot return. Names are empty when the
  // friends interface is missing.
  for (int i = begin; i < downloaded && data.entryCount < OnHighscoreDownloadedDataObject::MaxEntries; ++i) {
    LeaderboardEntry_t entry;
    if (!stats->GetDownloadedLeaderboardEntry(answer->entries, i, &entry))
      break;
    OnHighscoreDownloadedDataObject::Entry& row = data.entries[data.entryCount++];
    row.name = friends ? friends->GetFriendPersonaName(entry.user) : "";
    row.globalRank = entry.globalRank;
    row.score = entry.score;
  }
  HighscoreDownloadedCallback.TriggerCallbacks(&data);
}
