/*
 * Tests how asynchronous answers reach listeners. Answers are delivered only from
 * SteamAPI_RunCallbacks, the answer delay counts pumps, injected failures mark the next requests
 * as failed, and a call result gets only its own request's answer, exactly once. Handlers may also
 * register, destroy, unregister, shut down or pump again during delivery without breaking the
 * pump. StatsListener records each UserStatsReceived_t event through a registered callback, and
 * FindListener records each leaderboard-find call result with its IO-failure flag.
 */
#include "OnlineTestSupport.h"

namespace {

// Records what arrives.
struct StatsListener {
  StatsListener() : callback(this, &StatsListener::onStats) {
    // Registration runs in the constructor body, after the callback member has been built with
    // this listener and its handler.
    SteamAPI_RegisterCallback(&callback, UserStatsReceived_t::kCallbackId);
  }
  void onStats(UserStatsReceived_t* event) {
    results.push_back(event->result);
    users.push_back(event->user);
    // onEvent lets a test act from inside delivery, for example to make a new request, destroy
    // another listener or shut down.
    if (onEvent)
      onEvent();
  }
  SteamCallback<StatsListener, UserStatsReceived_t> callback;
  std::vector<EResult> results;
  std::vector<CSteamID> users;
  std::function<void()> onEvent;
};

struct FindListener {
  void onFound(LeaderboardFindResult_t* event, bool ioFailure) {
    found.push_back(*event);
    failures.push_back(ioFailure);
  }
  SteamCallResult<FindListener, LeaderboardFindResult_t> result;
  std::vector<LeaderboardFindResult_t> found;
  std::vector<bool> failures;
};

using CallbackDelivery = OnlineTest;

TEST_F(CallbackDelivery, AnswersArriveOnlyInsideThePump) {
  StatsListener listener;
  ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
  EXPECT_TRUE(listener.results.empty()) << "answered inside the call that asked";
  SteamAPI_RunCallbacks();
  ASSERT_EQ(listener.results.size(), 1u);
  EXPECT_EQ(listener.results[0], k_EResultOK);
  EXPECT_EQ(listener.users[0], SteamUser()->GetSteamID());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 1u) << "answered twice";
}

TEST_F(CallbackDelivery, TheDelayCountsPumps) {
  StatsListener listener;
  // With delay 2, a request asked before pump 1 is due in pump 1 + 2 = 3, so the first two pumps
  // deliver nothing.
  OnlineSettings::setAnswerDelay(2);
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(listener.results.empty());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 1u);
}

TEST_F(CallbackDelivery, InjectedFailuresAnswerTheNextRequestsAsFailed) {
  StatsListener listener;
  // Only one Statistics request is failed, so the first answer is k_EResultFail and the second is
  // k_EResultOK, both in one pump and in the order they were asked.
  OnlineSettings::failNextRequests(OnlineRequest::Statistics, 1);
  SteamUserStats()->RequestCurrentStats();
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results, (std::vector<EResult>{k_EResultFail, k_EResultOK}));
}

TEST_F(CallbackDelivery, ACallResultGetsTheAnswerOfItsOwnRequestOnce) {
  FindListener listener;
  SteamAPICall_t easy = SteamUserStats()->FindLeaderboard("Highscore storymode easy");
  SteamAPICall_t normal = SteamUserStats()->FindLeaderboard("Highscore storymode normal");
  listener.result.set(easy, &listener, &FindListener::onFound);
  listener.result.set(normal, &listener, &FindListener::onFound); // replaces the wait for `easy`
  EXPECT_TRUE(listener.result.isActive());
  SteamAPI_RunCallbacks();
  ASSERT_EQ(listener.found.size(), 1u);
  EXPECT_TRUE(listener.found[0].found);
  // Both requests are answered, but only the answer for `normal` reaches the listener, because the
  // second set replaced the wait for `easy`.
  EXPECT_EQ(listener.found[0].leaderboard, openHub()->findBoard("Highscore storymode normal")->id);
  EXPECT_FALSE(listener.failures[0]);
  EXPECT_FALSE(listener.result.isActive());
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.found.size(), 1u);
}

TEST_F(CallbackDelivery, CancelledOrDestroyedCallResultsAreNotCalled) {
  FindListener kept;
  auto gone = std::make_unique<FindListener>();
  gone->result.set(SteamUserStats()->FindLeaderboard("Highscore storymode easy"), gone.get(),
                   &FindListener::onFound);
  kept.result.set(SteamUserStats()->FindLeaderboard("Highscore storymode easy"), &kept,
                  &FindListener::onFound);
  kept.result.cancel();
  EXPECT_FALSE(kept.result.isActive());
  // The test passes only if the pump neither calls the cancelled result nor calls into the freed
  // listener.
  gone.reset();
  SteamAPI_RunCallbacks();
  EXPECT_TRUE(kept.found.empty());
}

TEST_F(CallbackDelivery, ARequestMadeInAHandlerIsAnsweredInALaterPump) {
  StatsListener listener;
  listener.onEvent = [&] {
    // Only the first event asks again. That request is made while pump 1 runs, so it arrives in
    // the second pump and not in the pump that is running.
    if (listener.results.size() == 1)
      SteamUserStats()->RequestCurrentStats();
  };
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 1u);
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 2u);
}

TEST_F(CallbackDelivery, ARegistrationUnderAnotherEventsIdIsRefused) {
  StatsListener listener;
  SteamCallback<StatsListener, UserStatsReceived_t> wrong(&listener, &StatsListener::onStats);
  // A callback typed for UserStatsReceived_t but registered under LobbyCreated_t's id is refused
  // with a message, so only one delivery arrives.
  SteamAPI_RegisterCallback(&wrong, LobbyCreated_t::kCallbackId);
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 1u) << "only the correctly registered callback may run";
  EXPECT_TRUE(said("callback registration refused"));
}

TEST_F(CallbackDelivery, HandlersMayUnregisterOrDestroyCallbacksWhileAnEventIsDelivered) {
  StatsListener first;
  auto second = std::make_unique<StatsListener>();
  StatsListener third;
  // First, second and third receive events in that order. During event 1, first destroys second
  // and third unregisters itself, so event 2 reaches only first.
  first.onEvent = [&] { second.reset(); };                               // destroys a later handler
  third.onEvent = [&] { SteamAPI_UnregisterCallback(&third.callback); }; // removes itself
  SteamUserStats()->RequestCurrentStats();
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  EXPECT_EQ(first.results.size(), 2u);
  EXPECT_FALSE(second);
  EXPECT_EQ(third.results.size(), 1u);
}

TEST_F(CallbackDelivery, ShuttingDownInAHandlerEndsThePumpSafely) {
  StatsListener listener;
  // Shutting down during delivery drops the pending find result without calling it and leaves it
  // inactive.
  listener.onEvent = [] { SteamAPI_Shutdown(); };
  FindListener pending;
  SteamUserStats()->RequestCurrentStats();
  pending.result.set(SteamUserStats()->FindLeaderboard("Highscore storymode easy"), &pending,
                     &FindListener::onFound);
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 1u);
  EXPECT_TRUE(pending.found.empty());
  EXPECT_FALSE(pending.result.isActive());
  EXPECT_EQ(SteamUserStats(), nullptr);
  SteamAPI_RunCallbacks(); // nothing running: nothing happens
}

TEST_F(CallbackDelivery, APumpFromInsideAHandlerDoesNothing) {
  StatsListener listener;
  // A nested pump does nothing, so the outer pump still delivers each of the two answers once.
  listener.onEvent = [] { SteamAPI_RunCallbacks(); };
  SteamUserStats()->RequestCurrentStats();
  SteamUserStats()->RequestCurrentStats();
  SteamAPI_RunCallbacks();
  EXPECT_EQ(listener.results.size(), 2u);
}

} // namespace
