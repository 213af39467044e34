#include "presentation/camera/VantelRumbleManager.h"

#include "framework/VantelEvents.h"

VantelRumbleManager* VantelRumbleManager::sGlobalManager = nullptr;

void VantelRumbleManager::createGlobalManager() {
  sGlobalManager = new VantelRumbleManager();
}

VantelRumbleManager::VantelRumbleManager() {
  for (VantelNoiseGenerator& n : noise) {
    n.frequency = 1.0f;
    n.time = 0.0f;
    n.value = 0.0f;
    n.persistence = 0.5f;
    n.lacunarity = 2.0f;
    n.octaves = 3;
  }
  Vantel::VantelCallback3.RegisterCallback(this);
  Vantel::VantelOnPause.RegisterCallback(this);
}

VantelRumbleManager::~VantelRumbleManager() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  Vantel::VantelOnPause.DeregisterCallback(this);
}

void VantelRumbleManager::OnHandleCallback(IVisCallbackDataObject_cl*) {}
