#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VString.h"

// Data of the before- and after-scene-export callbacks: the scene's file name
// and a message that is empty unless the export found a problem.
class VisSceneExportDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisSceneExportDataObject_cl(VisCallback_cl* sender, const char* sceneFileName, const char* message)
      : IVisCallbackDataObject_cl(sender), m_sSceneFileName(sceneFileName), m_sMessage(message) {}

  VString m_sSceneFileName;
  VString m_sMessage;
};
