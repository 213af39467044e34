#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"

class VisTextureManager_cl;
class VResourceSnapshot;

// A 2D texture: its file name, size in pixels and RGBA pixels, plus the
// renderer's GPU copy. Created only by the texture manager; reference counted
// (the last release frees it).
class VTextureObject : public VRefCounter {
public:
  // The name the texture was loaded by.
  const char* GetFilename() const { return m_name.c_str(); }
  int GetTextureWidth() const { return m_width; }
  int GetTextureHeight() const { return m_height; }
  // False for the white stand-in of a file that could not be loaded.
  bool IsLoaded() const { return m_loaded; }
  // Whether it stands in for art that is missing: the white stand-in of a
  // file that could not be loaded, or a file the content tools marked as a
  // placeholder.
  bool isPlaceholder() const { return !m_loaded || m_placeholder; }

  // The pixels (width x height RGBA, rows top first). A .dds file's pixels
  // are read when first asked for (up to the end of its top level only): a
  // headless run, whose null renderer draws nothing, never pays for them. A file that can no longer be read
  // then gives white pixels of the texture's size and a warning (no pixels
  // at all when even those find no memory: the renderer draws white then).
  const std::vector<std::uint8_t>& getPixels() const;
  // Whether the pixels are in memory (false until a .dds texture's first
  // getPixels).
  bool hasPixels() const { return !m_pixelsPending; }

  // What a scene that uses the texture needs: its file (size hint: its
  // pixels), when it was loaded; nothing for a stand-in.
  void GetDependencies(VResourceSnapshot& snapshot) const;

  // GPU copy, owned by the renderer backend (0: none yet).
  unsigned getGpuHandle() const { return m_gpuHandle; }
  void setGpuHandle(unsigned handle) { m_gpuHandle = handle; }

protected:
  void DeleteThis() override;

private:
  friend class VisTextureManager_cl;
  VTextureObject(std::string name, std::string key) : m_name(std::move(name)), m_key(std::move(key)) {}
  ~VTextureObject() override = default;

  std::string m_name;
  std::string m_key;
  int m_width = 0;
  int m_height = 0;
  bool m_loaded = false;
  bool m_placeholder = false;
  mutable bool m_pixelsPending = false;
  // The bytes of a .dds file its pending pixels are read from.
  std::uint64_t m_fileBytes = 0;
  mutable std::vector<std::uint8_t> m_pixels;
  // What the texture counts towards the manager's loaded pixels.
  std::int64_t m_budgetPixels = 0;
  unsigned m_gpuHandle = 0;
  VisTextureManager_cl* m_manager = nullptr;
};
