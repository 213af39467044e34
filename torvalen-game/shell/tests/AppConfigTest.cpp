/*
 * Checks that GameShell::fillAppConfig follows the settings file. Each case parses its settings
 * text into a fresh global settings file and fills a config for a 1680×1050 screen. It then
 * compares the init flags, mouse hiding, full screen, vsync, performance-HUD adapter and software
 * rendering, plus the fixed title and size.
 */
#include <gtest/gtest.h>

#include "shell/GameSettings.h"
#include "shell/GameShell.h"

namespace {

// One parameter row: the settings text and the config values it must yield; the empty text gives
// the defaults.
struct Case {
  const char* name;
  const char* settings;
  unsigned flags;
  bool fullScreen;
  bool vsync;
  bool perfHud;
  bool software;
};

// Makes gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class AppConfigFromSettings : public ::testing::TestWithParam<Case> {
protected:
  // Each case parses into a new settings file, and TearDown deletes it, so keys never carry over
  // from one case to the next.
  void SetUp() override { gSettingsFile = new SettingsFile("unused.cfg"); }
  void TearDown() override { deleteSettingsFile(); }
};

TEST_P(AppConfigFromSettings, FollowsTheKeys) {
  const Case& c = GetParam();
  gSettingsFile->parse(c.settings);
  VisAppConfig_cl config;
  GameShell::fillAppConfig(config, 1680, 1050);
  EXPECT_EQ(config.m_iInitFlags, c.flags);
  // The mouse counts as hidden exactly when the flags have the defaults' value, so only hidemouse
  // = 0 shows it.
  EXPECT_EQ(config.hidesMouse(), c.flags == 0xCA);
  EXPECT_EQ(config.m_bFullScreen, c.fullScreen);
  EXPECT_EQ(config.m_bWaitVRetrace, c.vsync);
  EXPECT_EQ(config.m_bPerfHudAdapter, c.perfHud);
  EXPECT_EQ(config.m_bSoftwareRendering, c.software);
  EXPECT_EQ(config.m_windowTitle, "Torvalen");
  EXPECT_EQ(config.m_iWidth, 1680);
  EXPECT_EQ(config.m_iHeight, 1050);
}

// As the rows show, hidemouse hides for any non-zero value, while fullscreen, nvperf and
// softwarerendering switch on only for exactly 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, AppConfigFromSettings,
    ::testing::Values(Case{"defaults", "", 0xCA, true, true, false, false},
                      Case{"mouse_shown", "hidemouse = 0", 0xD2, true, true, false, false},
                      Case{"any_non_zero_hides", "hidemouse = 7", 0xCA, true, true, false, false},
                      Case{"windowed", "fullscreen = 0", 0xCA, false, true, false, false},
                      Case{"full_screen_only_for_1", "fullscreen = 2", 0xCA, false, true, false, false},
                      Case{"no_vsync", "vsync = 0", 0xCA, true, false, false, false},
                      Case{"switches_on", "nvperf = 1\nsoftwarerendering = 1", 0xCA, true, true, true, true},
                      Case{"switches_only_for_1", "nvperf = 2\nsoftwarerendering = -1", 0xCA, true, true,
                           false, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
