#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VBaseTypes.h"

class VAction;
class VModule;

// The engine's action console: modules register their console actions, a
// command line runs one of them, and actions print their answers here.
class VActionManager {
public:
  VActionManager();
  ~VActionManager();

  // Creates one instance of every action the module offers. Registering a
  // module twice changes nothing.
  void RegisterModule(VModule* module);
  // Runs "<command> <arguments>"; command words are matched without case.
  // Returns the action's result, or 0 for an unknown command or when the
  // console is disabled.
  VBool Execute(const char* commandLine);
  void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }
  // Whether the console is open (shown and taking the keyboard); set by
  // whoever shows it. Game input stands still while it is.
  void SetConsoleActive(bool active) { m_consoleActive = active; }
  bool IsConsoleActive() const { return m_consoleActive; }

  VAction* findAction(const char* command) const;
  // Everything printed since the last clear, one entry per Print.
  const std::vector<std::string>& getOutput() const { return m_output; }
  void clearOutput() { m_output.clear(); }

private:
  struct Entry {
    std::string name;
    VAction* action;
  };
  std::vector<VModule*> m_modules;
  std::vector<Entry> m_actions;
  std::vector<std::string> m_output;
  bool m_enabled = true;
  bool m_consoleActive = false;
};
