#pragma once
#include <cmath>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VSimpleRenderState_t.h"
#include "engine/render/VTextureObject.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "presentation/gui/GUIBaseClass.h"

// One textured quad. `Policy` (a position policy) gives its position, scale,
// colour and opacity. Layouts are made for 1920 x 1080: with `stretch` the
// image covers the screen width, with `scaleToScreen` it shrinks on smaller
// screens (never grows beyond its authored size).
template <class Policy> class VantelImage : public GUIBaseClass, public Policy {
public:
  explicit VantelImage(int layerNumber = 0) : GUIBaseClass(layerNumber) {}

  // The texture; null when none is loaded (nothing is drawn then).
  VSmartPtr<VTextureObject> texture;
  // Drawn size of the whole texture in pixels.
  float width = 1.0f;
  float height = 1.0f;
  // u0, u1, v0, v1 in the units of the size; the drawn quad is u1 - u0 by
  // v1 - v0.
  float uvRect[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  // Rotation centre relative to the quad's top-left corner (unscaled
  // pixels) and angle in radians.
  float pivotX = 0.0f;
  float pivotY = 0.0f;
  float angle = 0.0f;
  // Authored size used by scaleToResolution.
  float referenceWidth = 0.0f;
  float referenceHeight = 0.0f;
  VSimpleRenderState_t renderState{VIS_TRANSP_ALPHA, 5};
  bool stretch = false;
  bool keepWidth = false;
  bool scaleToScreen = false;

  // Loads a texture; a file that does not load gives one warning and leaves
  // the image without texture. False then. Virtual so that an image loaded
  // through a reference to this class still learns its texture's name.
  virtual bool loadTexture(const char* fileName) {
    if (!fileName || !*fileName)
      return false;
    VSmartPtr<VTextureObject> loaded = Vision::TextureManager.Load2DTexture(fileName);
    if (!loaded || !loaded->IsLoaded()) {
      // The engine hands back a white stand-in: never draw that.
      if (m_failedName != fileName) {
        Vision::Error.Warning("Konnte Textur %s nicht laden!", fileName);
        m_failedName = fileName;
      }
      return false;
    }
    texture = loaded;
    width = referenceWidth = float(texture->GetTextureWidth());
    height = referenceHeight = float(texture->GetTextureHeight());
    uvRect[0] = 0.0f;
    uvRect[1] = width;
    uvRect[2] = 0.0f;
    uvRect[3] = height;
    renderState.RemoveFlag(RENDERSTATEFLAG_FILTERING);
    stretchToFillScreen();
    scaleToResolution();
    return true;
  }

  void releaseTexture() { texture = nullptr; }

  // Changes the drawn size; the selected texture rectangle keeps its
  // relative place.
  void setSize(float w, float h) {
    if (width != 0.0f && height != 0.0f) {
      uvRect[0] *= w / width;
      uvRect[1] *= w / width;
      uvRect[2] *= h / height;
      uvRect[3] *= h / height;
    }
    width = w;
    height = h;
    if (texture) {
      if (w != float(texture->GetTextureWidth()) || h != float(texture->GetTextureHeight()))
        renderState.SetFlag(RENDERSTATEFLAG_FILTERING);
      else
        renderState.RemoveFlag(RENDERSTATEFLAG_FILTERING);
    }
  }
  float getSizeX() const { return uvRect[1] - uvRect[0]; }
  float getSizeY() const { return uvRect[3] - uvRect[2]; }

  void stretchToFillScreen() override {
    if (!stretch)
      return;
    const float screenW = float(Vision::Video.GetXRes());
    setSize(keepWidth ? width : screenW, screenW * 0.5625f);
  }

  void scaleToResolution() override {
    if (!scaleToScreen)
      return;
    const int screenW = Vision::Video.GetXRes();
    const bool modeSet = Vision::Video.GetXRes() != 0 || Vision::Video.GetYRes() != 0;
    if ((modeSet && screenW >= 1920) || referenceWidth == 0.0f || referenceHeight == 0.0f) {
      setSize(referenceWidth, referenceHeight);
      return;
    }
    setSize(float(screenW) / 1920.0f * referenceWidth, float(screenW) * 0.5625f / 1080.0f * referenceHeight);
  }

  // The quad's screen rectangle at scale 1 (drawing position and extent).
  bool containsPoint(float px, float py) const {
    const float x0 = this->getDrawX(), y0 = this->getDrawY();
    return px > x0 && px < x0 + getSizeX() && py > y0 && py < y0 + getSizeY();
  }

  void render(IVRender2DInterface* renderer) override { renderImage(renderer); }

protected:
  void renderImage(IVRender2DInterface* renderer) {
    const VColorRef color = this->getDrawColor();
    const float scale = this->getDrawScale();
    if (color.a == 0 || !texture || scale == 0.0f || !renderer)
      return;
    const float w = uvRect[1] - uvRect[0];
    const float h = uvRect[3] - uvRect[2];
    const float gx = (w - scale * w) * 0.5f;
    const float gy = (h - scale * h) * 0.5f;
    const float px = this->getDrawX(), py = this->getDrawY();
    const float x0 = px + gx - 0.5f, y0 = py + gy - 0.5f;
    const float x1 = px + w - gx - 0.5f, y1 = py + h - gy - 0.5f;
    if (width == 0.0f || height == 0.0f)
      return;
    VOverlayVertex v[6];
    IVRender2DInterface::CreateQuadVertices(hkvVec2(x0, y0), hkvVec2(x1, y1),
                                            hkvVec2(uvRect[0] / width, uvRect[2] / height),
                                            hkvVec2(uvRect[1] / width, uvRect[3] / height), color, v);
    if (angle != 0.0f) {
      const float cx = x0 + pivotX * scale, cy = y0 + pivotY * scale;
      const float c = std::cos(angle), s = std::sin(angle);
      for (VOverlayVertex& vert : v) {
        const float dx = vert.screenPos.x - cx, dy = vert.screenPos.y - cy;
        vert.screenPos.x = cx + dx * c - dy * s;
        vert.screenPos.y = cy + dx * s + dy * c;
      }
    }
    renderer->Draw2DBuffer(6, v, texture, renderState);
  }

  // The last name that failed to load (warned about once).
  std::string m_failedName;
};
