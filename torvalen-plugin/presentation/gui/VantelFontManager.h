#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VisFont_cl.h"
#include "presentation/gui/VantelFont.h"

// The seven fonts every GUI text uses. Slots 0 to 2 have fixed sizes, slots
// 3 to 6 follow the screen width; Russian, Czech and Polish use the
// alternative font files (with their extra glyphs) and a small vertical
// correction. Everything reloads when the language or the resolution changes.
class VantelFontManager : public IVisCallbackHandler_cl {
public:
  VantelFontManager();
  ~VantelFontManager() override;
  VantelFontManager(const VantelFontManager&) = delete;
  VantelFontManager& operator=(const VantelFontManager&) = delete;

  static VantelFontManager& GlobalManager() { return *sGlobalManager; }
  static VantelFontManager* sGlobalManager;

  // Null where a font file did not load.
  VSmartPtr<VisFont_cl> fonts[VantelFont::SlotCount];
  // Vertical correction in pixels added to every printed line.
  int yOffsets[VantelFont::SlotCount] = {};

  // The font of a slot; null for an empty slot or a number that is no slot.
  VisFont_cl* getFont(int slot) const {
    return slot >= 0 && slot < VantelFont::SlotCount ? fonts[slot].GetPtr() : nullptr;
  }
  int getYOffset(int slot) const { return slot >= 0 && slot < VantelFont::SlotCount ? yOffsets[slot] : 0; }

  // The size of a slot at a screen width (0: no video mode yet).
  static int getFontSize(int slot, int screenWidth);
  // "fonts/populaire_<size>.fnt" or "..._alternative.fnt".
  static void getFontFileName(int size, bool alternative, char* out, int outSize);
  void reload();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
