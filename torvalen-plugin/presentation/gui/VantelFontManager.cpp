/*
 * Loads the GUI fonts into fixed slots and reloads them when the language or the screen resolution
 * changes. The constructor loads once and registers for both events, and the destructor
 * deregisters. Both events end in reload(), which sizes each slot with getFontSize, names the file
 * with getFontFileName and loads it through Vision::Fonts.
 */
#include "presentation/gui/VantelFontManager.h"

#include <cstdio>

#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStringLocalizationManager.h"

VantelFontManager* VantelFontManager::sGlobalManager = nullptr;

VantelFontManager::VantelFontManager() {
  reload();
  VantelStringLocalizationManager::OnLanguageChanged.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

VantelFontManager::~VantelFontManager() {
  VantelStringLocalizationManager::OnLanguageChanged.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
}

// Slots 0 to 2 have fixed sizes. Slots 3 to 6 read a column of the width table, and any width not
// listed falls back to the last row. Example: slot 6 is 28 at 1280 wide (row 1, column 3) and 32
// at 800 wide (row 4).
int VantelFontManager::getFontSize(int slot, int screenWidth) {
  static const int fixed[3] = {32, 42, 58};
  if (slot >= 0 && slot < 3)
    return fixed[slot];
  // Any slot outside 0 to 6 gets size 0.
  if (slot < 3 || slot > 6)
    return 0;
  // Columns: slots 3, 4, 5, 6.
  static const int byWidth[5][4] = {
      {32, 42, 32, 22}, {42, 58, 42, 28}, {50, 65, 50, 36}, {58, 72, 58, 42}, {42, 58, 42, 32}};
  int row = 4;
  switch (screenWidth) {
  case 1024:
    row = 0;
    break;
  case 1280:
    row = 1;
    break;
  case 1680:
    row = 2;
    break;
  case 1920:
    row = 3;
    break;
  default:
    break;
  }
  return byWidth[row][slot - 3];
}

void VantelFontManager::getFontFileName(int size, bool alternative, char* out, int outSize) {
  std::snprintf(out, static_cast<std::size_t>(outSize), "fonts/populaire_%i%s", size,
                alternative ? "_alternative.fnt" : ".fnt");
}

void VantelFontManager::reload() {
  bool alternative = false;
  if (VantelStringLocalizationManager::sGlobalManager) {
    const VantelLanguages::Enum lang = VantelStringLocalizationManager::sGlobalManager->getCurrentLanguage();
    alternative = lang == VantelLanguages::Russian || lang == VantelLanguages::Czech ||
                  lang == VantelLanguages::Polish;
  }
  const int width = Vision::Video.GetXRes();
  for (int slot : {0, 1, 2, 6, 3, 5, 4}) {
    char name[64];
    getFontFileName(getFontSize(slot, width), alternative, name, sizeof(name));
    VisFont_cl* font = Vision::Fonts.LoadFont(name);
    if (font != fonts[slot].GetPtr())
      fonts[slot] = font;
  }
  // Alternative fonts move up by 15% of their height, so a 40-pixel font gets -6. Other languages
  // and empty slots get 0.
  for (int slot = 0; slot < VantelFont::SlotCount; ++slot)
    yOffsets[slot] = alternative && fonts[slot] ? static_cast<int>(fonts[slot]->GetFontHeight() * -0.15f) : 0;
}

void VantelFontManager::OnHandleCallback(IVisCallbackDataObject_cl*) {
  reload();
}
