/*
 * Turns stderr echo off and registers a sink that files each message by level into one of three
 * public lists; with catchFatal it also swaps in a fatal hook that does nothing. The destructor
 * undoes these steps in reverse order. Tests read the lists directly or search them with the
 * substring helpers, and clear() empties them between steps.
 */
#pragma once
// Test helper: collects the engine error object's messages while it lives and
// keeps them off stderr. With catchFatal, a fatal error is recorded instead
// of ending the program.
#include <string>
#include <vector>

#include "engine/Vision.h"

class VMessageCapture {
public:
  explicit VMessageCapture(bool catchFatal = false) : m_catchFatal(catchFatal) {
    Vision::Error.setEchoToStderr(false);
    // The sink captures this, so no copy may exist: a copy's destructor would remove the same sink
    // id a second time.
    m_sink = Vision::Error.addSink([this](VisError_cl::Level level, const std::string& text) {
      switch (level) {
      case VisError_cl::Level::Warning:
        warnings.push_back(text);
        break;
      case VisError_cl::Level::SystemMessage:
        messages.push_back(text);
        break;
      case VisError_cl::Level::Fatal:
        fatals.push_back(text);
        break;
      }
    });
    // The previous hook is kept so that the destructor can put it back.
    if (m_catchFatal)
      m_previousHook = Vision::Error.setFatalHook([](const std::string&) {});
  }
  ~VMessageCapture() {
    if (m_catchFatal)
      Vision::Error.setFatalHook(m_previousHook);
    Vision::Error.removeSink(m_sink);
    // Echo is turned back on unconditionally, not restored to whatever it was before.
    Vision::Error.setEchoToStderr(true);
  }
  VMessageCapture(const VMessageCapture&) = delete;
  VMessageCapture& operator=(const VMessageCapture&) = delete;

  // True when a warning contains `part`.
  bool saw(const std::string& part) const { return contains(warnings, part); }
  bool sawMessage(const std::string& part) const { return contains(messages, part); }
  bool sawFatal(const std::string& part) const { return contains(fatals, part); }
  // Any substring match counts, and the search stops at the first hit; an empty `part` matches
  // whenever the list is non-empty, because find("") returns 0.
  static bool contains(const std::vector<std::string>& list, const std::string& part) {
    for (const std::string& text : list) {
      if (text.find(part) != std::string::npos)
        return true;
    }
    return false;
  }
  void clear() {
    warnings.clear();
    messages.clear();
    fatals.clear();
  }

  std::vector<std::string> warnings;
  std::vector<std::string> messages;
  std::vector<std::string> fatals;

private:
  bool m_catchFatal;
  int m_sink = 0;
  VisError_cl::FatalHook m_previousHook;
};
