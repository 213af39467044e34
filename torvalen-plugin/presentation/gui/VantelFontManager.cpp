#include "presentation/gui/VantelFontManager.h"

#include "framework/VantelEvents.h"
#include "framework/VantelStringLocalizationManager.h"

VantelFontManager* VantelFontManager::sGlobalManager = nullptr;

VantelFontManager::VantelFontManager() {
  VantelStringLocalizationManager::OnLanguageChanged.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelFontManager::~VantelFontManager() {
  VantelStringLocalizationManager::OnLanguageChanged.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

void VantelFontManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
