#pragma once
#include "engine/app/IVisEngineService.h"
#include "engine/core/IVisCallbackHandler_cl.h"

class IVInputBackend;
class VInputBackendVirtual;

// The engine service that brings input up with the engine: it picks the
// backend, installs it, and runs one input frame at the start of every scene
// update (Vision::Callbacks.OnUpdateSceneBegin). Input queried during a frame
// before that point reads the previous input frame. An application whose
// frame runs game code before the scene update calls beginFrame first: the
// input frame then runs there, and the scene update runs none.
class VInputService : public IVisEngineService, public IVisCallbackHandler_cl {
public:
  enum class Backend {
    Automatic, // SDL when the SDL video runs at the first scene update, else virtual
    Sdl,
    Virtual,
  };
  static constexpr int SERVICE_ORDER = 500;

  static VInputService& instance();

  // The backend the next engine initialisation uses.
  static void selectBackend(Backend backend);
  // The virtual devices (tests, input scripts of headless runs). They are
  // what input reads whenever the virtual backend runs.
  static VInputBackendVirtual& virtualInput();
  // The running backend; null while the engine is down (and, with the
  // automatic choice, until the first scene update).
  static IVInputBackend* runningBackend();

  int getServiceOrder() const override { return SERVICE_ORDER; }
  const char* getServiceName() const override { return "input"; }
  bool initService(const VisAppConfig_cl& config) override;
  void deInitService() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Runs this frame's input frame now (nothing while the service is down).
  void beginFrame();

private:
  void startBackend(bool sdl);
  void runInputFrame();

  Backend m_selected = Backend::Automatic;
  bool m_started = false;
  IVInputBackend* m_running = nullptr;
  // beginFrame ran the input frame of the scene update to come.
  bool m_frameBegun = false;
};
