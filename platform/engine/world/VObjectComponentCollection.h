#pragma once
#include <vector>

#include "engine/core/VSmartPtr.h"

class IVObjectComponent;
class VType;
class VisTypedEngineObject_cl;

// The components of one engine object. The collection holds one reference to
// each. A removed component leaves an empty slot (GetAt gives null) that a
// later component may take, so indices stay valid while the list is walked
// and components are removed on the way. Lookups skip empty slots and go in
// slot order.
class VObjectComponentCollection {
public:
  VObjectComponentCollection();
  ~VObjectComponentCollection();
  VObjectComponentCollection(const VObjectComponentCollection&) = delete;
  VObjectComponentCollection& operator=(const VObjectComponentCollection&) = delete;

  // Number of slots, empty ones included.
  int Count() const { return static_cast<int>(m_items.size()); }
  IVObjectComponent* GetAt(int index) const;
  // Number of components (non-empty slots).
  int CountValid() const;
  bool Contains(const IVObjectComponent* component) const;

  // Exact type; "AndName": the component's name matches too.
  IVObjectComponent* GetComponentOfType(const VType* type) const;
  IVObjectComponent* GetComponentOfType(const char* typeName) const;
  IVObjectComponent* GetComponentOfTypeAndName(const VType* type, const char* name) const;
  IVObjectComponent* GetComponentOfTypeAndName(const char* typeName, const char* name) const;
  // The type or a type derived from it.
  IVObjectComponent* GetComponentOfBaseType(const VType* type) const;
  IVObjectComponent* GetComponentOfBaseType(const char* typeName) const;
  IVObjectComponent* GetComponentOfBaseTypeAndName(const VType* type, const char* name) const;
  IVObjectComponent* GetComponentOfBaseTypeAndName(const char* typeName, const char* name) const;

  template <class T> T* GetComponentOfType() const {
    return static_cast<T*>(GetComponentOfType(T::GetClassTypeId()));
  }
  template <class T> T* GetComponentOfBaseType() const {
    return static_cast<T*>(GetComponentOfBaseType(T::GetClassTypeId()));
  }
  template <class T> T* GetComponentOfTypeAndName(const char* name) const {
    return static_cast<T*>(GetComponentOfTypeAndName(T::GetClassTypeId(), name));
  }
  template <class T> T* GetComponentOfBaseTypeAndName(const char* name) const {
    return static_cast<T*>(GetComponentOfBaseTypeAndName(T::GetClassTypeId(), name));
  }

private:
  friend class VisTypedEngineObject_cl;
  // First empty slot, else a new one; returns the slot.
  int add(IVObjectComponent* component);
  // Empties the component's slot; the reference goes with the returned pointer.
  VSmartPtr<IVObjectComponent> take(IVObjectComponent* component);
  IVObjectComponent* find(bool exact, const VType* type, const char* typeName, const char* name) const;

  std::vector<VSmartPtr<IVObjectComponent>> m_items;
};
