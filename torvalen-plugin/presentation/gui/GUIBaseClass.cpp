/*
 * Keeps each GUI object's layer pointer and its entry in that layer's list in step: joining goes
 * through the GUI manager, which sets the pointer, and leaving erases the entry and then clears
 * the pointer.
 */
#include "presentation/gui/GUIBaseClass.h"

#include <algorithm>

#include "presentation/gui/GUIManager.h"

GUIBaseClass::GUIBaseClass(int layerNumber) {
  if (GUIManager::sGlobalManager)
    GUIManager::sGlobalManager->addToLayer(layerNumber, this);
}

GUIBaseClass::~GUIBaseClass() {
  leaveLayer();
}

void GUIBaseClass::leaveLayer() {
  if (!layer)
    return;
  auto& objects = layer->objects;
  auto it = std::find(objects.begin(), objects.end(), this);
  if (it != objects.end())
    objects.erase(it);
  layer = nullptr;
}

void GUIBaseClass::setLayerNumber(int layerNumber) {
  // Leaving first means that re-adding to the same number appends the object at the end instead of
  // being skipped as already present.
  leaveLayer();
  if (GUIManager::sGlobalManager)
    GUIManager::sGlobalManager->addToLayer(layerNumber, this);
}

int GUIBaseClass::getLayerNumber() const {
  return layer ? layer->layerNumber : 0;
}
