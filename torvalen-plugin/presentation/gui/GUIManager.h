#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Keeps the GUI layers and draws them once per rendered frame. Layers and
// drawing come with the GUI toolkit.
class GUIManager : public IVisCallbackHandler_cl {
public:
  GUIManager();
  ~GUIManager() override;
  GUIManager(const GUIManager&) = delete;
  GUIManager& operator=(const GUIManager&) = delete;

  static GUIManager& GlobalManager() { return *sGlobalManager; }
  static GUIManager* sGlobalManager;

  // The render-hook entry on which the layers are drawn.
  unsigned int renderFilter = 0x200000;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
