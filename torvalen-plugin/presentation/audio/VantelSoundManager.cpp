#include "presentation/audio/VantelSoundManager.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

VantelSoundManager* VantelSoundManager::sGlobalManager = nullptr;

VantelSoundManager::VantelSoundManager() {
  Vantel::VantelCallback5.RegisterCallback(this);
  Vision::Callbacks.OnEngineInit.RegisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
}

VantelSoundManager::~VantelSoundManager() {
  Vantel::VantelCallback5.DeregisterCallback(this);
  Vision::Callbacks.OnEngineInit.DeregisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
}

void VantelSoundManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}

void VantelSoundManager::triggerSound(const char*, float, const hkvVec3*) {}

void VantelSoundManager::setMusicVolume(float) {}

bool VantelSoundManager::setSFXVolume(float) {
  return false;
}
