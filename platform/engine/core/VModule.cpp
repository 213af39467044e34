/*
 * Defines the engine's own module record, which has no plug-in, together with the module queries.
 * getTypes filters the type manager's full type list by owning module, and script actions live in
 * a list keyed by exact name.
 */
#include "engine/core/VModule.h"

#include "engine/core/VType.h"
#include "engine/core/VTypeManager.h"

VModule gEngineModule(0x10100, "Engine", "Torvalen developers", "Engine base module", nullptr);

VModule::VModule(unsigned headerWord, const char* name, const char* author, const char* description,
                 IVisPlugin_cl* plugin)
    : m_headerWord(headerWord), m_name(name), m_author(author), m_description(description), m_plugin(plugin) {}

std::vector<VType*> VModule::getTypes() const {
  std::vector<VType*> result;
  for (VType* t : VTypeManager::allTypes()) {
    if (t->getModule() == this)
      result.push_back(t);
  }
  return result;
}

void VModule::RegisterScriptAction(const char* name, VType* actionType) {
  for (VActionType& a : m_actions) {
    // The match is case-sensitive; a replacement keeps the action's original position in the list.
    if (a.name == name) {
      a.type = actionType;
      return;
    }
  }
  m_actions.push_back({name, actionType});
}
