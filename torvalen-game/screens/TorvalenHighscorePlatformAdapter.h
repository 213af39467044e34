#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "online/SteamCallResult.h"
#include "online/SteamEvents.h"

// One answer to a highscore download: up to ten rows in the order the
// online board lists them.
class OnHighscoreDownloadedDataObject : public IVisCallbackDataObject_cl {
public:
  static constexpr int MaxEntries = 10;
  struct Entry {
    VString name;
    int globalRank = 0;
    int score = 0;
  };

  explicit OnHighscoreDownloadedDataObject(VisCallback_cl* sender) : IVisCallbackDataObject_cl(sender) {}

  Entry entries[MaxEntries];
  int entryCount = 0; // rows filled
  int total = 0;      // entries of the request (the board's, or the friends')
  bool failed = false;
};

// Fired with an OnHighscoreDownloadedDataObject for every answered download.
extern VisCallback_cl HighscoreDownloadedCallback;

// Connects the highscore screen to the online leaderboards: finds the six
// boards one after the other and downloads pages of up to ten entries,
// turning each answer into a HighscoreDownloadedCallback.
//
// A board whose lookup failed is looked up again when a download asks for
// it; a download asked for a board that is not known yet waits for the
// board (the latest such request only) and is answered as failed when the
// board cannot be found.
class TorvalenHighscorePlatformAdapter {
public:
  static constexpr int BoardCount = 6;
  static constexpr SteamLeaderboard_t UnknownBoard = ~SteamLeaderboard_t(0);
  enum RequestType { Global = 0, AroundUser = 1, Friends = 2 };

  // The board of a difficulty index (0..2) and campaign.
  static const char* boardName(int index);
  static int boardIndex(int difficulty, bool singlePlayer) { return difficulty + (singlePlayer ? 0 : 3); }

  TorvalenHighscorePlatformAdapter();
  ~TorvalenHighscorePlatformAdapter();
  TorvalenHighscorePlatformAdapter(const TorvalenHighscorePlatformAdapter&) = delete;
  TorvalenHighscorePlatformAdapter& operator=(const TorvalenHighscorePlatformAdapter&) = delete;

  void downloadScores(int type, int difficulty, int first, int last, bool singlePlayer);

  // UnknownBoard until found.
  SteamLeaderboard_t getBoard(int index) const {
    return index >= 0 && index < BoardCount ? m_boards[index] : UnknownBoard;
  }
  bool isLookingUp() const { return m_finding >= 0; }

private:
  struct Request {
    int type = 0;
    int first = 0;
    int last = 0;
  };
  void lookUp(int index);
  void lookUpNextUnknown();
  void onBoardFound(LeaderboardFindResult_t* answer, bool ioFailure);
  void onScoresDownloaded(LeaderboardScoresDownloaded_t* answer, bool ioFailure);
  void startDownload(int index, const Request& request);
  void fireFailed();

  SteamCallResult<TorvalenHighscorePlatformAdapter, LeaderboardFindResult_t> m_findResult;
  SteamCallResult<TorvalenHighscorePlatformAdapter, LeaderboardScoresDownloaded_t> m_downloadResult;
  SteamLeaderboard_t m_boards[BoardCount];
  // The board being looked up (-1: none).
  int m_finding = -1;
  // The first row of the last friends request (-1: not a friends request).
  int m_friendsPageStart = -1;
  // A download waiting for its board (-1: none).
  int m_waitingBoard = -1;
  Request m_waitingRequest;
};
