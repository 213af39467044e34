// The scripting host as an engine service: the script manager comes up with
// the engine and goes down with it, after the world has freed its entities.
#include "engine/Vision.h"
#include "engine/app/IVisEngineService.h"
#include "engine/script/VScriptManager.h"

namespace {
class VScriptService : public IVisEngineService {
public:
  static constexpr int SERVICE_ORDER = 600;

  VScriptService() { Vision::addService(this); }
  int getServiceOrder() const override { return SERVICE_ORDER; }
  const char* getServiceName() const override { return "Scripting"; }
  bool initService(const VisAppConfig_cl&) override { return m_manager.init(); }
  void deInitService() override { m_manager.deInit(); }

private:
  VScriptManager m_manager;
};
VScriptService g_scriptService;
} // namespace
