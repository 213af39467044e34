#include "players/VantelSectorMapper.h"

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

VantelSectorMapper* VantelSectorMapper::sGlobalManager = nullptr;

VantelSectorMapper::VantelSectorMapper() {
  inEditor = Vision::Editor.IsInEditor();
  Vision::Callbacks.OnCustomChunkSerialization.RegisterCallback(this);
  Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
  Vantel::VantelLevelLoadingStarted.RegisterCallback(this);
}

VantelSectorMapper::~VantelSectorMapper() {
  Vision::Callbacks.OnCustomChunkSerialization.DeregisterCallback(this);
  Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this);
  Vantel::VantelLevelLoadingStarted.DeregisterCallback(this);
}

void VantelSectorMapper::OnHandleCallback(IVisCallbackDataObject_cl*) {}
