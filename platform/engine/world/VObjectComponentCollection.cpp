/*
 * Keeps an object's components in a slot list. add reuses the first empty slot or appends a new
 * one. take empties a slot and hands its reference to the caller. Every typed lookup goes through
 * find, which walks the slots by index and returns the first live component that matches. Exact
 * lookups compare the VType pointer or the type's name, base lookups ask the component IsOfType,
 * and a name first becomes a string ID that the component's ID must equal.
 */
#include "engine/world/VObjectComponentCollection.h"

#include <cstring>

#include "engine/core/VType.h"
#include "engine/world/IVObjectComponent.h"

VObjectComponentCollection::VObjectComponentCollection() = default;
VObjectComponentCollection::~VObjectComponentCollection() = default;

IVObjectComponent* VObjectComponentCollection::GetAt(int index) const {
  // An out-of-range index, negative included, gives null, the same as an empty slot.
  return index >= 0 && index < Count() ? m_items[static_cast<std::size_t>(index)].GetPtr() : nullptr;
}

int VObjectComponentCollection::CountValid() const {
  int n = 0;
  for (const auto& c : m_items)
    n += c != nullptr;
  return n;
}

bool VObjectComponentCollection::Contains(const IVObjectComponent* component) const {
  // Empty slots hold null, so without this check Contains(nullptr) would return true whenever the
  // list has a hole.
  if (!component)
    return false;
  for (const auto& c : m_items) {
    if (c.GetPtr() == component)
      return true;
  }
  return false;
}

int VObjectComponentCollection::add(IVObjectComponent* component) {
  // Example: for slots [A, empty, B], adding C fills slot 1 and returns 1; with no hole it appends
  // and returns the old Count.
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i]) {
      m_items[i] = component;
      return static_cast<int>(i);
    }
  }
  m_items.emplace_back(component);
  return Count() - 1;
}

VSmartPtr<IVObjectComponent> VObjectComponentCollection::take(IVObjectComponent* component) {
  // The slot is emptied, not erased, so the indices of the other components do not move; an
  // unknown or null component gives an empty pointer.
  for (auto& c : m_items) {
    if (c && c.GetPtr() == component)
      return std::exchange(c, VSmartPtr<IVObjectComponent>());
  }
  return {};
}

IVObjectComponent* VObjectComponentCollection::find(bool exact, const VType* type, const char* typeName,
                                                    const char* name) const {
  // With neither a type nor a type name there is nothing to match.
  if (!type && !typeName)
    return nullptr;
  int nameId = 0;
  if (name) {
    nameId = IVObjectComponent::findStringID(name);
    // An ID of 0 is taken as "no such name", so the lookup fails without walking the slots.
    if (nameId == 0)
      return nullptr;
  }
  // Index loop: a lookup may run while components are being removed.
  for (int i = 0; i < Count(); ++i) {
    IVObjectComponent* c = GetAt(i);
    if (!c || (name && c->GetComponentID() != nameId))
      continue;
    const VType* t = c->GetTypeId();
    if (exact) {
      // Exact match is pointer identity for a VType and a case-sensitive strcmp against the type's
      // name otherwise.
      if (type ? t == type : std::strcmp(t->getName(), typeName) == 0)
        return c;
    } else if (type ? c->IsOfType(type) : c->IsOfType(typeName)) {
      return c;
    }
  }
  return nullptr;
}

IVObjectComponent* VObjectComponentCollection::GetComponentOfType(const VType* type) const {
  return find(true, type, nullptr, nullptr);
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfType(const char* typeName) const {
  return find(true, nullptr, typeName, nullptr);
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfTypeAndName(const VType* type,
                                                                         const char* name) const {
  // A null name is passed as an empty string, so the lookup still filters by name instead of
  // ignoring it.
  return find(true, type, nullptr, name ? name : "");
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfTypeAndName(const char* typeName,
                                                                         const char* name) const {
  return find(true, nullptr, typeName, name ? name : "");
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfBaseType(const VType* type) const {
  return find(false, type, nullptr, nullptr);
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfBaseType(const char* typeName) const {
  return find(false, nullptr, typeName, nullptr);
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfBaseTypeAndName(const VType* type,
                                                                             const char* name) const {
  return find(false, type, nullptr, name ? name : "");
}
IVObjectComponent* VObjectComponentCollection::GetComponentOfBaseTypeAndName(const char* typeName,
                                                                             const char* name) const {
  return find(false, nullptr, typeName, name ? name : "");
}
