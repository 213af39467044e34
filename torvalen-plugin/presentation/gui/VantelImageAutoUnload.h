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
    // A size the owner gave the image (other than the texture's) stays.
    if (!this->texture && !textureName.IsEmpty() && this->m_failedName != textureName.AsChar()) {
      const float w = this->referenceWidth, h = this->referenceHeight;
      if (VantelImage<Policy>::loadTexture(textureName.AsChar()) && w > 0.0f && h > 0.0f &&
          (w != this->referenceWidth || h != this->referenceHeight)) {
        this->referenceWidth = w;
        this->referenceHeight = h;
        this->scaleToResolution();
      }
    }
    this->renderImage(renderer);
  }
};
