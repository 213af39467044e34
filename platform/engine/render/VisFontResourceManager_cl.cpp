/*
 * Loads bitmap fonts once per key and shares them. A font's description file is parsed, each of
 * its texture pages is loaded from the font's folder, and the font is cached under its key with a
 * back pointer to the manager. forget removes a font from the cache, purgeUnused deletes
 * unreferenced ones, and the destructor cuts every back pointer.
 */
#include "engine/render/VisFontResourceManager_cl.h"

#include <vector>

#include "engine/Vision.h"
#include "engine/render/VDataFile.h"
#include "engine/render/VisTextureManager_cl.h"

namespace Vision {
VisFontResourceManager_cl Fonts;
}

VisFontResourceManager_cl::~VisFontResourceManager_cl() {
  for (auto& entry : m_fonts) {
    // Cleared so that a font outliving the manager does not reach back into it. Fonts still
    // referenced are left to their references.
    entry.second->m_manager = nullptr;
    if (entry.second->GetRefCount() == 0)
      delete entry.second;
  }
}

VisFont_cl* VisFontResourceManager_cl::LoadFont(const char* fileName) {
  std::string key = VisTextureManager_cl::makeKey(fileName);
  if (key.empty())
    return nullptr;
  auto it = m_fonts.find(key);
  if (it != m_fonts.end())
    return it->second;

  std::vector<std::uint8_t> bytes;
  std::string error;
  VBMFontFile description;
  if (!VDataFile::readAll(fileName, bytes, error, VFileLimits::Font) ||
      !description.parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), error)) {
    Vision::Error.Warning("Font '%s' could not be loaded: %s", fileName, error.c_str());
    return nullptr;
  }
  std::vector<VSmartPtr<VTextureObject>> pages;
  std::string folder = VDataFile::folderOf(VDataFile::toNativePath(fileName));
  for (const std::string& page : description.pages) {
    std::string pageName = folder + page;
    VSmartPtr<VTextureObject> tex = Vision::TextureManager.Load2DTexture(pageName.c_str());
    // Every page must be a loaded texture of exactly scaleW x scaleH, and one bad page rejects the
    // whole font.
    if (!tex || !tex->IsLoaded() || tex->GetTextureWidth() != description.scaleW ||
        tex->GetTextureHeight() != description.scaleH) {
      Vision::Error.Warning("Font '%s' could not be loaded: page '%s' is missing or not %d x %d", fileName,
                            pageName.c_str(), description.scaleW, description.scaleH);
      return nullptr;
    }
    pages.push_back(tex);
  }
  VisFont_cl* font = new VisFont_cl(fileName, key);
  font->m_file = std::move(description);
  font->m_pages = std::move(pages);
  font->m_manager = this;
  m_fonts[key] = font;
  return font;
}

void VisFontResourceManager_cl::purgeUnused() {
  for (auto it = m_fonts.begin(); it != m_fonts.end();) {
    if (it->second->GetRefCount() == 0) {
      delete it->second;
      it = m_fonts.erase(it);
    } else {
      ++it;
    }
  }
}

void VisFontResourceManager_cl::forget(VisFont_cl* font) {
  auto it = m_fonts.find(font->m_key);
  // Erased only when the key still maps to this very font.
  if (it != m_fonts.end() && it->second == font)
    m_fonts.erase(it);
}
