#pragma once
#include "engine/core/VString.h"
#include "presentation/gui/VantelImage.h"

// An image that holds its texture only while it is at least partly visible:
// at alpha 0 it releases it, and the first visible draw loads it again.
template <class Policy> class VantelImageAutoUnload : public VantelImage<Policy> {
public:
  explicit VantelImageAutoUnload(int layerNumber = 0) : VantelImage<Policy>(layerNumber) {}

  VString textureName;

  // Remembered for reloading, also when called through VantelImage (as the
  // screens' full-screen placement does).
  bool loadTexture(const char* fileName) override {
    textureName = fileName ? fileName : "";
    return VantelImage<Policy>::loadTexture(fileName);
  }

  void render(IVRender2DInterface* renderer) override {
    if (this->getDrawColor().a == 0) {
      this->releaseTexture();
      return;
    }
    // A name that failed once is not tried (and warned about) every frame.
    if (!this->texture && !textureName.IsEmpty() && this->m_failedName != textureName.AsChar())
      VantelImage<Policy>::loadTexture(textureName.AsChar());
    this->renderImage(renderer);
  }
};
