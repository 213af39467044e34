/*
 * Keeps the process-wide list of type records, which the records fill and empty themselves, and
 * answers name lookups by a linear scan of that list. Archive class names go to the serialisation
 * binder first. Modules are kept per manager, without duplicates.
 */
#include "engine/core/VTypeManager.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "engine/core/IVSerializationBinder.h"
#include "engine/core/VType.h"

namespace {
// Never destroyed: type records of other libraries may unregister during
// static destruction after this library's own statics are gone.
std::vector<VType*>& registry() {
  static auto* types = new std::vector<VType*>();
  return *types;
}
} // namespace

// There is no duplicate check: a record registered twice appears twice.
void VTypeManager::registerType(VType* type) { registry().push_back(type); }

void VTypeManager::unregisterType(VType* type) {
  auto& r = registry();
  // Erases every occurrence, so unregistering an unknown record does nothing.
  r.erase(std::remove(r.begin(), r.end(), type), r.end());
}

const std::vector<VType*>& VTypeManager::allTypes() { return registry(); }

VType* VTypeManager::findType(const char* name) const {
  if (!name)
    return nullptr;
  // With two records of the same name, the one registered first wins.
  for (VType* t : registry()) {
    if (std::strcmp(t->getName(), name) == 0)
      return t;
  }
  return nullptr;
}

VType* VTypeManager::findTypeNoCase(const char* name) const {
  if (!name)
    return nullptr;
  for (VType* t : registry()) {
    if (strcasecmp(t->getName(), name) == 0)
      return t;
  }
  return nullptr;
}

VType* VTypeManager::resolveArchiveType(const char* className) const {
  if (m_binder) {
    // A null result from the binder falls through to the exact name lookup.
    if (VType* t = m_binder->bindToType(className))
      return t;
  }
  return findType(className);
}

void VTypeManager::registerModule(VModule* module) {
  if (module && !isModuleRegistered(module))
    m_modules.push_back(module);
}

void VTypeManager::unregisterModule(VModule* module) {
  m_modules.erase(std::remove(m_modules.begin(), m_modules.end(), module), m_modules.end());
}

bool VTypeManager::isModuleRegistered(const VModule* module) const {
  return std::find(m_modules.begin(), m_modules.end(), module) != m_modules.end();
}
