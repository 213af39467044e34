#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "engine/input/IVInputBackend.h"
#include "engine/input/VInputScript.h"

// Virtual input devices for tests and headless runs: driven directly through
// the calls below or by an input script (a timeline of events by input
// frame). Real device events are ignored while it runs, so that a script
// replays exactly. Pads start disconnected.
class VInputBackendVirtual : public IVInputBackend {
public:
  VInputBackendVirtual();
  ~VInputBackendVirtual() override;
  VInputBackendVirtual(const VInputBackendVirtual&) = delete;
  VInputBackendVirtual& operator=(const VInputBackendVirtual&) = delete;

  const char* getName() const override { return "virtual"; }
  bool init() override;
  void deInit() override;
  // Applies the script's events of the current script frame, then advances
  // the script frame; a wait whose message has not come holds both.
  void update() override;
  // The pads keep their motor speeds themselves; nothing else to drive.
  void setPadMotors(int, unsigned short, unsigned short) override {}

  // Direct control; takes effect at the next input frame. Pads are 0 and 1,
  // controls as in VInputCodeTable; unknown ones are ignored.
  void setKey(unsigned code, bool down);
  // Text typed as the system's text input gives it (UTF-8).
  void typeText(const char* text);
  void setMouseButton(unsigned control, bool down);
  void moveMouseTo(float x, float y);
  void scrollWheel(int clicks);
  void connectPad(int pad, bool connected);
  void setPadButton(int pad, unsigned control, bool down);
  void setPadAxis(int pad, int axis, float value);

  // Starts a timeline: its frame 0 is the next input frame.
  void setScript(VInputScript script);
  // Reads and starts an input script file; on an error a warning names the
  // file and line, and the running script is kept.
  bool loadScript(const char* path);
  // Input frames run since the script was started.
  int getScriptFrame() const { return m_frame; }
  bool isScriptFinished() const { return m_next >= m_script.getEvents().size(); }
  // The text of the wait that holds the script; null when none does.
  const char* getWaitText() const;

private:
  struct MessageLog;

  void apply(const VInputScript::Event& e);
  void startWatching();
  void stopWatching();

  VInputScript m_script;
  std::size_t m_next = 0;
  int m_frame = 0;
  // The messages a wait of the script may be for (filled from any thread).
  std::shared_ptr<MessageLog> m_log;
  int m_sink = 0;
};
