/*
 * Stores callers and property records as name/pointer pairs in two vectors and owns every pointer
 * stored. Lookups scan linearly, comparing names without case.
 */
#include "framework/VantelCompoundInterface.h"

#include "engine/Vision.h"

VantelCompoundInterface::~VantelCompoundInterface() {
  // Each stored object is deleted exactly once here.
  for (auto& entry : m_callers)
    delete entry.second;
  for (auto& entry : m_properties)
    delete entry.second;
  m_callers.clear();
  m_properties.clear();
}

InterfaceCallerBase* VantelCompoundInterface::findCaller(const char* typeName) const {
  for (const auto& entry : m_callers) {
    if (entry.first.EqualsNoCase(typeName))
      return entry.second;
  }
  return nullptr;
}

VantelPropertyBase* VantelCompoundInterface::findProperty(const char* typeName) const {
  for (const auto& entry : m_properties) {
    if (entry.first.EqualsNoCase(typeName))
      return entry.second;
  }
  return nullptr;
}

void VantelCompoundInterface::addCaller(const char* typeName, InterfaceCallerBase* caller) {
  for (auto& entry : m_callers) {
    if (entry.first.EqualsNoCase(typeName)) {
      // Re-adding the same pointer keeps it; a different one deletes the old object first.
      if (entry.second != caller)
        delete entry.second;
      entry.second = caller;
      return;
    }
  }
  // A new name is appended, so earlier entries win later lookups.
  m_callers.emplace_back(typeName, caller);
}

void VantelCompoundInterface::addProperty(const char* typeName, VantelPropertyBase* record) {
  for (auto& entry : m_properties) {
    if (entry.first.EqualsNoCase(typeName)) {
      if (entry.second != record)
        delete entry.second;
      entry.second = record;
      return;
    }
  }
  m_properties.emplace_back(typeName, record);
}

void VantelCompoundInterface::reportCreateFailure(const char* typeName) {
  Vision::Error.Warning("VantelCompoundInterface: could not create an object of type %s", typeName);
}
