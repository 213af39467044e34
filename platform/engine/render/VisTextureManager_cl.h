#pragma once
#include <cstdint>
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
  // loaded under that name. A file that is missing, cannot be read or goes
  // beyond the pixel budgets below gives a warning naming it and a white
  // 1 x 1 stand-in whose IsLoaded() is false. Null only
  // for an empty name. The caller takes a reference (VSmartPtr) to keep it.
  // The flags are accepted for the callers' sake; every texture gets mip
  // levels and follows the renderer's filter settings.
  VTextureObject* Load2DTexture(const char* fileName, int flags = 0);

  // The most pixels one texture loaded from a file may have (4096 x 4096,
  // 64 MiB of RGBA), and the most the textures loaded from files may have
  // together while they are alive (256 MiB of RGBA: a scene's textures and
  // what stays loaded beside them; a scene's textures go when it is
  // unloaded). Both are checked from the file's header, before anything the
  // size of the picture is allocated.
  static constexpr std::int64_t MaxTexturePixels = std::int64_t(16) << 20;
  static constexpr std::int64_t MaxLoadedPixels = std::int64_t(64) << 20;
  // The pixels of the textures loaded from files that are alive now.
  std::int64_t getLoadedPixels() const { return m_loadedPixels; }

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
  // Whether a picture of that size may load now; the reason when not.
  bool withinBudget(int width, int height, std::string& error) const;

  std::map<std::string, VTextureObject*> m_textures;
  std::int64_t m_loadedPixels = 0;
};

namespace Vision {
extern VisTextureManager_cl TextureManager;
}
