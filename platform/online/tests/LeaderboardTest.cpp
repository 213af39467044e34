/*
 * Tests the leaderboard services against a hub seeded directly through HubDatabase. It covers
 * finding boards, keep-best uploads on descending and ascending boards, global, around-user and
 * friends downloads, the order of tied scores, out-of-range rows, how long downloaded entries stay
 * readable, and injected failures. The Leaderboards fixture looks up the easy board once, seeds
 * ranked scores, and wraps each request in a helper that sets a call result, pumps once and
 * returns what the handler recorded, so each test reads a download as a plain value.
 */
#include "OnlineTestSupport.h"
#include <sqlite3.h>

namespace {

struct Download {
  std::vector<LeaderboardEntry_t> entries;
  // -1 shows that no answer has been recorded yet; an answer always sets it to 0 or more.
  int entryCount = -1;
  bool ioFailure = false;
  bool answered = false;
  SteamLeaderboardEntries_t handle = 0;
};

class Leaderboards : public OnlineTest {
protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The helpers use this id whenever their board argument is 0.
    easy = openHub()->findBoard("Highscore storymode easy")->id;
  }

  // Users 100.. get scores, best first: 1000, 990, ...
  void seed(int count, std::uint64_t firstAccount = 100) {
    auto db = openHub();
    // Account firstAccount + i gets 1000 - 10 * i. For example, seed(25) gives accounts 100 to 124
    // the scores 1000 down to 760.
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(db->setScore(easy, firstAccount + static_cast<std::uint64_t>(i), 1000 - 10 * i));
  }

  void onDownloaded(LeaderboardScoresDownloaded_t* event, bool ioFailure) {
    last.answered = true;
    last.ioFailure = ioFailure;
    last.entryCount = event->entryCount;
    last.handle = event->entries;
    // Entries are copied here because the handle stops being readable once the handler returns.
    for (int i = 0; i < event->entryCount; ++i) {
      LeaderboardEntry_t entry;
      EXPECT_TRUE(SteamUserStats()->GetDownloadedLeaderboardEntry(event->entries, i, &entry));
      last.entries.push_back(entry);
    }
  }

  Download download(ELeaderboardDataRequest request, int start, int end, SteamLeaderboard_t board = 0) {
    // Clearing the last result first means an answer that never came shows as answered false.
    last = Download{};
    result.set(SteamUserStats()->DownloadLeaderboardEntries(board ? board : easy, request, start, end), this,
               &Leaderboards::onDownloaded);
    // A single pump is enough, because a request made before a pump is answered in that pump with
    // the default delay.
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(last.answered);
    return last;
  }

  void onUploaded(LeaderboardScoreUploaded_t* event, bool) { uploads.push_back(*event); }

  void upload(int score, SteamLeaderboard_t board = 0) {
    // Every upload uses KeepBest and no details.
    uploadResult.set(SteamUserStats()->UploadLeaderboardScore(
                         board ? board : easy, k_ELeaderboardUploadScoreMethodKeepBest, score, nullptr, 0),
                     this, &Leaderboards::onUploaded);
    SteamAPI_RunCallbacks();
  }

  static std::vector<int> ranks(const Download& d) {
    std::vector<int> out;
    for (const auto& e : d.entries)
      out.push_back(e.globalRank);
    return out;
  }

  SteamLeaderboard_t easy = 0;
  Download last;
  std::vector<LeaderboardScoreUploaded_t> uploads;
  SteamCallResult<Leaderboards, LeaderboardScoresDownloaded_t> result;
  SteamCallResult<Leaderboards, LeaderboardScoreUploaded_t> uploadResult;
};

struct FindListener {
  void onFound(LeaderboardFindResult_t* event, bool ioFailure) {
    answer = *event;
    failed = ioFailure;
  }
  SteamCallResult<FindListener, LeaderboardFindResult_t> result;
  LeaderboardFindResult_t answer;
  bool failed = false;
};

TEST_F(Leaderboards, FindsTheGamesBoardsAndReportsMissingOnes) {
  FindListener listener;
  const char* names[] = {"Highscore storymode easy",
                         "Highscore storymode normal",
                         "Highscore storymode absurd",
                         "Highscore storymode easy multiplayer",
                         "Highscore storymode normal multiplayer",
                         "Highscore storymode absurd multiplayer"};
  std::set<SteamLeaderboard_t> handles;
  for (const char* name : names) {
    listener.result.set(SteamUserStats()->FindLeaderboard(name), &listener, &FindListener::onFound);
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(listener.answer.found) << name;
    handles.insert(listener.answer.leaderboard);
  }
  // Each of the six names gives its own handle.
  EXPECT_EQ(handles.size(), 6u);

  ASSERT_TRUE(openHub()->removeBoard("Highscore storymode normal"));
  listener.result.set(SteamUserStats()->FindLeaderboard("Highscore storymode normal"), &listener,
                      &FindListener::onFound);
  SteamAPI_RunCallbacks();
  // A removed board reports found as false, without an IO failure.
  EXPECT_FALSE(listener.answer.found);
  EXPECT_FALSE(listener.failed);

  OnlineSettings::failNextRequests(OnlineRequest::FindLeaderboard);
  listener.result.set(SteamUserStats()->FindLeaderboard("Highscore storymode easy"), &listener,
                      &FindListener::onFound);
  SteamAPI_RunCallbacks();
  // An injected failure reports an IO failure, with found false.
  EXPECT_TRUE(listener.failed);
  EXPECT_FALSE(listener.answer.found);
}

TEST_F(Leaderboards, KeepBestStoresOnlyABetterScore) {
  upload(500);
  upload(400);
  upload(600);
  ASSERT_EQ(uploads.size(), 3u);
  // 400 is worse than 500, so the upload succeeds but the score does not change; 600 then replaces
  // 500.
  EXPECT_TRUE(uploads[0].success && uploads[0].scoreChanged);
  EXPECT_TRUE(uploads[1].success);
  EXPECT_FALSE(uploads[1].scoreChanged);
  EXPECT_TRUE(uploads[2].scoreChanged);
  Download d = download(k_ELeaderboardDataRequestGlobal, 1, 10);
  ASSERT_EQ(d.entries.size(), 1u);
  EXPECT_EQ(d.entries[0].score, 600);
  EXPECT_EQ(d.entries[0].user, SteamUser()->GetSteamID());
}

TEST_F(Leaderboards, AnAscendingBoardKeepsTheLowestScore) {
  // The board defined here keeps its lowest score: uploads of 90, 95 and 80 leave 80, and account
  // 7's 85 ranks after it.
  ASSERT_TRUE(openHub()->defineBoard("fastest lap", false));
  auto board = openHub()->findBoard("fastest lap")->id;
  upload(90, board);
  upload(95, board);
  upload(80, board);
  ASSERT_TRUE(openHub()->setScore(board, 7, 85));
  Download d = download(k_ELeaderboardDataRequestGlobal, 1, 10, board);
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].score, 80);
  EXPECT_EQ(d.entries[1].score, 85);
}

TEST_F(Leaderboards, AnUploadIsStoredOnlyWhenItsAnswerComesAndNotWhenItFails) {
  // No call result is set, but the score is still stored when the pump answers: the count is 0
  // before the pump and 1 after it.
  SteamUserStats()->UploadLeaderboardScore(easy, k_ELeaderboardUploadScoreMethodKeepBest, 700, nullptr, 0);
  EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(easy), 0);
  SteamAPI_RunCallbacks();
  EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(easy), 1);

  OnlineSettings::failNextRequests(OnlineRequest::UploadScore);
  // The injected failure drops the upload of 900, so the stored score stays at 700.
  upload(900);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_FALSE(uploads[0].success);
  EXPECT_EQ(download(k_ELeaderboardDataRequestGlobal, 1, 1).entries.at(0).score, 700);

  // Passing no details array with a count of 3 is refused at once with the invalid call id.
  EXPECT_EQ(
      SteamUserStats()->UploadLeaderboardScore(easy, k_ELeaderboardUploadScoreMethodKeepBest, 1, nullptr, 3),
      kSteamAPICallInvalid);
}

TEST_F(Leaderboards, GlobalRangesAreClippedToTheBoard) {
  seed(25);
  // After seed(25), rank r holds the score 1000 - 10(r - 1), so rank 11 holds 900.
  Download first = download(k_ELeaderboardDataRequestGlobal, 1, 11);
  EXPECT_EQ(ranks(first), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(first.entries[0].score, 1000);
  EXPECT_EQ(first.entries[0].user, CSteamID::Individual(100));
  EXPECT_EQ(first.entries[10].score, 900);

  // Ranks 21 to 31 are clipped to 21 to 25, a range starting past 25 is empty, and a start of -5
  // is clipped to 1.
  EXPECT_EQ(ranks(download(k_ELeaderboardDataRequestGlobal, 21, 31)), (std::vector<int>{21, 22, 23, 24, 25}));
  EXPECT_TRUE(download(k_ELeaderboardDataRequestGlobal, 30, 40).entries.empty());
  EXPECT_EQ(ranks(download(k_ELeaderboardDataRequestGlobal, -5, 2)), (std::vector<int>{1, 2}));
  EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(easy), 25);
}

TEST_F(Leaderboards, AroundTheUserGoesFromFourAboveToFiveBelow) {
  seed(36);
  // seed(36) fills ranks 1 to 36 down to the score 650, so 5 ranks 37th and 4 ranks 38th. The
  // window 37 - 4 to 37 + 5, that is 33 to 42, is clipped to 33 to 38.
  ASSERT_TRUE(openHub()->setScore(easy, 1, 5));   // rank 37
  ASSERT_TRUE(openHub()->setScore(easy, 200, 4)); // rank 38
  Download d = download(k_ELeaderboardDataRequestGlobalAroundUser, -4, 5);
  EXPECT_EQ(ranks(d), (std::vector<int>{33, 34, 35, 36, 37, 38}));
  EXPECT_EQ(d.entries[4].user, SteamUser()->GetSteamID());

  // With 995 the user ranks 2nd. The window from 2 - 4 to 2 + 5 is clipped to 1 to 7 and is not
  // shifted to make up the missing entries.
  ASSERT_TRUE(openHub()->setScore(easy, 1, 995)); // now rank 2
  EXPECT_EQ(ranks(download(k_ELeaderboardDataRequestGlobalAroundUser, -4, 5)),
            (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(Leaderboards, AroundAUserWithoutAnEntryIsEmpty) {
  seed(5);
  // A user with no entry gets an empty answer, and it is not a failure.
  Download d = download(k_ELeaderboardDataRequestGlobalAroundUser, -4, 5);
  EXPECT_FALSE(d.ioFailure);
  EXPECT_EQ(d.entryCount, 0);
}

TEST_F(Leaderboards, FriendsGivesTheUserAndTheFriendsWithTheirGlobalRanks) {
  seed(30);
  auto db = openHub();
  ASSERT_TRUE(db->addFriendship(1, 105));
  ASSERT_TRUE(db->addFriendship(1, 120));
  ASSERT_TRUE(db->addFriendship(1, 999));   // no entry
  ASSERT_TRUE(db->addFriendship(105, 110)); // a friend's friend is not the user's
  ASSERT_TRUE(db->setScore(easy, 1, 902));
  // Account 105 has 950, rank 6. The user's 902 beats account 110's 900, which takes rank 11 and
  // pushes account 120's 800 from rank 21 to 22. Account 999 has no entry and account 110 is not
  // the user's friend, so three entries come back in rank order.
  Download d = download(k_ELeaderboardDataRequestFriends, 0, 0);
  ASSERT_EQ(d.entries.size(), 3u);
  EXPECT_EQ(d.entries[0].user, CSteamID::Individual(105));
  EXPECT_EQ(d.entries[0].globalRank, 6);
  EXPECT_EQ(d.entries[1].user, SteamUser()->GetSteamID());
  EXPECT_EQ(d.entries[1].globalRank, 11);
  EXPECT_EQ(d.entries[2].user, CSteamID::Individual(120));
  EXPECT_EQ(d.entries[2].globalRank, 22);
}

TEST_F(Leaderboards, EqualScoresKeepTheOrderInWhichTheyWereReached) {
  auto db = openHub();
  // All three scores are 50, and they rank in the order they were set: 300, then 200, then 100.
  ASSERT_TRUE(db->setScore(easy, 300, 50));
  ASSERT_TRUE(db->setScore(easy, 200, 50));
  ASSERT_TRUE(db->setScore(easy, 100, 50));
  Download d = download(k_ELeaderboardDataRequestGlobal, 1, 3);
  ASSERT_EQ(d.entries.size(), 3u);
  EXPECT_EQ(d.entries[0].user, CSteamID::Individual(300));
  EXPECT_EQ(d.entries[2].user, CSteamID::Individual(100));
}

TEST_F(Leaderboards, AnEntryWithAnOutOfRangeScoreIsSkippedWithAMessage) {
  seed(3);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((hub.path() / "hub.sqlite").c_str(), &db), SQLITE_OK);
  // 5000000000 does not fit a 32-bit score, so account 101's row is skipped with a message and its
  // neighbours still come through.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE leaderboard_entries SET score = 5000000000 WHERE account = 101", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Download d = download(k_ELeaderboardDataRequestGlobal, 1, 10);
  ASSERT_EQ(d.entries.size(), 2u);
  EXPECT_EQ(d.entries[0].user, CSteamID::Individual(100));
  EXPECT_EQ(d.entries[1].user, CSteamID::Individual(102));
  EXPECT_TRUE(said("out of range"));
}

TEST_F(Leaderboards, DownloadedEntriesAreReadableOnlyWhileTheAnswerIsHandled) {
  seed(3);
  Download d = download(k_ELeaderboardDataRequestGlobal, 1, 3);
  LeaderboardEntry_t entry;
  // The handle stopped being readable when the handler returned, and a handle that was never given
  // out is refused too.
  EXPECT_FALSE(SteamUserStats()->GetDownloadedLeaderboardEntry(d.handle, 0, &entry));
  EXPECT_FALSE(SteamUserStats()->GetDownloadedLeaderboardEntry(12345, 0, &entry));
}

TEST_F(Leaderboards, FailedDownloadsAndUnknownBoardsAnswerWithAFailure) {
  seed(3);
  OnlineSettings::failNextRequests(OnlineRequest::DownloadLeaderboard);
  // An injected failure and an unknown board both answer with an IO failure, and an unknown board
  // counts 0 entries.
  Download failed = download(k_ELeaderboardDataRequestGlobal, 1, 10);
  EXPECT_TRUE(failed.ioFailure);
  EXPECT_EQ(failed.entryCount, 0);
  Download unknown = download(k_ELeaderboardDataRequestGlobal, 1, 10, 4242);
  EXPECT_TRUE(unknown.ioFailure);
  EXPECT_EQ(SteamUserStats()->GetLeaderboardEntryCount(4242), 0);
}

} // namespace
