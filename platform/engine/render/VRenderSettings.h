#pragma once

// Values of the renderer's texture settings.
namespace VRenderSettings {
// Default texture filter modes (Vision::Renderer.SetDefaultTextureFilterMode).
enum TextureFilterMode {
  FILTER_POINT = 0,       // nearest texel, nearest mip level
  FILTER_BILINEAR = 1,    // blended texels, nearest mip level
  FILTER_TRILINEAR = 7,   // blended texels and mip levels
  FILTER_ANISOTROPIC = 8, // trilinear with anisotropic sampling
};
inline bool isValidFilterMode(int mode) {
  return mode == FILTER_POINT || mode == FILTER_BILINEAR || mode == FILTER_TRILINEAR ||
         mode == FILTER_ANISOTROPIC;
}
} // namespace VRenderSettings
