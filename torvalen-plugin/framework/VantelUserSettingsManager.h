#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelUserSettings.h"

// The player's settings (resolution, gamma, volumes, quality, language),
// handed over by the main program and applied to the engine, the sound
// manager, the screen manager and the localisation manager. The quality
// preset is applied again after every level load.
class VantelUserSettingsManager : public IVisCallbackHandler_cl {
public:
  VantelUserSettingsManager();
  ~VantelUserSettingsManager() override;
  VantelUserSettingsManager(const VantelUserSettingsManager&) = delete;
  VantelUserSettingsManager& operator=(const VantelUserSettingsManager&) = delete;

  static VantelUserSettingsManager& GlobalManager() { return *sGlobalManager; }
  static VantelUserSettingsManager* sGlobalManager;

  // A quality preset: the deferred renderer's shading mode, rim light and
  // glow, texture level-of-detail bias and default texture filter mode.
  struct QualityPreset {
    int shadingMode;
    bool rimLight;
    bool glow;
    float textureLODBias;
    int filterMode;
  };
  static const QualityPreset kQualityPresets[2];
  // Size of the 3D scene's picture per axis on low quality.
  static constexpr float kLowQualitySceneScale = 0.5f;
  // Low quality leaves out entities that would cover fewer pixels across
  // than this in the reduced scene's picture.
  static constexpr float kLowQualitySmallObjectPixels = 2.0f;

  VantelUserSettings settings;

  // Stores the settings, then applies the quality preset, the volumes, the
  // resolution and the language. Gamma and the LOD bias are applied by
  // applyGammaAndTextureLODBias.
  void applySettings(VantelUserSettings newSettings);
  void setLanguage(VantelLanguages::Enum language);
  void applyGammaAndTextureLODBias();
  // The preset of the stored quality (nothing for a value that is no preset).
  void applyQualityPreset();
  // Volume 0..16 as the sound manager's 0..1; the stored value 1 is silence.
  static float volumeFraction(int value);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
