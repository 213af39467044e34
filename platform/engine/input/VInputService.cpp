/*
 * Picks and starts the input backend and drives one input frame per scene update. A global object
 * registers the service during static initialization. A fixed choice starts in initService. An
 * automatic choice starts in the first runInputFrame, taking SDL if SDL's video subsystem is up
 * and virtual input otherwise. beginFrame can run a frame early; m_frameBegun then makes the next
 * scene-update callback skip its own frame.
 */
#include "engine/input/VInputService.h"

#include <SDL2/SDL.h>

#include "engine/Vision.h"
#include "engine/actions/VActionConsole.h"
#include "engine/input/VInputBackendSDL.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputDeviceManagerPC.h"

namespace {
VInputBackendSDL& sdlInput() {
  static VInputBackendSDL backend;
  return backend;
}

struct RegisterInputService {
  RegisterInputService() { Vision::addService(&VInputService::instance()); }
} g_registerInputService;
} // namespace

VInputService& VInputService::instance() {
  static VInputService service;
  return service;
}

void VInputService::selectBackend(Backend backend) {
  instance().m_selected = backend;
}

VInputBackendVirtual& VInputService::virtualInput() {
  static VInputBackendVirtual backend;
  return backend;
}

IVInputBackend* VInputService::runningBackend() {
  return instance().m_running;
}

bool VInputService::initService(const VisAppConfig_cl&) {
  m_started = true;
  // An automatic choice waits for the first scene update, when every other
  // service (the video in particular) is up, whatever their order.
  if (m_selected != Backend::Automatic)
    startBackend(m_selected == Backend::Sdl);
  Vision::Callbacks.OnUpdateSceneBegin.RegisterCallback(this);
  return true;
}

void VInputService::startBackend(bool sdl) {
  IVInputBackend* backend = sdl ? static_cast<IVInputBackend*>(&sdlInput()) : &virtualInput();
  if (!backend->init()) {
    Vision::Error.Warning("Input backend '%s' failed to start; using virtual input", backend->getName());
    backend = &virtualInput();
    backend->init();
  }
  m_running = backend;
  VInputDeviceManagerPC::setBackend(backend);
}

void VInputService::deInitService() {
  Vision::Console.reset();
  m_started = false;
  m_frameBegun = false;
  Vision::Callbacks.OnUpdateSceneBegin.DeregisterCallback(this);
  // The backend is detached from the device manager before its deInit, so the manager never holds
  // a backend that has already been shut down.
  VInputDeviceManagerPC::setBackend(nullptr);
  if (m_running)
    m_running->deInit();
  m_running = nullptr;
}

void VInputService::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // The flag was set by beginFrame, meaning this update's frame has already run; clearing it here
  // keeps the devices from updating twice.
  if (m_frameBegun) {
    m_frameBegun = false;
    return;
  }
  runInputFrame();
}

void VInputService::beginFrame() {
  if (!m_started)
    return;
  runInputFrame();
  m_frameBegun = true;
}

void VInputService::runInputFrame() {
  if (m_started && !m_running)
    startBackend(SDL_WasInit(SDL_INIT_VIDEO) != 0);
  VInputDeviceManagerPC::Update();
  Vision::Console.update();
}
