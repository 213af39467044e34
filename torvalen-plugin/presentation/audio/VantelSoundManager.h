#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvVec3.h"

// Sound events, parameters, the listener and the music. Event playback
// comes with the sound manager.
class VantelSoundManager : public IVisCallbackHandler_cl {
public:
  VantelSoundManager();
  ~VantelSoundManager() override;
  VantelSoundManager(const VantelSoundManager&) = delete;
  VantelSoundManager& operator=(const VantelSoundManager&) = delete;

  static VantelSoundManager& GlobalManager() { return *sGlobalManager; }
  static VantelSoundManager* sGlobalManager;

  // Up vector of the 3D listener used by the sound components.
  hkvVec3 listenerUp = hkvVec3(0.0f, 0.0f, -1.0f);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Plays an event once (volume, optional 3D position).
  void triggerSound(const char* eventPath, float volume, const hkvVec3* position);
  // Music volume and the volume of the effect category, 0 to 1.
  void setMusicVolume(float volume);
  bool setSFXVolume(float volume);
};
