/*
 * Keeps the console's actions by name, one instance per name, created from the action types that
 * registered modules offer. Execute splits a command line into its first word and the rest, finds
 * the action without regard to case and runs it. Print records each message in the output list and
 * also passes it to the engine's error system.
 */
#include "engine/actions/VActionManager.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <strings.h>

#include "engine/Vision.h"
#include "engine/actions/VAction.h"
#include "engine/core/VModule.h"
#include "engine/core/VString.h"
#include "engine/core/VType.h"

VActionManager::VActionManager() = default;

VActionManager::~VActionManager() {
  // The manager owns every action instance it created.
  for (Entry& e : m_actions)
    delete e.action;
}

void VActionManager::RegisterModule(VModule* module) {
  if (!module || std::find(m_modules.begin(), m_modules.end(), module) != m_modules.end())
    return;
  m_modules.push_back(module);
  for (const VActionType& at : module->getScriptActions()) {
    if (!at.type || !at.type->isDerivedFrom(VAction::GetClassTypeId())) {
      Vision::Error.Warning("Action '%s' of module '%s' is not an action type", at.name.c_str(),
                            module->getName());
      continue;
    }
    VTypedObject* obj = at.type->CreateObject();
    if (!obj) {
      Vision::Error.Warning("Action '%s' cannot be created", at.name.c_str());
      continue;
    }
    auto* action = static_cast<VAction*>(obj);
    bool replaced = false;
    // A name already taken, by this module or another, is replaced. The old instance is deleted
    // and the new one takes its place, so each name appears once.
    for (Entry& e : m_actions) {
      if (strcasecmp(e.name.c_str(), at.name.c_str()) == 0) {
        delete e.action;
        e.action = action;
        replaced = true;
      }
    }
    if (!replaced)
      m_actions.push_back({at.name, action});
  }
}

VAction* VActionManager::findAction(const char* command) const {
  if (!command)
    return nullptr;
  for (const Entry& e : m_actions) {
    if (strcasecmp(e.name.c_str(), command) == 0)
      return e.action;
  }
  return nullptr;
}

VBool VActionManager::Execute(const char* commandLine) {
  if (!m_enabled || !commandLine)
    return FALSE;
  const char* p = commandLine;
  while (*p && std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  const char* wordEnd = p;
  while (*wordEnd && !std::isspace(static_cast<unsigned char>(*wordEnd)))
    ++wordEnd;
  std::string command(p, wordEnd);
  if (command.empty())
    return FALSE;
  VAction* action = findAction(command.c_str());
  if (!action) {
    Print("Unknown command: %s", command.c_str());
    return FALSE;
  }
  // The arguments are everything after the command word, quotes included, and are left to
  // VArgList::parse.
  VArgList args = VArgList::parse(wordEnd);
  return action->execute(args) ? TRUE : FALSE;
}

void VActionManager::Print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  VString s;
  s.FormatV(fmt, args);
  va_end(args);
  m_output.push_back(s.str());
  Vision::Error.SystemMessage("%s", s.AsChar());
}
