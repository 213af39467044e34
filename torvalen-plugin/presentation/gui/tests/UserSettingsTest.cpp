// The user settings applied to the renderer, the video, the screen manager
// and the localisation manager.
#include <gtest/gtest.h>

#include "GUITestSupport.h"
#include "framework/VantelUserSettingsManager.h"

class UserSettings : public GUITest {
protected:
  void SetUp() override {
    GUITest::SetUp();
    VantelUserSettingsManager::sGlobalManager = new VantelUserSettingsManager();
  }
  void TearDown() override {
    destroy(VantelUserSettingsManager::sGlobalManager);
    GUITest::TearDown();
  }
};

TEST_F(UserSettings, VolumesGammaAndQuality) {
  struct VolumeCase {
    int value;
    float fraction;
  };
  for (VolumeCase c : {VolumeCase{0, 0.0f}, VolumeCase{1, 0.0f}, VolumeCase{2, 0.125f}, VolumeCase{8, 0.5f},
                       VolumeCase{16, 1.0f}})
    EXPECT_FLOAT_EQ(VantelUserSettingsManager::volumeFraction(c.value), c.fraction) << c.value;

  VantelUserSettingsManager& m = VantelUserSettingsManager::GlobalManager();
  EXPECT_EQ(m.settings.resolutionX, 1920);
  struct GammaCase {
    int gamma;
    int quality;
    float exponent;
    float lodBias;
    int filter;
    float sceneScale;
    bool perPixelLighting;
    float smallObjectPixels;
  };
  for (GammaCase c :
       {GammaCase{16, 1, 0.5f, -0.5f, 8, 1.0f, true, 0.0f}, GammaCase{0, 0, 1.5f, 0.5f, 1, 0.5f, false, 2.0f},
        GammaCase{9, 2, 0.9375f, 0.5f, 1, 0.5f, false, 2.0f}}) {
    VantelUserSettings s = m.settings;
    s.gamma = c.gamma;
    s.quality = c.quality;
    m.applySettings(s);
    m.applyGammaAndTextureLODBias();
    float r = 0, g = 0, b = 0;
    Vision::Video.GetGamma(r, g, b);
    EXPECT_FLOAT_EQ(r, c.exponent);
    EXPECT_FLOAT_EQ(b, c.exponent);
    EXPECT_FLOAT_EQ(Vision::Renderer.GetTextureLODBias(), c.lodBias);
    // A quality that is no preset changes nothing in the renderer (the
    // filter, the scene's size and the lighting stay as the previous preset
    // left them) but is stored. Low quality draws the scene at half size,
    // filtered bilinearly and lit per vertex, without the smallest entities.
    EXPECT_EQ(Vision::Renderer.GetDefaultTextureFilterMode(), c.filter);
    EXPECT_FLOAT_EQ(Vision::Renderer.GetSceneResolutionScale(), c.sceneScale);
    EXPECT_EQ(Vision::Renderer.GetPerPixelLighting(), c.perPixelLighting);
    EXPECT_FLOAT_EQ(Vision::Renderer.GetSmallObjectCulling(), c.smallObjectPixels);
    EXPECT_EQ(m.settings.quality, c.quality);
  }
}

TEST_F(UserSettings, ResolutionAndLanguageChangeOnlyWhenTheyDiffer) {
  VantelUserSettingsManager& m = VantelUserSettingsManager::GlobalManager();
  int languageEvents = 0, resolutionEvents = 0;
  struct Counter : IVisCallbackHandler_cl {
    int* n;
    Counter(VisCallback_cl& e, int* c) : n(c) { e.RegisterCallback(this); }
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++*n; }
  } languages(VantelStringLocalizationManager::OnLanguageChanged, &languageEvents),
      resolutions(Vantel::VantelResolutionChanged, &resolutionEvents);
  VantelUserSettings s = m.settings;
  s.language = VantelLanguages::English;
  s.resolutionX = 1280;
  s.resolutionY = 720;
  m.applySettings(s);
  EXPECT_EQ(languageEvents, 1);
  EXPECT_EQ(resolutionEvents, 1);
  EXPECT_EQ(Vision::Video.GetXRes(), 1280);
  EXPECT_EQ(VantelStringLocalizationManager::GlobalManager().getCurrentLanguage(), VantelLanguages::English);
  m.applySettings(s); // the same again: nothing fires
  s.resolutionX = 1366; // not supported: stays
  s.resolutionY = 768;
  m.applySettings(s);
  EXPECT_EQ(languageEvents, 1);
  EXPECT_EQ(resolutionEvents, 1);
  EXPECT_EQ(Vision::Video.GetXRes(), 1280);
  m.setLanguage(VantelLanguages::Polish);
  EXPECT_EQ(languageEvents, 2);
  // The fonts follow the language: Polish uses the alternative files.
  EXPECT_NE(std::string(VantelFontManager::GlobalManager().fonts[0]->GetFilename()).find("_alternative"),
            std::string::npos);
}
