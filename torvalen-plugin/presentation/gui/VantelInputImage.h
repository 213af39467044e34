#pragma once
#include "presentation/gui/VantelImage.h"
#include "vehicles/VantelInputManager.h"

// An image that always shows the button-icon sheet of the input device used
// last; owners pick the icon with uvRect.
template <class Policy> class VantelInputImage : public VantelImage<Policy> {
public:
  explicit VantelInputImage(int layerNumber = 0) : VantelImage<Policy>(layerNumber) {}

  void render(IVRender2DInterface* renderer) override {
    if (this->texture.GetPtr() != VantelInputManager::sLastUsedInputTexture)
      this->texture = VantelInputManager::sLastUsedInputTexture;
    this->renderImage(renderer);
  }
};
