#include "engine/render/VTextureObject.h"

#include "engine/Vision.h"
#include "engine/render/VDataFile.h"
#include "engine/render/VDdsImage.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"

void VTextureObject::DeleteThis() {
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
  m_pixelsPending = false;
  std::vector<std::uint8_t> bytes;
  std::string error;
  VDdsImage image;
  if (VDataFile::readAll(m_name.c_str(), bytes, error) && image.decode(bytes.data(), bytes.size(), error) &&
      (image.width != m_width || image.height != m_height))
    error = "its size changed since it was loaded";
  if (error.empty()) {
    m_pixels = std::move(image.rgba);
  } else {
    Vision::Error.Warning("Texture '%s' could not be read again (%s); using white instead", m_name.c_str(),
                          error.c_str());
    m_pixels.assign(std::size_t(m_width) * std::size_t(m_height) * 4, 255);
  }
  return m_pixels;
}
