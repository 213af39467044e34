#include "engine/render/VisTextureManager_cl.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/io/IVFileInStream.h"
#include "engine/render/VDataFile.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VRenderBackendRegistry.h"
#include "engine/scene/VGltfImageDecoder.h"

namespace Vision {
VisTextureManager_cl TextureManager;
}

VisTextureManager_cl::~VisTextureManager_cl() {
  // Textures still held elsewhere outlive the manager on their own.
  for (auto& entry : m_textures) {
    entry.second->m_manager = nullptr;
    if (entry.second->GetRefCount() == 0)
      delete entry.second;
  }
}

std::string VisTextureManager_cl::makeKey(const char* fileName) {
  std::string key = VDataFile::toNativePath(fileName);
  while (key.rfind("./", 0) == 0)
    key.erase(0, 2);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  }
  return key;
}

namespace {
// A PNG or JPEG picture's size from its header; false with the reason when
// the header is damaged or the picture larger on a side than the decoder
// takes.
bool pictureSize(IVFileInStream& in, int& width, int& height, std::string& error) {
  if (!VGltfImageDecoder::probe(in, width, height)) {
    error = "a damaged PNG or JPEG picture";
    return false;
  }
  if (width > VGltfImageDecoder::MaxSide || height > VGltfImageDecoder::MaxSide) {
    error = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
            std::to_string(VGltfImageDecoder::MaxSide) + " a PNG or JPEG picture may have on a side";
    return false;
  }
  return true;
}
} // namespace

bool VisTextureManager_cl::withinBudget(int width, int height, std::string& error) const {
  const std::int64_t pixels = std::int64_t(width) * height;
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (pixels > MaxTexturePixels) {
    error = size + ", more than the " + std::to_string(MaxTexturePixels) + " a texture may have";
    return false;
  }
  if (pixels > MaxLoadedPixels - m_loadedPixels) {
    error = size + " would go beyond the " + std::to_string(MaxLoadedPixels) +
            " pixels the loaded textures may have together (" + std::to_string(m_loadedPixels) +
            " in use)";
    return false;
  }
  return true;
}

VTextureObject* VisTextureManager_cl::Load2DTexture(const char* fileName, int) {
  std::string key = makeKey(fileName);
  if (key.empty())
    return nullptr;
  auto it = m_textures.find(key);
  if (it != m_textures.end())
    return it->second;

  VTextureObject* tex = new VTextureObject(fileName, key);
  tex->m_manager = this;
  std::string error;
  VDdsImage image;
  bool loaded = false;
  try {
    // The start of the file tells a picture from a .dds file, whose header
    // is all that is checked now. A file above the size of a texture is
    // refused before any of it is read.
    std::vector<std::uint8_t> bytes;
    std::int64_t fileSize = 0;
    const bool read = VDataFile::readStart(fileName, VDdsImage::headerBytes, bytes, fileSize, error);
    // PNG and JPEG files (the pictures real art brings along with its
    // models) are read by their content; everything else must be a DDS file.
    const bool picture = read && bytes.size() >= 4 &&
                         ((bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') ||
                          (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF));
    if (picture) {
      // The picture's size from its header decides before the rest of the
      // file is read; the decoder then reads up to the picture's end only.
      std::unique_ptr<IVFileInStream> in = VDataFile::open(fileName, fileSize, error);
      const bool fits = in && pictureSize(*in, image.width, image.height, error) &&
                        withinBudget(image.width, image.height, error);
      if (fits)
        loaded = VGltfImageDecoder::decode(*in, image.width, image.height, image.rgba, &error);
      if (!loaded && error.empty())
        error = "a damaged PNG or JPEG picture";
    } else if (read) {
      // Checked now (a file that cannot be used is known at once), its
      // pixels read when first needed.
      loaded = image.decodeHeader(bytes.data(), std::size_t(fileSize), error) &&
               withinBudget(image.width, image.height, error);
      tex->m_pixelsPending = loaded;
      tex->m_fileBytes = image.fileBytes;
    }
  } catch (const std::bad_alloc&) {
    loaded = false;
    tex->m_pixelsPending = false;
    error = "out of memory";
  }
  if (loaded) {
    tex->m_width = image.width;
    tex->m_height = image.height;
    tex->m_pixels = std::move(image.rgba);
    tex->m_loaded = true;
    tex->m_budgetPixels = std::int64_t(image.width) * image.height;
    m_loadedPixels += tex->m_budgetPixels;
    tex->m_placeholder = image.placeholder;
  } else {
    Vision::Error.Warning("Texture '%s' could not be loaded (%s); using white instead", fileName,
                          error.c_str());
    tex->m_width = tex->m_height = 1;
    tex->m_pixels.assign(4, 255);
  }
  m_textures[key] = tex;
  return tex;
}

VTextureObject* VisTextureManager_cl::createTexture(const char* name, int width, int height,
                                                    const std::uint8_t* rgba) {
  std::string key = makeKey(name);
  if (key.empty() || !rgba || width <= 0 || height <= 0 || width > VDdsImage::maxSide ||
      height > VDdsImage::maxSide)
    return nullptr;
  auto it = m_textures.find(key);
  if (it != m_textures.end())
    return it->second;
  VTextureObject* tex = new VTextureObject(name, key);
  tex->m_manager = this;
  tex->m_width = width;
  tex->m_height = height;
  tex->m_pixels.assign(rgba, rgba + std::size_t(width) * height * 4);
  tex->m_loaded = true;
  m_textures[key] = tex;
  return tex;
}

void VisTextureManager_cl::purgeUnused() {
  for (auto it = m_textures.begin(); it != m_textures.end();) {
    VTextureObject* tex = it->second;
    if (tex->GetRefCount() == 0) {
      it = m_textures.erase(it);
      m_loadedPixels -= tex->m_budgetPixels;
      VRenderBackendRegistry::releaseTexture(tex);
      delete tex;
    } else {
      ++it;
    }
  }
}

void VisTextureManager_cl::dropGpuCopies() {
  for (auto& entry : m_textures)
    VRenderBackendRegistry::releaseTexture(entry.second);
}

void VisTextureManager_cl::forget(VTextureObject* texture) {
  VRenderBackendRegistry::releaseTexture(texture);
  auto it = m_textures.find(texture->m_key);
  if (it != m_textures.end() && it->second == texture) {
    m_textures.erase(it);
    m_loadedPixels -= texture->m_budgetPixels;
  }
}
