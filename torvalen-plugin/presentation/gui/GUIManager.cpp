/*
 * Registers for the render hook and for the level and resolution events, and draws the sorted
 * layers in its callback. Layers live in a std::list, so the layer pointers that objects hold stay
 * valid when new layers are inserted. The loading events switch which render-hook entry draws.
 */
#include "presentation/gui/GUIManager.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/render/VisRenderHookDataObject_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "framework/VantelApp.h"
#include "framework/VantelEvents.h"
#include "presentation/gui/GUIBaseClass.h"

GUIManager* GUIManager::sGlobalManager = nullptr;

GUIManager::GUIManager() {
  Vision::Callbacks.OnRenderHook.RegisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

GUIManager::~GUIManager() {
  Vision::Callbacks.OnRenderHook.DeregisterCallback(this);
  Vision::Callbacks.OnAfterSceneLoaded.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  // Objects still alive must not point at the freed records.
  for (GUILayer& l : layers)
    for (GUIBaseClass* object : l.objects)
      object->setLayer(nullptr);
}

// The scan stops at the first layer with a larger number, and a new layer is inserted before it.
// With layers 1 and 5, adding to 3 places layer 3 between them.
void GUIManager::addToLayer(int layerNumber, GUIBaseClass* object) {
  auto it = layers.begin();
  for (; it != layers.end(); ++it) {
    if (it->layerNumber == layerNumber) {
      if (std::find(it->objects.begin(), it->objects.end(), object) == it->objects.end())
        it->objects.push_back(object);
      object->setLayer(&*it);
      return;
    }
    if (it->layerNumber > layerNumber)
      break;
  }
  auto created = layers.insert(it, GUILayer{{}, layerNumber});
  created->objects.push_back(object);
  object->setLayer(&*created);
}

void GUIManager::renderAll() {
  // Without an overlay renderer this frame, nothing is drawn.
  IVRender2DInterface* renderer = Vision::Renderer.BeginOverlayRendering();
  if (!renderer)
    return;
  for (GUILayer& l : layers) {
    // An object may leave its layer while drawing; walk by index.
    for (std::size_t i = 0; i < l.objects.size(); ++i)
      l.objects[i]->render(renderer);
  }
  Vision::Renderer.EndOverlayRendering();
}

void GUIManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // The render hook fires once per entry; only the entry equal to renderFilter draws, and only
  // while the game is running.
  if (data->m_pSender == &Vision::Callbacks.OnRenderHook) {
    if (static_cast<VisRenderHookDataObject_cl*>(data)->m_iEntryConst != renderFilter)
      return;
    if (!isGameRunning())
      return;
    renderAll();
  } else if (data->m_pSender == &Vantel::VantelLevelLoadingStarted) {
    // Loading switches drawing to the loading entry; a finished scene load switches it back.
    renderFilter = kLoadingEntry;
  } else if (data->m_pSender == &Vision::Callbacks.OnAfterSceneLoaded) {
    renderFilter = kNormalEntry;
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    for (GUILayer& l : layers) {
      // Indexing rather than range iteration lets an object change the list while re-fitting.
      for (std::size_t i = 0; i < l.objects.size(); ++i) {
        l.objects[i]->stretchToFillScreen();
        l.objects[i]->scaleToResolution();
      }
    }
  }
}
