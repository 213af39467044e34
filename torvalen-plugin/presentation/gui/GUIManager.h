#pragma once
#include <list>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"

class GUIBaseClass;

// One numbered layer: its objects in the order they joined (not owned).
struct GUILayer {
  std::vector<GUIBaseClass*> objects;
  int layerNumber = 0;
};

// Keeps the GUI layers sorted by number and draws every object once per
// rendered frame, lowest layer first, through the renderer's 2D interface.
// On a resolution change every object re-fits itself.
class GUIManager : public IVisCallbackHandler_cl {
public:
  GUIManager();
  ~GUIManager() override;
  GUIManager(const GUIManager&) = delete;
  GUIManager& operator=(const GUIManager&) = delete;

  static GUIManager& GlobalManager() { return *sGlobalManager; }
  static GUIManager* sGlobalManager;

  // Render-hook entries: the user interface normally, the screen-mask entry
  // while a level loads.
  static constexpr unsigned kNormalEntry = 0x200000;
  static constexpr unsigned kLoadingEntry = 0x1000000;

  // The render-hook entry on which the layers are drawn.
  unsigned int renderFilter = kNormalEntry;
  // Ascending by number, one record per number; records are never removed.
  std::list<GUILayer> layers;

  // Appends the object to the layer (created when missing) unless it is
  // already in it, and points the object at the layer.
  void addToLayer(int layerNumber, GUIBaseClass* object);
  // Draws every layer now (what the render hook does).
  void renderAll();

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
