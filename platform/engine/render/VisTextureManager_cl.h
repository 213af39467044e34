#pragma once
#include <map>
#include <string>

#include "engine/core/VSmartPtr.h"
#include "engine/render/VTextureObject.h"

// The engine's texture manager (Vision::TextureManager). Textures are shared
// by name (case and separators do not matter) while anything holds them.
class VisTextureManager_cl {
public:
  VisTextureManager_cl() = default;
  ~VisTextureManager_cl();
  VisTextureManager_cl(const VisTextureManager_cl&) = delete;
  VisTextureManager_cl& operator=(const VisTextureManager_cl&) = delete;

  // Loads an uncompressed 32-bit .dds file (or a PNG or JPEG picture, known
  // by its content), or returns the texture already
  // loaded under that name. A file that is missing or cannot be read gives a
  // warning and a white 1 x 1 stand-in whose IsLoaded() is false. Null only
  // for an empty name. The caller takes a reference (VSmartPtr) to keep it.
  // The flags are accepted for the callers' sake; every texture gets mip
  // levels and follows the renderer's filter settings.
  VTextureObject* Load2DTexture(const char* fileName, int flags = 0);

  // A texture from pixels in memory (RGBA rows, top first), shared by name
  // like a loaded one; null for an invalid size.
  VTextureObject* createTexture(const char* name, int width, int height, const std::uint8_t* rgba);

  // Number of texture objects alive.
  int getTextureCount() const { return int(m_textures.size()); }
  // Frees textures nobody references (ones created but never held).
  void purgeUnused();
  // Drops every GPU copy (the renderer backend goes away); the objects stay.
  void dropGpuCopies();

  // The lookup key of a name: lower case, forward slashes, no leading "./".
  static std::string makeKey(const char* fileName);

private:
  friend class VTextureObject;
  void forget(VTextureObject* texture);

  std::map<std::string, VTextureObject*> m_textures;
};

namespace Vision {
extern VisTextureManager_cl TextureManager;
}
