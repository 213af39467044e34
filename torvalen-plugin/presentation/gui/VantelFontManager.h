#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// The game's fonts, reloaded when the language or the resolution changes.
// Loading the fonts comes with the font manager.
class VantelFontManager : public IVisCallbackHandler_cl {
public:
  VantelFontManager();
  ~VantelFontManager() override;
  VantelFontManager(const VantelFontManager&) = delete;
  VantelFontManager& operator=(const VantelFontManager&) = delete;

  static VantelFontManager& GlobalManager() { return *sGlobalManager; }
  static VantelFontManager* sGlobalManager;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
