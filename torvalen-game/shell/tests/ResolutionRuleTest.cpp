/*
 * Checks ResolutionRule's three rules against tables of sizes. isAcceptable gives yes or no for a
 * screen size. holdsWindow and windowSize decide which window sizes are kept and what any other
 * size becomes. choose picks the mode to use from an asked size, the listed modes and the
 * full-screen flag. Each table pairs an input with its expected answer, and failures print the
 * size as WxH or the case's name.
 */
#include <gtest/gtest.h>

#include "shell/ResolutionRule.h"

namespace {

using Mode = ResolutionRule::Mode;

// Only exact sizes pass, and a pixel off fails: 1280x719 and 1680x1051 are refused while 1280x720
// and 1680x1050 pass; 1366x768 and 2560x1440 are refused too.
TEST(ResolutionRule, AcceptableSizes) {
  struct Case {
    int w, h;
    bool ok;
  };
  for (Case c :
       {Case{1024, 768, true}, Case{1024, 600, false}, Case{1280, 720, true}, Case{1280, 800, true},
        Case{1280, 1024, true}, Case{1280, 719, false}, Case{1366, 768, false}, Case{1600, 900, false},
        Case{1680, 1050, true}, Case{1680, 1051, false}, Case{1920, 1080, true}, Case{1920, 1200, true},
        Case{1920, 1079, false}, Case{2560, 1440, false}})
    EXPECT_EQ(ResolutionRule::isAcceptable(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

// The windows the screens hold: 16:9 or taller, 1280 to 1920 wide (or 1024
// wide); any other is changed to the nearest that does.
TEST(ResolutionRule, WindowSizesTheScreensHold) {
  struct Case {
    int w, h;
    bool holds;
    Mode window;
  };
  // Worked sizes: 1100x619 grows to 1280x720, 1000x900 only widens to 1280x900, 1600x700 only
  // heightens to 1600x900, and 2560x1600 shrinks to 1920x1200.
  for (Case c : {Case{1280, 720, true, {1280, 720}}, Case{1920, 1080, true, {1920, 1080}},
                 Case{1366, 768, true, {1366, 768}}, Case{1600, 1200, true, {1600, 1200}},
                 Case{1024, 576, true, {1024, 576}}, Case{1024, 768, true, {1024, 768}},
                 Case{640, 360, false, {1280, 720}}, Case{1100, 619, false, {1280, 720}},
                 Case{1000, 900, false, {1280, 900}}, Case{1024, 500, false, {1024, 576}},
                 Case{1600, 700, false, {1600, 900}}, Case{1280, 719, false, {1280, 720}},
                 Case{2560, 1440, false, {1920, 1080}}, Case{2560, 1600, false, {1920, 1200}},
                 Case{3440, 1440, false, {1920, 1080}}}) {
    EXPECT_EQ(ResolutionRule::holdsWindow(c.w, c.h), c.holds) << c.w << "x" << c.h;
    EXPECT_EQ(ResolutionRule::windowSize(c.w, c.h), c.window) << c.w << "x" << c.h;
    // The answer of windowSize must itself pass holdsWindow, so a table row whose expected window
    // fails holdsWindow fails here even when windowSize matches it.
    EXPECT_TRUE(ResolutionRule::holdsWindow(c.window.first, c.window.second)) << c.w << "x" << c.h;
  }
}

// One named case for choose; fullScreen defaults to true, so rows with four values test full
// screen.
struct ChooseCase {
  const char* name;
  Mode asked;
  std::vector<Mode> listed;
  Mode expected;
  bool fullScreen = true;
};

// Makes gtest print only the case's name in failure messages and test listings.
void PrintTo(const ChooseCase& c, std::ostream* os) {
  *os << c.name;
}

class ResolutionChoice : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ResolutionChoice, PicksThePairToUse) {
  const ChooseCase& c = GetParam();
  EXPECT_EQ(ResolutionRule::choose(c.asked.first, c.asked.second, c.listed, c.fullScreen), c.expected);
}

// Modes listed in rising order; the rules that take the last acceptable mode depend on it. For
// 1366x768 the walk back from the end skips 2560x1440 and stops at 1920x1200.
const std::vector<Mode> kModes{{800, 600},  {1024, 768},  {1280, 720},  {1280, 800},
                               {1366, 768}, {1920, 1080}, {1920, 1200}, {2560, 1440}};

// The name generator turns each case's name into its test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolutionChoice,
    ::testing::Values(
        ChooseCase{"acceptable_and_listed", {1280, 800}, kModes, {1280, 800}},
        ChooseCase{"tall_1920_listed", {1920, 1200}, kModes, {1920, 1200}},
        ChooseCase{"not_acceptable_takes_last_acceptable_listed", {1366, 768}, kModes, {1920, 1200}},
        ChooseCase{"acceptable_but_not_listed", {1680, 1050}, kModes, {1920, 1200}},
        ChooseCase{
            "walks_back_from_the_end", {2560, 1440}, {{1024, 768}, {1280, 720}, {2560, 1440}}, {1280, 720}},
        ChooseCase{"none_acceptable_keeps_the_asked", {1366, 768}, {{800, 600}, {1366, 768}}, {1366, 768}},
        ChooseCase{"empty_list_keeps_the_asked", {1920, 1080}, {}, {1920, 1080}},
        // A 1280 x 720 window on a 1280 x 760 screen stays 1280 x 720; full
        // screen takes the screen's mode.
        ChooseCase{"window_that_fits_keeps_its_size", {1280, 720}, {{1280, 760}}, {1280, 720}, false},
        ChooseCase{"full_screen_takes_a_listed_mode", {1280, 720}, {{1280, 760}}, {1280, 760}, true},
        ChooseCase{"window_of_an_unlisted_size", {1366, 768}, kModes, {1366, 768}, false},
        ChooseCase{"small_window_grows_to_the_smallest_that_holds", {640, 360}, kModes, {1280, 720}, false},
        ChooseCase{
            "window_as_large_as_the_desktop_shrinks_to_1920", {2560, 1440}, kModes, {1920, 1080}, false},
        ChooseCase{"window_too_wide_for_the_desktop_follows_the_modes",
                   {1920, 1080},
                   {{1024, 768}, {1280, 720}, {1600, 900}},
                   {1280, 720},
                   false},
        ChooseCase{"window_too_tall_follows_the_modes", {1280, 1500}, kModes, {1920, 1200}, false},
        // On a desktop too small for any size the screens hold, the smallest
        // of them.
        ChooseCase{
            "small_desktop_gets_the_smallest_that_holds", {640, 360}, {{640, 360}}, {1024, 576}, false},
        ChooseCase{"small_desktop_full_screen_keeps_the_asked", {640, 360}, {{640, 360}}, {640, 360}, true},
        ChooseCase{"window_without_listed_modes", {1280, 720}, {}, {1280, 720}, false},
        ChooseCase{"small_window_without_listed_modes", {640, 360}, {}, {1280, 720}, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
