/*
 * Drives the device manager's keyboard, mouse and pads, either from direct calls or from a
 * VInputScript. update runs once per input frame: it applies, in list order, each event whose
 * frame has come and advances the script frame. A Wait event stops that loop until a message
 * containing its text has been logged. setScript resets the position and frame and, through
 * startWatching, installs an error sink that copies matching Vision::Error messages into a shared
 * MessageLog; stopWatching removes the sink.
 */
#include "engine/input/VInputBackendVirtual.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/video/VisVideo_cl.h"

// The logged messages that contain the text of one of the script's waits,
// oldest first; a wait takes the first that contains its own text and
// drops it with every one before it.
struct VInputBackendVirtual::MessageLog {
  // add can run on whichever thread logs, while take runs on the update thread.
  std::mutex mutex;
  std::vector<std::string> texts; // the script's distinct wait texts
  // Only matching messages are stored, so unrelated log traffic does not accumulate.
  std::vector<std::string> messages;

  void add(const std::string& message) {
    std::lock_guard lock(mutex);
    // A message matching several texts is stored only once.
    for (const std::string& text : texts)
      if (message.find(text) != std::string::npos) {
        messages.push_back(message);
        return;
      }
  }
  bool take(const std::string& text) {
    std::lock_guard lock(mutex);
    // Searches oldest first.
    const auto found = std::find_if(messages.begin(), messages.end(), [&](const std::string& message) {
      return message.find(text) != std::string::npos;
    });
    if (found == messages.end())
      return false;
    // Everything up to the match is dropped, so older messages cannot satisfy later waits. For
    // example, from ["A1", "B", "A2"], take("B") leaves ["A2"].
    messages.erase(messages.begin(), found + 1);
    return true;
  }
};

VInputBackendVirtual::VInputBackendVirtual() = default;

VInputBackendVirtual::~VInputBackendVirtual() {
  // Removes the sink before the backend is destroyed; the sink's lambda holds its own reference to
  // the log.
  stopWatching();
}

bool VInputBackendVirtual::init() {
  return true;
}

void VInputBackendVirtual::deInit() {}

void VInputBackendVirtual::update() {
  const auto& events = m_script.getEvents();
  // Several events due in the same frame are all applied in this one call.
  while (m_next < events.size() && events[m_next].frame <= m_frame) {
    const VInputScript::Event& e = events[m_next];
    // A wait consumes its message here. The early return also skips the frame increment below, so
    // the script frame stands still.
    if (e.kind == VInputScript::Event::Kind::Wait && !(m_log && m_log->take(e.text)))
      return; // held: the frame stands still until the message comes
    apply(e);
    ++m_next;
  }
  // Stops counting at MAX_FRAME + 1, which keeps the int from overflowing while still letting
  // events at MAX_FRAME fire.
  if (m_frame < VInputScript::MAX_FRAME + 1)
    ++m_frame;
}

const char* VInputBackendVirtual::getWaitText() const {
  const auto& events = m_script.getEvents();
  // A wait holds the script only once its frame has come.
  if (m_next < events.size() && events[m_next].kind == VInputScript::Event::Kind::Wait &&
      events[m_next].frame <= m_frame)
    return events[m_next].text.c_str();
  return nullptr;
}

void VInputBackendVirtual::startWatching() {
  // The texts are filled before the sink is installed, so the sink never sees a half-built list.
  // The lambda's own copy of the pointer keeps the log alive after m_log is reset.
  auto log = std::make_shared<MessageLog>();
  for (const VInputScript::Event& e : m_script.getEvents())
    if (e.kind == VInputScript::Event::Kind::Wait &&
        std::find(log->texts.begin(), log->texts.end(), e.text) == log->texts.end())
      log->texts.push_back(e.text);
  // A script without waits installs no sink.
  if (log->texts.empty())
    return;
  m_log = log;
  m_sink = Vision::Error.addSink([log](VisError_cl::Level, const std::string& message) { log->add(message); });
}

void VInputBackendVirtual::stopWatching() {
  // A sink id of 0 means none is installed.
  if (m_sink != 0)
    Vision::Error.removeSink(m_sink);
  m_sink = 0;
  m_log.reset();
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
  // Waits are resolved in update before apply is reached.
  case Kind::Wait:
    break;
  case Kind::WindowClose:
    Vision::Video.requestClose();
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
  // The old sink goes first, so the old script's waits cannot collect messages meant for the new
  // one.
  stopWatching();
  m_script = std::move(script);
  m_next = 0;
  m_frame = 0;
  startWatching();
}

bool VInputBackendVirtual::loadScript(const char* path) {
  VInputScript script;
  std::string error;
  if (!script.load(path, error)) {
    // A null path is shown as empty.
    Vision::Error.Warning("Input script '%s': %s", path ? path : "", error.c_str());
    return false;
  }
  setScript(std::move(script));
  return true;
}
