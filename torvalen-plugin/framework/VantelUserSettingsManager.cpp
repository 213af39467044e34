#include "framework/VantelUserSettingsManager.h"

#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VVideo.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStringLocalizationManager.h"
#include "players/VantelLevelInfoManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelScreenManager.h"

VantelUserSettingsManager* VantelUserSettingsManager::sGlobalManager = nullptr;

const VantelUserSettingsManager::QualityPreset VantelUserSettingsManager::kQualityPresets[2] = {
    {0, false, false, 0.5f, 1},
    {3, true, true, -0.5f, 8},
};

VantelUserSettingsManager::VantelUserSettingsManager() {
  // The resolution starts as the video's current one when the video runs.
  if (Vision::Video.IsInitialized()) {
    settings.resolutionX = Vision::Video.GetXRes();
    settings.resolutionY = Vision::Video.GetYRes();
  }
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelUserSettingsManager::~VantelUserSettingsManager() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

float VantelUserSettingsManager::volumeFraction(int value) {
  if (value <= 1)
    return 0.0f;
  const float parts = float(Vantel::NumOptionsBarParts);
  return value >= Vantel::NumOptionsBarParts ? 1.0f : float(value) / parts;
}

void VantelUserSettingsManager::applyQualityPreset() {
  if (settings.quality != 0 && settings.quality != 1)
    return;
  const QualityPreset& preset = kQualityPresets[settings.quality];
  // The renderer has no deferred rendering system with rim light or glow
  // post-processors to switch; the texture filter and the dust trails
  // follow the preset, and the lowest shading mode lights surfaces per
  // vertex without specular highlights. Low quality also draws the 3D scene
  // at half the window's size (the menus and the HUD at full size): on a
  // software rasteriser the cost of a frame lies in its pixels; and it
  // leaves out entities of a pixel or two in that picture (far coins and
  // barrels), whose vertices cost the main thread as much as near ones.
  Vision::Renderer.SetDefaultTextureFilterMode(preset.filterMode);
  Vision::Renderer.SetPerPixelLighting(preset.shadingMode > 0);
  Vision::Renderer.SetSceneResolutionScale(settings.quality == 0 ? kLowQualitySceneScale : 1.0f);
  Vision::Renderer.SetSmallObjectCulling(settings.quality == 0 ? kLowQualitySmallObjectPixels : 0.0f);
  if (VantelLevelInfoManager::sGlobalManager)
    VantelLevelInfoManager::sGlobalManager->dustTrailSuppressed = !preset.glow;
}

void VantelUserSettingsManager::applySettings(VantelUserSettings newSettings) {
  settings = newSettings;
  applyQualityPreset();
  if (VantelSoundManager::sGlobalManager) {
    VantelSoundManager::sGlobalManager->setMusicVolume(volumeFraction(settings.musicVolume));
    VantelSoundManager::sGlobalManager->setSFXVolume(volumeFraction(settings.sfxVolume));
  }
  if (VantelScreenManager::sGlobalManager)
    VantelScreenManager::sGlobalManager->applyResolution(settings.resolutionX, settings.resolutionY);
  setLanguage(static_cast<VantelLanguages::Enum>(settings.language));
}

void VantelUserSettingsManager::setLanguage(VantelLanguages::Enum language) {
  settings.language = language;
  // changeLanguage clears the text cache and fires OnLanguageChanged only
  // for a different language.
  if (VantelStringLocalizationManager::sGlobalManager)
    VantelStringLocalizationManager::sGlobalManager->changeLanguage(language);
}

void VantelUserSettingsManager::applyGammaAndTextureLODBias() {
  Vision::Renderer.SetTextureLODBias(settings.quality == 1 ? -0.5f : 0.5f);
  const float gamma = 1.5f - float(settings.gamma) / float(Vantel::NumOptionsBarParts);
  VVideo::SetGamma(0, gamma, gamma, gamma);
}

void VantelUserSettingsManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelLevelLoadingFinished)
    applyQualityPreset();
}
