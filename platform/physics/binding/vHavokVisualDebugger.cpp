/*
 * Keeps one process-wide list of viewer names. The list is filled by firing OnAddingDefaultViewers
 * with a data object, and its AddDefaultViewer appends each name that is new and not empty.
 */
#include "physics/binding/vHavokVisualDebugger.h"

#include <algorithm>

VisCallback_cl vHavokVisualDebugger::OnAddingDefaultViewers;

std::vector<std::string>& vHavokVisualDebugger::viewers() {
  // Because the list is a function-local static, it exists on first use whatever the static
  // initialization order.
  static std::vector<std::string> list;
  return list;
}

void vHavokVisualDebugger::collectDefaultViewers() {
  // The list is cleared first, so it ends up holding only the names that this round of handlers
  // adds.
  viewers().clear();
  vHavokVisualDebuggerDataObject_cl data(&OnAddingDefaultViewers);
  OnAddingDefaultViewers.TriggerCallbacks(&data);
}

void vHavokVisualDebuggerDataObject_cl::AddDefaultViewer(const char* name) {
  if (!name || !*name)
    return;
  auto& list = vHavokVisualDebugger::viewers();
  if (std::find(list.begin(), list.end(), name) == list.end())
    list.push_back(name);
}
