// The highscore screen and its leaderboard adapter against a hub in a
// temporary folder: pages, the player's own rank, friends, empty and failed
// answers, long names, and the scores that story levels upload.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ProfileTestSupport.h"
#include "online/internal/HubDatabase.h"
#include "screens/TorvalenHighscore.h"

namespace {

using S = VantelStates;
using Adapter = TorvalenHighscorePlatformAdapter;

class Highscores : public ProfileTest {
protected:
  // Stops at once when the base fixture skipped, which is why TearDown checks the same flag before
  // touching the handler, the screen or the database. Otherwise it opens the hub database inside
  // the fixture's temporary folder and registers the answer recorder before any test builds a
  // screen or an adapter, so no download answer goes unrecorded.
  void SetUp() override {
    ProfileTest::SetUp();
    if (skipped)
      return;
    std::string error;
    db = online::HubDatabase::open(hub.str() + "/hub.sqlite", error);
    ASSERT_TRUE(db) << error;
    HighscoreDownloadedCallback.RegisterCallback(&answers);
  }
  void TearDown() override {
    if (!skipped) {
      // Deregisters the recorder before the screen and database go, so an answer delivered during
      // that teardown is not recorded.
      HighscoreDownloadedCallback.DeregisterCallback(&answers);
      screen.reset();
      db.reset();
    }
    ProfileTest::TearDown();
  }

  // Dereferences the lookup without a check, so the named board must exist in the hub database.
  std::uint64_t board(const char* name) { return db->findBoard(name)->id; }

  // Users 100.. on a board, best first: 5000, 4990, ...
  void seed(const char* boardName, int count) {
    // Worked example: i = 0 gives account 100 named "D1" with 5000, and i = 9 gives account 109
    // named "D10" with 4910. Scores fall by ten, so entry i holds rank i + 1.
    const std::uint64_t id = board(boardName);
    for (int i = 0; i < count; ++i) {
      const std::uint64_t account = 100 + std::uint64_t(i);
      ASSERT_TRUE(db->ensureUser(account, "D" + std::to_string(i + 1)));
      ASSERT_TRUE(db->setScore(id, account, 5000 - 10 * i));
    }
  }

  // Each run of the callbacks delivers whatever answers are due, and eight runs let the board
  // lookups and a download settle in the tests here; a delayed answer needs more runs.
  void pump(int times = 8) {
    for (int i = 0; i < times; ++i)
      SteamAPI_RunCallbacks();
  }

  // Pumps before setting the state so the board ids are known when the screen first asks for a
  // page, then pumps again so that first page is answered.
  TorvalenHighscore& show() {
    screen = std::make_unique<TorvalenHighscore>();
    pump(); // the six boards are found
    setStates({S::Highscore});
    step();
    pump();
    return *screen;
  }

  std::string pageText() const { return screen->pageEntry->label.text.getLine(0); }
  std::string rowName(int i) const { return screen->rows[i].name.text.getLine(0); }
  std::string rowRank(int i) const { return screen->rows[i].rank.text.getLine(0); }
  // Reads the fade's target rather than the current opacity, so a row counts as shown without
  // running frames for the blend.
  bool rowShown(int i) const { return screen->rows[i].rank.alphaBlender.target > 0.0f; }
  VantelLocalizedStrings::Enum statusText() const { return screen->status.stringID; }

  // Keeps the adapter's answers.
  struct Answers : IVisCallbackHandler_cl {
    // Casts without a check, relying on this callback only carrying download answers, and keeps
    // the ranks, total and failure flag of each answer in arrival order.
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* answer = static_cast<OnHighscoreDownloadedDataObject*>(data);
      std::vector<int> ranks;
      for (int i = 0; i < answer->entryCount; ++i)
        ranks.push_back(answer->entries[i].globalRank);
      received.push_back({ranks, answer->total, answer->failed});
    }
    struct Answer {
      std::vector<int> ranks;
      int total;
      bool failed;
    };
    std::vector<Answer> received;
  } answers;

  std::unique_ptr<online::HubDatabase> db;
  std::unique_ptr<TorvalenHighscore> screen;
};

TEST_F(Highscores, PagesFollowTheirRules) {
  struct Case {
    const char* name;
    int firstRank, total;
    const char* text;
    bool left, right;
  };
  // The expected texts fit a page number of ceil((firstRank - 1) / 10) + 1 and a page count of
  // ceil(total / 10), at least one: rank 12 of 25 gives ceil(1.1) + 1 = 3 of 3. The right arrow
  // stays on while firstRank + 10 <= total (22 <= 25), and the left while firstRank > 1.
  const Case cases[] = {
      {"first page of 25", 1, 25, "1 / 3", false, true},
      {"second page", 11, 25, "2 / 3", true, true},
      {"last page", 21, 25, "3 / 3", true, false},
      {"a page from rank 2 counts as page 2", 2, 25, "2 / 3", true, true},
      {"from rank 12: page 3", 12, 25, "3 / 3", true, true},
      {"from rank 11: page 2", 11, 30, "2 / 3", true, true},
      {"exactly ten more", 1, 11, "1 / 2", false, true},
      {"an empty board has its one empty page", 1, 0, "1 / 1", false, false},
  };
  screen = std::make_unique<TorvalenHighscore>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen->firstRank = c.firstRank;
    screen->total = c.total;
    screen->updateMenuTexts();
    EXPECT_EQ(pageText(), c.text);
    EXPECT_EQ(screen->pageEntry->leftArrowEnabled, c.left);
    EXPECT_EQ(screen->pageEntry->rightArrowEnabled, c.right);
  }
}

TEST_F(Highscores, PagingThroughABoard) {
  seed("Highscore storymode easy", 25);
  TorvalenHighscore& s = show();
  EXPECT_EQ(pageText(), "1 / 3");
  EXPECT_EQ(rowName(0), "D1");
  EXPECT_EQ(rowRank(9), "10");
  EXPECT_TRUE(rowShown(9));
  EXPECT_EQ(s.status.alphaBlender.target, 0.0f);

  // The status switches to loading before the answer arrives; the pump then brings the next ten
  // ranks.
  s.switchPage(true);
  EXPECT_EQ(statusText(), VantelLocalizedStrings::Loadingscreen_Loading);
  pump();
  EXPECT_EQ(s.firstRank, 11);
  EXPECT_EQ(pageText(), "2 / 3");
  s.switchPage(true);
  pump();
  EXPECT_EQ(s.firstRank, 21);
  EXPECT_EQ(pageText(), "3 / 3");
  EXPECT_TRUE(rowShown(4));
  EXPECT_FALSE(rowShown(5));
  // Page three holds ranks 21 to 25, so only rows 0 to 4 show. Counting answers here shows whether
  // a further switch sent any request at all.
  const std::size_t asked = answers.received.size();
  s.switchPage(true);
  pump();
  EXPECT_EQ(answers.received.size(), asked) << "no page after the last";

  // From rank 5 a step back lands on rank 1 instead of going below it, and that request is the
  // single new answer; the second step back, from rank 1, sends nothing.
  s.firstRank = 5;
  s.switchPage(false);
  EXPECT_EQ(s.firstRank, 1);
  pump();
  s.switchPage(false);
  pump();
  EXPECT_EQ(answers.received.size(), asked + 1) << "no page before the first";
}

TEST_F(Highscores, CampaignAndDifficultySwitches) {
  seed("Highscore storymode easy", 25);
  seed("Highscore storymode easy multiplayer", 30);
  seed("Highscore storymode normal", 3);
  TorvalenHighscore& s = show();
  s.switchPage(true);
  pump();
  // The multiplayer board has 30 entries, so rank 11 is still a valid start there.
  s.switchSingleMultiplayer();
  pump();
  EXPECT_EQ(s.firstRank, 11) << "the page start stays";
  EXPECT_EQ(s.total, 30);
  EXPECT_EQ(s.modeEntry->labelStringID, VantelLocalizedStrings::MainMenu_StartMultiplayer);
  s.switchSingleMultiplayer();
  s.switchDifficulty(true);
  pump();
  EXPECT_EQ(s.firstRank, 1);
  EXPECT_EQ(s.total, 3);
  EXPECT_EQ(s.difficultyEntry->labelStringID, VantelLocalizedStrings::Common_Difficulty_Normal);
  // Two steps down from normal wrap from easy to difficulty 2, shown as hard.
  s.switchDifficulty(false);
  s.switchDifficulty(false);
  EXPECT_EQ(s.difficulty, 2);
  EXPECT_EQ(s.difficultyEntry->labelStringID, VantelLocalizedStrings::Common_Difficulty_Hard);
}

TEST_F(Highscores, MyScoreShowsTheRanksAroundThePlayer) {
  seed("Highscore storymode easy", 50);
  // Scores 5000 down to 4650 belong to the first 36 seeded users, so 4645 sits at rank 37.
  ASSERT_TRUE(db->setScore(board("Highscore storymode easy"), 1, 4645)); // rank 37
  TorvalenHighscore& s = show();
  s.friendsEntry->setChecked(true);
  s.friendsOnly = true;
  const std::size_t asked = answers.received.size();
  s.showMyScore();
  EXPECT_FALSE(s.friendsEntry->checked);
  pump();
  ASSERT_EQ(answers.received.size(), asked + 1) << "one request, no second from the tick box";
  // The window holds ten ranks with the player in row 4: 37 - 4 = 33 up to 42. With 51 entries
  // there are six pages, and a start of 33 reads as page ceil(3.2) + 1 = 5.
  EXPECT_EQ(answers.received.back().ranks.front(), 33);
  EXPECT_EQ(answers.received.back().ranks.back(), 42);
  EXPECT_EQ(s.firstRank, 33);
  EXPECT_EQ(pageText(), "5 / 6");
  EXPECT_EQ(rowName(4), "Tester");
}

TEST_F(Highscores, FriendsArePagedAmongThemselves) {
  seed("Highscore storymode easy", 40);
  for (std::uint64_t account = 100; account < 124; ++account) // 24 friends on the board
    ASSERT_TRUE(db->addFriendship(1, account));
  TorvalenHighscore& s = show();
  s.showOnlyFriends(true);
  pump();
  ASSERT_FALSE(answers.received.empty());
  // The friends are accounts 100 to 123, named D1 to D24, so only 24 entries count and they make
  // three pages, the last with four.
  EXPECT_EQ(answers.received.back().total, 24);
  EXPECT_EQ(s.firstRank, 1) << "the answer does not move the page start";
  EXPECT_EQ(pageText(), "1 / 3");
  s.switchPage(true);
  pump();
  EXPECT_EQ(s.firstRank, 11);
  EXPECT_EQ(rowName(0), "D11");
  EXPECT_EQ(answers.received.back().ranks.size(), 10u);
  s.switchPage(true);
  pump();
  EXPECT_EQ(answers.received.back().ranks.size(), 4u);

  // A page start beyond the friends' entries shows none.
  s.firstRank = 31;
  s.total = 50;
  s.switchPage(true);
  pump();
  EXPECT_TRUE(answers.received.back().ranks.empty());
  EXPECT_EQ(statusText(), VantelLocalizedStrings::Highscore_NoEntries);
}

TEST_F(Highscores, EmptyAndFailedAnswers) {
  TorvalenHighscore& s = show();
  EXPECT_EQ(s.total, 0);
  EXPECT_EQ(statusText(), VantelLocalizedStrings::Highscore_NoEntries);
  EXPECT_EQ(pageText(), "1 / 1");
  for (int i = 0; i < TorvalenHighscore::RowCount; ++i)
    EXPECT_FALSE(rowShown(i));

  // Only the next download fails; the difficulty switch sends that request.
  OnlineSettings::failNextRequests(OnlineRequest::DownloadLeaderboard);
  s.switchDifficulty(true);
  pump();
  ASSERT_FALSE(answers.received.empty());
  EXPECT_TRUE(answers.received.back().failed);
  EXPECT_EQ(statusText(), VantelLocalizedStrings::Highscore_LoadFailed);
  EXPECT_GT(s.status.alphaBlender.target, 0.0f);
}

TEST_F(Highscores, LongNamesAreCut) {
  screen = std::make_unique<TorvalenHighscore>();
  HighscoreRow& row = screen->rows[0];
  struct Case {
    const char* name;
    bool cut;
  };
  const Case cases[] = {{"W", false},
                        {"Bo", false},
                        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", true},
                        {"ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöüß", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row.setEntry(c.name, 1, 10);
    const std::string shown = row.name.text.getLine(0);
    if (!c.cut) {
      EXPECT_EQ(shown, c.name);
      continue;
    }
    // A cut name ends in three dots after a kept prefix, and that prefix, laid out alone, must fit
    // the cut width.
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(std::string(c.name).rfind(kept, 0), 0u) << "a prefix of whole characters";
    row.name.setText(kept.c_str());
    row.name.updateLayout();
    EXPECT_LE(row.name.getLineWidth(0), HighscoreRow::NameCutWidth);
    row.name.setText((std::string(c.name).substr(0, kept.size() + 2)).c_str());
  }

  // The widest name that is not cut: its line stays within 240.
  std::string name = "i";
  // Grows a run of narrow letters until one more would pass the width limit, so the name ends as
  // the longest one whose line still fits.
  for (;;) {
    row.name.setText((name + "i").c_str());
    row.name.updateLayout();
    if (row.name.getLineWidth(0) > HighscoreRow::NameWidthLimit)
      break;
    name += "i";
  }
  row.setEntry(name.c_str(), 1, 1);
  EXPECT_EQ(std::string(row.name.text.getLine(0)), name);
  row.setEntry((name + "i").c_str(), 1, 1);
  EXPECT_NE(std::string(row.name.text.getLine(0)), name + "i");
}

TEST_F(Highscores, StoryCompletionsUploadToTheBoardOfTheGame) {
  struct Case {
    const char* name;
    GameMode::Enum mode;
    Difficulty::Enum difficulty;
    bool singlePlayer;
    float time;
    int isOutro;
    const char* board; // null: nothing uploaded
  };
  // Each case uploads a score one above the last, so the score found on the board tells which case
  // sent it.
  const Case cases[] = {
      {"single player, normal", GameMode::Storymode, Difficulty::Normal, true, 80.0f, 0, "Highscore storymode normal"},
      {"two players, hard", GameMode::Storymode, Difficulty::Hard, false, 80.0f, 0,
       "Highscore storymode absurd multiplayer"},
      {"free play", GameMode::Freeplay, Difficulty::Easy, true, 80.0f, 0, nullptr},
      {"the outro", GameMode::Storymode, Difficulty::Easy, true, 80.0f, 1, nullptr},
      {"a debug start", GameMode::Storymode, Difficulty::Easy, true, 0.0f, 0, nullptr},
  };
  screen = std::make_unique<TorvalenHighscore>();
  pump();
  int score = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    players().setGameMode(c.mode);
    players().setDifficulty(c.difficulty);
    setStates(c.singlePlayer ? std::initializer_list<S::Enum>{S::InGame, S::SinglePlayer}
                             : std::initializer_list<S::Enum>{S::InGame, S::Multiplayer});
    VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
    data.levelId = 2;
    data.time = c.time;
    data.isOutro = c.isOutro;
    data.totalScore = ++score;
    Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
    pump();
    // Every board is checked for the player's account 1, so exactly one board may hold a rank when
    // the case uploads and none when it does not.
    int uploads = 0;
    for (int i = 0; i < Adapter::BoardCount; ++i) {
      const std::uint64_t id = board(Adapter::boardName(i));
      const std::optional<int> rank = db->rankOf(id, 1);
      if (c.board && std::string(Adapter::boardName(i)) == c.board) {
        ASSERT_TRUE(rank.has_value());
        EXPECT_EQ(db->entriesByRank(id, *rank, *rank).front().score, score);
      }
      if (rank)
        ++uploads;
    }
    EXPECT_EQ(uploads, c.board ? 1 : 0);
    // Start each case with the player on no board.
    for (int i = 0; i < Adapter::BoardCount; ++i) {
      // Removing and redefining the boards clears the player's score; a fresh screen is then built
      // and pumped so its lookups find the redefined boards.
      const std::string name = Adapter::boardName(i);
      ASSERT_TRUE(db->removeBoard(name));
      ASSERT_TRUE(db->defineBoard(name, true));
    }
    screen = std::make_unique<TorvalenHighscore>();
    pump();
  }
}

TEST_F(Highscores, AStoryLevelBeforeTheBoardsAreKnownUploadsNothing) {
  // No pump comes before the level completes, so the adapter has no board ids yet; the pump
  // afterwards still leaves the board empty.
  screen = std::make_unique<TorvalenHighscore>(); // the lookups are not answered yet
  players().setGameMode(GameMode::Storymode);
  setStates({S::InGame, S::SinglePlayer});
  VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
  data.levelId = 2;
  data.time = 50.0f;
  data.totalScore = 700;
  Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
  pump();
  EXPECT_FALSE(db->rankOf(board("Highscore storymode easy"), 1).has_value());
}

TEST_F(Highscores, AMissingBoardEndsTheLookupsUntilADownloadAsksForIt) {
  // With this board gone, only board 0 is found; every later index stays unknown, since the
  // lookups stop at the missing one.
  ASSERT_TRUE(db->removeBoard("Highscore storymode normal"));
  Adapter adapter;
  pump();
  EXPECT_NE(adapter.getBoard(0), Adapter::UnknownBoard);
  for (int i = 1; i < Adapter::BoardCount; ++i)
    EXPECT_EQ(adapter.getBoard(i), Adapter::UnknownBoard) << i;

  // Asked for the missing board: looked up again, and answered as failed.
  adapter.downloadScores(0, 1, 1, 11, true);
  pump();
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_TRUE(answers.received.back().failed);

  // Once the board exists, the next request finds it and is answered; the
  // lookups go on from there.
  ASSERT_TRUE(db->defineBoard("Highscore storymode normal", true));
  seed("Highscore storymode normal", 4);
  adapter.downloadScores(0, 1, 1, 11, true);
  pump();
  ASSERT_EQ(answers.received.size(), 2u);
  EXPECT_FALSE(answers.received.back().failed);
  EXPECT_EQ(answers.received.back().ranks, (std::vector<int>{1, 2, 3, 4}));
  for (int i = 0; i < Adapter::BoardCount; ++i)
    EXPECT_NE(adapter.getBoard(i), Adapter::UnknownBoard) << i;
}

TEST_F(Highscores, ADownloadAskedDuringTheLookupsWaitsForItsBoard) {
  seed("Highscore storymode absurd multiplayer", 3);
  // Delays the answers so the download is asked for while the board lookups are still pending;
  // thirty pumps give both time to finish, and the answer carries the three seeded entries.
  OnlineSettings::setAnswerDelay(1);
  Adapter adapter;
  adapter.downloadScores(0, 2, 1, 11, false);
  pump(30);
  ASSERT_EQ(answers.received.size(), 1u);
  EXPECT_EQ(answers.received.back().total, 3);
}

} // namespace
