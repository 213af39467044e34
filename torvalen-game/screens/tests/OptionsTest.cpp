// The options screen driven by menu input: its views, moving between rows,
// the bars' bounds and their held-key repeat, the previews of gamma, volume
// and language with what back and OK do to them, the resolution that
// changes only with OK, and the way back to the pause menu.
#include <gtest/gtest.h>

#include "MenuTestSupport.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelUserSettingsManager.h"
#include "screens/Options.h"
#include "sound/MusicSystem.h"
#include "sound/System.h"

namespace {

using S = VantelStates;

// Fixture around a real settings manager, the sound manager loaded with the game's audio project
// and an Options screen whose save callback only counts calls. Tests write the stored settings
// through settings() before opening the screen and read back what the screen, the video gamma, the
// music volume and the language show.
class OptionsScreen : public MenuTest {
protected:
  void SetUp() override {
    // The sound system renders into memory, as in headless runs.
    snd::System::setOutputChoice(snd::OutputChoice::Memory);
    MenuTest::SetUp();
    if (skipped)
      return;
    // Created before the screen is built; TearDown destroys it after the screen is gone, reversing
    // this order.
    VantelUserSettingsManager::sGlobalManager = new VantelUserSettingsManager();
    // The sound manager gets the engine's start event before the audio project is loaded.
    engineEvent(Vision::Callbacks.OnEngineInit);
    VantelSoundManager::GlobalManager().loadFMODProject("audio/audio.fev");
    // musicVolume() dereferences the music system without a check, so the tests stop here if it is
    // missing.
    ASSERT_NE(VantelSoundManager::GlobalManager().getMusicSystem(), nullptr);
    VantelUserSettings& s = settings();
    // The stored resolution is the one in use and the language is English.
    // TheResolutionChangesOnlyWithOk compares against the current video size, and the language
    // tests start from English.
    s.resolutionX = Vision::Video.GetXRes();
    s.resolutionY = Vision::Video.GetYRes();
    s.language = VantelLanguages::English;
    VantelUserSettingsManager::GlobalManager().applySettings(s);
    // Each call raises saves. Tests expect 0 after back and 1 after OK, so back must not save.
    screen = std::make_unique<Options>([this] { ++saves; });
  }
  void TearDown() override {
    // Only what SetUp built is torn down: a skipped run returned before creating any of it.
    if (!skipped) {
      screen.reset();
      destroy(VantelUserSettingsManager::sGlobalManager);
      engineEvent(Vision::Callbacks.OnEngineDeInit);
    }
    MenuTest::TearDown();
  }
  // What the engine tells the sound manager when it starts and stops.
  static void engineEvent(VisCallback_cl& event) {
    IVisCallbackDataObject_cl data(&event);
    VantelSoundManager::GlobalManager().OnHandleCallback(&data);
  }
  static VantelUserSettings& settings() { return VantelUserSettingsManager::GlobalManager().settings; }
  // Shows the screen on a row (downs from the first row).
  void openOnRow(Options::Row row, const VantelGlobalStates& states = {S::OptionsMenu}) {
    // Entering the main menu first gives the screen a fresh entry, even when the previous test
    // step left these states set. The downs then count rows from the one the screen opens on.
    enter({S::Mainmenu});
    enter(states);
    for (int i = 0; i < int(row); ++i)
      press(&PlayerInputState::down);
    ASSERT_EQ(screen->getCurrentRow(), int(row));
  }
  void presses(float PlayerInputState::*key, int n) {
    for (int i = 0; i < n; ++i)
      press(key);
  }
  // Bar value in 0..1 as sixteenths, rounded to the nearest: 0.75 gives 12.5, truncated to 12. A
  // value a little under 0.75 also gives 12.
  int steps16(Options::Row row) { return int(screen->row(row).getValue() * 16.0f + 0.5f); }
  static float videoGamma() {
    // Only red is returned; the checks compare it with 1.5 - gamma/16.
    float r = 0, g = 0, b = 0;
    Vision::Video.GetGamma(r, g, b);
    return r;
  }
  static float musicVolume() {
    // The -1 stays if getVolume writes nothing, which no expected volume matches.
    float v = -1.0f;
    VantelSoundManager::GlobalManager().getMusicSystem()->getVolume(&v);
    return v;
  }
  static VantelLanguages::Enum language() {
    return VantelStringLocalizationManager::GlobalManager().getCurrentLanguage();
  }

  int saves = 0;
  std::unique_ptr<Options> screen;
};

TEST_F(OptionsScreen, ShowsOverTheMenusOrOverTheGame) {
  struct Case {
    VantelGlobalStates states;
    int local;
    int background, box;
  };
  // Over the menus, background and box are both opaque. Over the game, only the box shows
  // (background alpha 0). Hidden, both are 0.
  const Case cases[] = {
      {{S::OptionsMenu}, Options::Shown, 255, 255},
      {{S::Mainmenu}, Options::Hidden, 0, 0},
      {{S::InGame, S::MenuVisible, S::OptionsMenu}, Options::ShownInGame, 0, 255},
      {{S::SinglePlayer, S::GameModeMenu}, Options::Hidden, 0, 0},
  };
  for (const Case& c : cases) {
    enter(c.states);
    EXPECT_EQ(screen->getLocalState(), c.local) << describe(c.states);
    EXPECT_EQ(screen->background.color.a, c.background) << describe(c.states);
    EXPECT_EQ(screen->box.color.a, c.box) << describe(c.states);
    EXPECT_EQ(screen->okButton.plate.color.a, c.box) << describe(c.states);
    // Only the selected row's arrows answer.
    for (int r = 0; r < Options::RowCount; ++r)
      EXPECT_EQ(screen->rows[std::size_t(r)]->leftArrow.initialised, c.box && r == 0) << r;
  }
}

TEST_F(OptionsScreen, UpAndDownRunRoundTheRows) {
  // Up from Resolution reaches Language, and down from Resolution wraps round to Gamma.
  openOnRow(Options::Resolution);
  press(&PlayerInputState::up);
  EXPECT_EQ(screen->getCurrentRow(), Options::Language);
  EXPECT_TRUE(screen->row(Options::Language).isSelected());
  EXPECT_FALSE(screen->row(Options::Resolution).isSelected());
  press(&PlayerInputState::down);
  EXPECT_EQ(screen->getCurrentRow(), Options::Resolution);
  press(&PlayerInputState::down);
  EXPECT_EQ(screen->getCurrentRow(), Options::Gamma);
}

TEST_F(OptionsScreen, BarsStayWithinTheirBounds) {
  struct Case {
    const char* what;
    Options::Row row;
    int stored;
    float PlayerInputState::*key;
    int presses;
    int shown;
  };
  // Effects stop at step 1, music at 16, gamma at 0 and 16. The pending value the screen would
  // store always matches the bar.
  const Case cases[] = {
      {"effects at their lowest step", Options::EffectsVolume, 1, &PlayerInputState::left, 2, 1},
      {"music full", Options::MusicVolume, 16, &PlayerInputState::right, 2, 16},
      {"gamma down to 0", Options::Gamma, 2, &PlayerInputState::left, 3, 0},
      {"gamma up to 16", Options::Gamma, 15, &PlayerInputState::right, 2, 16},
  };
  for (const Case& c : cases) {
    // Only the tested bar takes the case's value; the others get fixed values, so nothing carries
    // over from the previous case.
    settings().gamma = c.row == Options::Gamma ? c.stored : 9;
    settings().musicVolume = c.row == Options::MusicVolume ? c.stored : 16;
    settings().sfxVolume = c.row == Options::EffectsVolume ? c.stored : 16;
    openOnRow(c.row);
    presses(c.key, c.presses);
    EXPECT_EQ(steps16(c.row), c.shown) << c.what;
    const int pending = c.row == Options::Gamma         ? screen->pending.gamma
                        : c.row == Options::MusicVolume ? screen->pending.musicVolume
                                                        : screen->pending.sfxVolume;
    EXPECT_EQ(pending, c.shown) << c.what;
  }
  // The video gamma of the bar's ends.
  for (const auto& [stored, gamma] : {std::pair{1, 1.5f}, std::pair{15, 0.5f}}) {
    settings().gamma = stored;
    openOnRow(Options::Gamma);
    press(stored == 1 ? &PlayerInputState::left : &PlayerInputState::right);
    EXPECT_FLOAT_EQ(videoGamma(), gamma) << stored;
  }
}

TEST_F(OptionsScreen, TheEffectsTestSoundPlaysOnlyWhenTheVolumeChanges) {
  settings().sfxVolume = 3;
  openOnRow(Options::EffectsVolume);
  // The test sound is counted per press. Only the third press, which changes nothing, must leave
  // the count unchanged.
  const int before = VantelSoundManager::GlobalManager().getTriggeredSoundCount();
  press(&PlayerInputState::left); // 2: still heard
  const int afterFirst = VantelSoundManager::GlobalManager().getTriggeredSoundCount();
  EXPECT_GT(afterFirst, before);
  press(&PlayerInputState::left); // 1: silent
  const int afterSecond = VantelSoundManager::GlobalManager().getTriggeredSoundCount();
  press(&PlayerInputState::left); // still 1: no change, no sound
  EXPECT_EQ(VantelSoundManager::GlobalManager().getTriggeredSoundCount(), afterSecond);
  EXPECT_EQ(steps16(Options::EffectsVolume), 1);
}

TEST_F(OptionsScreen, HoldingAnArrowStepsOnceThenRepeatsAfterAWait) {
  settings().musicVolume = 1;
  openOnRow(Options::MusicVolume);
  // Frames of 1/64 s: the wait (0.5 s) and the repeat (0.125 s) are whole
  // numbers of frames.
  menuInput().right = 1.0f;
  struct Mark {
    int frames;
    int shown;
  };
  int done = 0;
  // After the first step at frame 1, the first repeat comes at frame 39. Each later one comes 8
  // frames (0.125 s) after the last: 47, then 55.
  for (const Mark& m : {Mark{1, 2}, Mark{38, 2}, Mark{39, 3}, Mark{46, 3}, Mark{47, 4}, Mark{55, 5}}) {
    for (; done < m.frames; ++done)
      step(1.0f / 64.0f);
    EXPECT_EQ(steps16(Options::MusicVolume), m.shown) << m.frames;
  }
  menuInput().right = 0.0f;
  // Released, the bar stays where the repeat left it.
  steps(10, 1.0f / 64.0f);
  EXPECT_EQ(steps16(Options::MusicVolume), 5);
}

TEST_F(OptionsScreen, BackUndoesThePreviewsOkKeepsThemAndWritesTheSettings) {
  settings().gamma = 9;
  settings().musicVolume = 16;
  // Stored gamma 9 and music 16 are applied to the video and sound, so back has these values to
  // return to.
  VantelUserSettingsManager::GlobalManager().applySettings(settings());
  VantelUserSettingsManager::GlobalManager().applyGammaAndTextureLODBias();
  struct Case {
    const char* what;
    float PlayerInputState::*leave;
    int gamma, music;
    VantelLanguages::Enum language;
    int saves;
  };
  // Back runs first, so OK starts again from the stored 9/16. The save count is cumulative: back
  // adds none and OK adds one.
  const Case cases[] = {
      {"back", &PlayerInputState::backPressed, 9, 16, VantelLanguages::English, 0},
      {"ok", &PlayerInputState::acceptPressed, 12, 12, VantelLanguages::Italian, 1},
  };
  for (const Case& c : cases) {
    openOnRow(Options::Gamma);
    // Gamma 9 plus 3 is 12, giving video gamma 1.5 - 0.75; music 16 minus 4 is 12, giving 0.75.
    // Both are previewed before leaving.
    presses(&PlayerInputState::right, 3);
    EXPECT_FLOAT_EQ(videoGamma(), 1.5f - 12.0f / 16.0f) << c.what;
    presses(&PlayerInputState::down, 2);
    presses(&PlayerInputState::left, 4);
    EXPECT_FLOAT_EQ(musicVolume(), 0.75f) << c.what;
    presses(&PlayerInputState::down, 2);
    press(&PlayerInputState::right);
    EXPECT_EQ(language(), VantelLanguages::Italian) << c.what;

    // Opened from the main menu's options, both keys return to the main menu at once; the 20 steps
    // let the screen hide.
    press(c.leave);
    EXPECT_TRUE(current() == VantelGlobalStates{S::Mainmenu}) << c.what << ": " << describe(current());
    steps(20);
    EXPECT_EQ(screen->getLocalState(), Options::Hidden) << c.what;
    EXPECT_EQ(settings().gamma, c.gamma) << c.what;
    EXPECT_EQ(settings().musicVolume, c.music) << c.what;
    EXPECT_FLOAT_EQ(videoGamma(), 1.5f - float(c.gamma) / 16.0f) << c.what;
    EXPECT_FLOAT_EQ(musicVolume(), float(c.music) / 16.0f) << c.what;
    EXPECT_EQ(language(), c.language) << c.what;
    EXPECT_EQ(saves, c.saves) << c.what;
  }
  // Opened again, the screen shows what is stored.
  openOnRow(Options::Resolution);
  EXPECT_EQ(steps16(Options::Gamma), 12);
  EXPECT_EQ(steps16(Options::MusicVolume), 12);
}

TEST_F(OptionsScreen, TheResolutionChangesOnlyWithOk) {
  VantelScreenManager& screens = VantelScreenManager::GlobalManager();
  // At least two supported resolutions are needed so that right reaches one different from the
  // current.
  ASSERT_GT(screens.supportedResolutions.size(), 1u);
  const int width = Vision::Video.GetXRes(), height = Vision::Video.GetYRes();
  openOnRow(Options::Resolution);
  press(&PlayerInputState::right);
  const int shownX = screen->pending.resolutionX, shownY = screen->pending.resolutionY;
  ASSERT_FALSE(shownX == width && shownY == height);
  // The new resolution only becomes pending; the video keeps its size until OK.
  EXPECT_EQ(Vision::Video.GetXRes(), width);
  press(&PlayerInputState::backPressed);
  steps(20);
  EXPECT_EQ(Vision::Video.GetXRes(), width);
  EXPECT_EQ(Vision::Video.GetYRes(), height);

  openOnRow(Options::Resolution);
  press(&PlayerInputState::right);
  press(&PlayerInputState::acceptPressed);
  steps(20);
  EXPECT_EQ(Vision::Video.GetXRes(), shownX);
  EXPECT_EQ(Vision::Video.GetYRes(), shownY);
  EXPECT_EQ(settings().resolutionX, shownX);
  EXPECT_EQ(saves, 1);
}

TEST_F(OptionsScreen, TheLanguageRunsRoundTheNineCodes) {
  struct Case {
    VantelLanguages::Enum from;
    float PlayerInputState::*key;
    VantelLanguages::Enum to;
  };
  // The language list wraps: German follows Polish, and left from English reaches German. The
  // change is previewed at once, before OK.
  const Case cases[] = {{VantelLanguages::Polish, &PlayerInputState::right, VantelLanguages::German},
                        {VantelLanguages::German, &PlayerInputState::left, VantelLanguages::Polish},
                        {VantelLanguages::English, &PlayerInputState::left, VantelLanguages::German}};
  for (const Case& c : cases) {
    VantelStringLocalizationManager::GlobalManager().changeLanguage(c.from);
    openOnRow(Options::Language);
    press(c.key);
    EXPECT_EQ(language(), c.to) << c.from;
    EXPECT_EQ(screen->pending.language, c.to) << c.from;
    // Back leaves the screen so the next case can set its own starting language.
    press(&PlayerInputState::backPressed);
  }
}

TEST_F(OptionsScreen, FromThePauseMenuBothButtonsReturnToIt) {
  for (float PlayerInputState::*key : {&PlayerInputState::backPressed, &PlayerInputState::acceptPressed}) {
    // DisableGUI is set too, yet both keys return to exactly the pause menu's states, dropping
    // OptionsMenu and DisableGUI.
    enter({S::InGame, S::SinglePlayer, S::MenuVisible, S::OptionsMenu, S::DisableGUI});
    EXPECT_EQ(screen->getLocalState(), Options::ShownInGame);
    press(key);
    EXPECT_TRUE(current() == (VantelGlobalStates{S::InGame, S::SinglePlayer, S::MenuVisible}))
        << describe(current());
  }
}

} // namespace
