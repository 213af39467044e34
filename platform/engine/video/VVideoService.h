#pragma once
#include "engine/app/IVisEngineService.h"

// Starts the video (Vision::Video) and the renderer on it (Vision::Renderer)
// with the engine, and stops them with it. Registered with the engine when
// the library loads.
class VVideoService : public IVisEngineService {
public:
  static constexpr int serviceOrder = 100;
  static VVideoService& instance();

  int getServiceOrder() const override { return serviceOrder; }
  const char* getServiceName() const override { return "video"; }
  bool initService(const VisAppConfig_cl& config) override;
  void deInitService() override;
};
