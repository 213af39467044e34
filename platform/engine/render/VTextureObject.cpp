/*
 * Keeps the texture manager's map in step with the texture's lifetime and reports the texture's
 * file to scene snapshots. It also reads a .dds texture's pixels the first time they are asked
 * for.
 */
#include "engine/render/VTextureObject.h"

#include <new>

#include "engine/Vision.h"
#include "engine/render/VDataFile.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"

void VTextureObject::DeleteThis() {
  // The manager is told first so that it holds no pointer to the freed texture.
  if (m_manager)
    m_manager->forget(this);
  delete this;
}

void VTextureObject::GetDependencies(VResourceSnapshot& snapshot) const {
  if (m_loaded)
    snapshot.AddFileDependency(nullptr, m_name.c_str(), m_width * m_height * 4);
}

const std::vector<std::uint8_t>& VTextureObject::getPixels() const {
  if (!m_pixelsPending)
    return m_pixels;
  // Cleared before reading, so a failed read is not retried on each later call and the white
  // pixels stay.
  m_pixelsPending = false;
  std::string error;
  try {
    std::vector<std::uint8_t> bytes;
    std::int64_t fileSize = 0;
    VDdsImage image;
    if (VDataFile::readStart(m_name.c_str(), std::size_t(m_fileBytes), bytes, fileSize, error) &&
        image.decodeHeader(bytes.data(), std::size_t(fileSize), error)) {
      if (image.width != m_width || image.height != m_height)
        error = "its size changed since it was loaded";
      else
        image.decode(bytes.data(), bytes.size(), error);
    }
    if (error.empty()) {
      m_pixels = std::move(image.rgba);
      return m_pixels;
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  Vision::Error.Warning("Texture '%s' could not be read again (%s); using white instead", m_name.c_str(),
                        error.c_str());
  try {
    // Every byte set to 255 gives opaque white of the texture's size.
    m_pixels.assign(std::size_t(m_width) * std::size_t(m_height) * 4, 255);
  } catch (const std::bad_alloc&) {
    std::vector<std::uint8_t>().swap(m_pixels);
  }
  return m_pixels;
}
