/*
 * Stores the new editor mode, then fires OnEditorModeChanged carrying both the old and the new
 * mode.
 */
#include "engine/app/VisEditorManager_cl.h"

#include "engine/Vision.h"

void VisEditorManager_cl::SetMode(int mode) {
  int old = m_mode;
  m_mode = mode;
  VisEditorModeChangedDataObject_cl data(&Vision::Callbacks.OnEditorModeChanged, old, mode);
  Vision::Callbacks.OnEditorModeChanged.TriggerCallbacks(&data);
}
