#include "engine/input/VInputBackendVirtual.h"

#include <string>

#include "engine/Vision.h"
#include "engine/input/VInputDeviceManagerPC.h"

bool VInputBackendVirtual::init() {
  return true;
}

void VInputBackendVirtual::deInit() {}

void VInputBackendVirtual::update() {
  const auto& events = m_script.getEvents();
  while (m_next < events.size() && events[m_next].frame <= m_frame)
    apply(events[m_next++]);
  if (m_frame < VInputScript::MAX_FRAME + 1)
    ++m_frame;
}

void VInputBackendVirtual::apply(const VInputScript::Event& e) {
  using Kind = VInputScript::Event::Kind;
  switch (e.kind) {
  case Kind::Key:
    setKey(e.code, e.down);
    break;
  case Kind::MouseMove:
    moveMouseTo(e.x, e.y);
    break;
  case Kind::MouseButton:
    setMouseButton(e.code, e.down);
    break;
  case Kind::MouseWheel:
    scrollWheel(e.clicks);
    break;
  case Kind::PadConnect:
    connectPad(e.pad, e.down);
    break;
  case Kind::PadButton:
    setPadButton(e.pad, e.code, e.down);
    break;
  case Kind::PadAxis:
    setPadAxis(e.pad, e.axis, e.x);
    break;
  case Kind::Text:
    typeText(e.text.c_str());
    break;
  }
}

void VInputBackendVirtual::setKey(unsigned code, bool down) {
  VInputDeviceManagerPC::GetKeyboard().setKeyDown(code, down);
}

void VInputBackendVirtual::typeText(const char* text) {
  VInputDeviceManagerPC::GetKeyboard().addText(text);
}

void VInputBackendVirtual::setMouseButton(unsigned control, bool down) {
  VInputDeviceManagerPC::GetMouse().setButton(control, down);
}

void VInputBackendVirtual::moveMouseTo(float x, float y) {
  VInputDeviceManagerPC::GetMouse().moveTo(x, y);
}

void VInputBackendVirtual::scrollWheel(int clicks) {
  VInputDeviceManagerPC::GetMouse().addWheel(clicks);
}

void VInputBackendVirtual::connectPad(int pad, bool connected) {
  VInputDeviceManagerPC::GetPad(pad).setConnected(connected);
}

void VInputBackendVirtual::setPadButton(int pad, unsigned control, bool down) {
  VInputDeviceManagerPC::GetPad(pad).setButton(control, down);
}

void VInputBackendVirtual::setPadAxis(int pad, int axis, float value) {
  VInputDeviceManagerPC::GetPad(pad).setAxis(axis, value);
}

void VInputBackendVirtual::setScript(VInputScript script) {
  m_script = std::move(script);
  m_next = 0;
  m_frame = 0;
}

bool VInputBackendVirtual::loadScript(const char* path) {
  VInputScript script;
  std::string error;
  if (!script.load(path, error)) {
    Vision::Error.Warning("Input script '%s': %s", path ? path : "", error.c_str());
    return false;
  }
  setScript(std::move(script));
  return true;
}
