// The world as an engine service: nothing to start, and at the engine's
// de-initialisation every entity is removed and freed (Vision::DeInitWorld).
#include "engine/Vision.h"
#include "engine/app/IVisEngineService.h"
#include "engine/world/VisGame_cl.h"

namespace {
class VisWorldService_cl : public IVisEngineService {
public:
  VisWorldService_cl() { Vision::addService(this); }
  // Starts after and stops before the other services: entities use them all.
  int getServiceOrder() const override { return 1000; }
  const char* getServiceName() const override { return "World"; }
  bool initService(const VisAppConfig_cl&) override { return true; }
  void deInitService() override { Vision::DeInitWorld(); }
};
VisWorldService_cl g_worldService;
} // namespace
