#pragma once
#include <map>
#include <string>

#include "engine/render/VisFont_cl.h"

// Loads fonts (Vision::Fonts) and shares them by file name while anything
// holds them.
class VisFontResourceManager_cl {
public:
  VisFontResourceManager_cl() = default;
  ~VisFontResourceManager_cl();
  VisFontResourceManager_cl(const VisFontResourceManager_cl&) = delete;
  VisFontResourceManager_cl& operator=(const VisFontResourceManager_cl&) = delete;

  // The font of a .fnt file (page textures beside it); null with a warning
  // when the file or a page cannot be read. The caller takes a reference.
  VisFont_cl* LoadFont(const char* fileName);

  int getFontCount() const { return int(m_fonts.size()); }
  // Frees fonts nobody references.
  void purgeUnused();

private:
  friend class VisFont_cl;
  void forget(VisFont_cl* font);

  std::map<std::string, VisFont_cl*> m_fonts;
};

namespace Vision {
extern VisFontResourceManager_cl Fonts;
}
