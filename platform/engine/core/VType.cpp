/*
 * Each type record joins the process-wide registry when constructed and leaves it when destroyed;
 * isDerivedFrom walks the base chain starting at the record itself.
 */
#include "engine/core/VType.h"

#include "engine/core/VTypeManager.h"

VType::VType(const char* name, VType* base, VModule* module, CreateFn create, std::size_t size)
    : m_name(name), m_base(base), m_module(module), m_create(create), m_size(size) {
  VTypeManager::registerType(this);
}

VType::~VType() { VTypeManager::unregisterType(this); }

bool VType::isDerivedFrom(const VType* other) const {
  if (!other)
    return false;
  for (const VType* t = this; t; t = t->m_base) {
    if (t == other)
      return true;
  }
  return false;
}
