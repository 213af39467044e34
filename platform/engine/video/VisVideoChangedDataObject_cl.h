#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"
#include "engine/video/VVideoConfig.h"

// Data of Vision::Callbacks.OnVideoChanged: the configuration now in effect.
class VisVideoChangedDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisVideoChangedDataObject_cl(VisCallback_cl* sender, const VVideoConfig* config)
      : IVisCallbackDataObject_cl(sender), m_pConfig(config) {}
  const VVideoConfig* m_pConfig;
};
