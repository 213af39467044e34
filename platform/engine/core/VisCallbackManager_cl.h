#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VisCallback_cl.h"

// The engine's own events (Vision::Callbacks). Data objects of the more
// specific events are declared with the parts of the engine that fire them.
class VisCallbackManager_cl {
public:
  // Engine lifetime.
  VisCallback_cl OnEngineInit;
  VisCallback_cl OnEngineDeInit;

  // Scenes: before a scene file is loaded (data: VisSceneLoadedDataObject_cl
  // with the file name), after it was loaded, before it is unloaded.
  VisCallback_cl OnBeforeSceneLoaded;
  VisCallback_cl OnAfterSceneLoaded;
  VisCallback_cl OnBeforeSceneUnloaded;
  VisCallback_cl OnAfterSceneUnloaded; // after the world was reset (same data)
  // Scene export (data: VisSceneExportDataObject_cl: scene name, message).
  VisCallback_cl OnBeforeSceneExport;
  VisCallback_cl OnAfterSceneExport;
  // One firing per custom chunk of a scene being loaded or exported.
  VisCallback_cl OnCustomChunkSerialization;

  // Editor (data: VisEditorModeChangedDataObject_cl).
  VisCallback_cl OnEditorModeChanged;

  // Frame.
  VisCallback_cl OnUpdateSceneBegin;
  VisCallback_cl OnUpdateSceneFinished;
  // Once per frame after the scene update, before rendering.
  VisCallback_cl OnFrameUpdatePreRender;
  VisCallback_cl OnRenderContextSwitching; // data: VisContextDataObject_cl
  VisCallback_cl OnRendererNodeChanged;    // data: VisRendererNodeDataObject_cl
  VisCallback_cl OnRenderHook;             // data: VisRenderHookDataObject_cl (entry point)

  // Video and window.
  VisCallback_cl OnVideoChanged;
  VisCallback_cl OnLeaveForeground;
  VisCallback_cl OnEnterForeground;
};

class VisEditorModeChangedDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisEditorModeChangedDataObject_cl(VisCallback_cl* sender, int oldMode, int newMode)
      : IVisCallbackDataObject_cl(sender), m_eOldMode(oldMode), m_eNewMode(newMode) {}
  int m_eOldMode;
  int m_eNewMode;
};
