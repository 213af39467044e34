/*
 * Checks StartDecision::decide against a table of start values and command lines, one
 * parameterised case per row. Only exact lowercase names of a choice pick it; other casing, a
 * trailing space, empty or unknown text gives Intro. A +connect_lobby option anywhere in the
 * command line gives ConnectLobby unless start names a known choice, and the option's casing
 * matters too.
 */
#include <gtest/gtest.h>

#include "shell/StartDecision.h"

namespace {

using Choice = StartDecision::Choice;

struct Case {
  const char* start;
  const char* commandLine;
  Choice expected;
};

// GoogleTest calls this overload to show a failing row by its two strings instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "start='" << c.start << "' cmd='" << c.commandLine << "'";
}

class StartDecisionTable : public ::testing::TestWithParam<Case> {};

TEST_P(StartDecisionTable, ChoosesHowTheGameStarts) {
  EXPECT_EQ(StartDecision::decide(GetParam().start, GetParam().commandLine), GetParam().expected);
}

// "other" is no known choice, so the invitation still wins there.
INSTANTIATE_TEST_SUITE_P(Table, StartDecisionTable,
                         ::testing::Values(Case{"level", "", Choice::Level}, Case{"menu", "", Choice::Menu},
                                           Case{"shop", "", Choice::Shop},
                                           Case{"cutscene", "", Choice::Cutscene},
                                           Case{"coop", "", Choice::Coop}, Case{"Coop", "", Choice::Intro},
                                           Case{"", "", Choice::Intro}, Case{"Menu", "", Choice::Intro},
                                           Case{"menu ", "", Choice::Intro},
                                           Case{"anything", "", Choice::Intro},
                                           // An invitation joins the lobby unless "start" chooses otherwise.
                                           Case{"", "+connect_lobby 109775241", Choice::ConnectLobby},
                                           Case{"other", "-x +connect_lobby 1", Choice::ConnectLobby},
                                           Case{"menu", "+connect_lobby 109775241", Choice::Menu},
                                           Case{"level", "+connect_lobby 109775241", Choice::Level},
                                           Case{"", "+Connect_Lobby 1", Choice::Intro}));

} // namespace
