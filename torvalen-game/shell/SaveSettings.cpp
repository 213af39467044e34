// saveSettings: the player's settings from the game into game.cfg.
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelUserSettingsManager.h"
#include "multiplayer/VantelNetworkManager.h"
#include "shell/GameSettings.h"

void saveSettings() {
  // When gSettingsFile is null, nothing is handed over and nothing is written.
  if (!gSettingsFile)
    return;
  const VantelUserSettings& settings = VantelUserSettingsManager::GlobalManager().settings;
  writeInt("resolutionX", settings.resolutionX);
  writeInt("resolutionY", settings.resolutionY);
  writeInt("gamma", settings.gamma);
  writeInt("highquality", settings.quality);
  writeInt("volumeMusic", settings.musicVolume);
  writeInt("volumeSFX", settings.sfxVolume);
  // With no network manager, the empty string is passed as the player's name.
  writeString("multiplayername", VantelNetworkManager::sGlobalManager
                                     ? VantelNetworkManager::sGlobalManager->playerName.AsChar()
                                     : "");
  // The language is saved as its code, not as the number the settings hold.
  writeString("language", VantelStringLocalizationManager::GlobalManager().getLanguageCode(
                              static_cast<VantelLanguages::Enum>(settings.language)));
  // The file is written once, after every value has been handed over.
  gSettingsFile->write();
}
