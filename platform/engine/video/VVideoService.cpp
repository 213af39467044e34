/*
 * Starts Vision::Video and then Vision::Renderer on the backend the video opened, and stops them
 * in the reverse order. The service is registered with the engine by a static object's
 * constructor.
 */
#include "engine/video/VVideoService.h"

#include <memory>

#include "engine/Vision.h"
#include "engine/input/VInputEventSink.h"
#include "engine/render/VGLRenderBackend.h"
#include "engine/render/VNullRenderBackend.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/video/VisVideo_cl.h"

VVideoService& VVideoService::instance() {
  static VVideoService service;
  return service;
}

namespace {
struct RegisterVideoService {
  // This runs during static initialisation. instance() builds the service on first use, so the
  // service exists whatever order the static objects are made in.
  RegisterVideoService() { Vision::addService(&VVideoService::instance()); }
} g_registerVideoService;
} // namespace

bool VVideoService::initService(const VisAppConfig_cl& config) {
  if (!Vision::Video.init(config))
    return false;
  // The window's keyboard and mouse events go to the input devices.
  Vision::Video.setEventListener([](const SDL_Event& event) { VInputEventSink::handleEvent(event); });
  IVVideoBackend* video = Vision::Video.getBackend();
  std::unique_ptr<IVRenderBackend> backend;
  // A backend with a GL context answers for glGetString, so the renderer gets GL. The null video
  // answers null, so drawing goes to the null renderer.
  if (video->getGLProcAddress("glGetString")) {
    auto gl = std::make_unique<VGLRenderBackend>(
        [video](const char* name) { return video->getGLProcAddress(name); });
    gl->setDrawableSizeSource([video](int& w, int& h) { video->getDrawableSize(w, h); });
    backend = std::move(gl);
  } else {
    backend = std::make_unique<VNullRenderBackend>();
  }
  Vision::Renderer.init(std::move(backend));
  return true;
}

void VVideoService::deInitService() {
  // The renderer stops first, because its GL entry points and drawable size come from the video
  // backend that Video.deInit destroys.
  Vision::Renderer.deInit();
  Vision::Video.deInit();
}
