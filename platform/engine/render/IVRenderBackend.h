#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/VRenderStats.h"

class VDrawList;
class VTextureObject;

// Draws recorded frames: OpenGL under the SDL window, nothing under the null
// video (the record itself is the output there).
class IVRenderBackend {
public:
  virtual ~IVRenderBackend() = default;
  virtual const char* getName() const = 0;
  virtual bool init(std::string& error) = 0;
  virtual void deInit() = 0;

  // Draws the frame at its size and puts it, with the per-channel gamma
  // exponents applied, on the window's back buffer (the video swaps it).
  // Returns what drawing it took (the culling figures of the frame's record
  // carried over).
  virtual VRenderStats presentFrame(const VDrawList& frame, const float gamma[3]) = 0;
  // Whether the frames' shaded pixels are counted (a query over each frame
  // that waits for the frame's drawing to finish); off at start.
  virtual void setCountShadedPixels(bool) {}
  // The last presented picture with gamma applied: RGBA rows, top row first.
  // False when the backend keeps no picture.
  virtual bool readPresentedPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
  // Frees the GPU copy of a texture.
  virtual void releaseTexture(VTextureObject* texture) = 0;
  // False with a reason when the hardware cannot run the renderer's shaders.
  virtual bool checkShaderSupport(std::string& reason) const = 0;
};
