#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/core/VString.h"

// Data of the scene load and unload callbacks: the scene's file name as the
// loader was given it.
class VisSceneLoadedDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisSceneLoadedDataObject_cl(VisCallback_cl* sender, const char* sceneFileName)
      : IVisCallbackDataObject_cl(sender), m_sSceneFileName(sceneFileName),
        m_szSceneFileName(m_sSceneFileName.AsChar()) {}

  VString m_sSceneFileName;
  const char* m_szSceneFileName;
};
