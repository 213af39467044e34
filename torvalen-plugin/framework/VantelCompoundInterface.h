#pragma once
#include <utility>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VString.h"
#include "engine/core/VType.h"
#include "engine/core/VTypedObject.h"
#include "framework/InterfaceCallerBase.h"
#include "framework/VantelPropertyBase.h"

// The registry of one gameplay unit (an entity and the child entities
// connected to it): one interface caller per caller class and one property
// record per record class, each keyed by its registered type name (compared
// without case, first match wins). Entries are created on first request and
// live as long as the registry; the registry is reference-counted by the
// entities that use it.
class VantelCompoundInterface : public VRefCounter {
public:
  VantelCompoundInterface() = default;
  // Deletes every caller, then every record.
  ~VantelCompoundInterface() override;
  VantelCompoundInterface(const VantelCompoundInterface&) = delete;
  VantelCompoundInterface& operator=(const VantelCompoundInterface&) = delete;

  // The caller of class T, created through T's engine type when missing.
  // Null only for a null compound.
  template <class T> static T* getOrCreateInterfaceCaller(VantelCompoundInterface* compound) {
    if (!compound)
      return nullptr;
    if (T* found = dynamic_cast<T*>(compound->findCaller(T::GetClassTypeId()->getName())))
      return found;
    T* created = createByType<T>();
    if (created)
      compound->addCaller(T::GetClassTypeId()->getName(), created);
    return created;
  }
  // The record of class T, created through T's engine type when missing.
  template <class T> static T* getOrCreateProperty(VantelCompoundInterface* compound) {
    if (!compound)
      return nullptr;
    if (T* found = dynamic_cast<T*>(compound->findProperty(T::GetClassTypeId()->getName())))
      return found;
    T* created = createByType<T>();
    if (created)
      compound->addProperty(T::GetClassTypeId()->getName(), created);
    return created;
  }
  // Lookups that create nothing.
  template <class T> static bool tryGetInterfaceCaller(VantelCompoundInterface* compound, T*& out) {
    out = compound ? dynamic_cast<T*>(compound->findCaller(T::GetClassTypeId()->getName())) : nullptr;
    return out != nullptr;
  }
  template <class T> static bool tryGetProperty(VantelCompoundInterface* compound, T*& out) {
    out = compound ? dynamic_cast<T*>(compound->findProperty(T::GetClassTypeId()->getName())) : nullptr;
    return out != nullptr;
  }

  // Listener bookkeeping on the caller of class T: a listener joins it
  // (created on first request) unless it is in it already; leaving clears
  // its slot and creates nothing. Without a compound neither does anything.
  template <class T, class L> static void addListener(VantelCompoundInterface* compound, L* listener) {
    if (T* caller = getOrCreateInterfaceCaller<T>(compound))
      caller->listeners.AppendOnce(listener);
  }
  template <class T, class L> static void removeListener(VantelCompoundInterface* compound, L* listener) {
    T* caller = nullptr;
    if (tryGetInterfaceCaller(compound, caller))
      caller->listeners.Remove(listener);
  }

  // Dictionary access by name. Adding under a name that exists replaces that
  // entry's value (the old object is deleted).
  InterfaceCallerBase* findCaller(const char* typeName) const;
  VantelPropertyBase* findProperty(const char* typeName) const;
  void addCaller(const char* typeName, InterfaceCallerBase* caller);
  void addProperty(const char* typeName, VantelPropertyBase* record);
  int getCallerCount() const { return static_cast<int>(m_callers.size()); }
  int getPropertyCount() const { return static_cast<int>(m_properties.size()); }

private:
  template <class T> static T* createByType() {
    VTypedObject* obj = T::GetClassTypeId()->CreateObject();
    T* typed = dynamic_cast<T*>(obj);
    if (!typed) {
      delete obj;
      reportCreateFailure(T::GetClassTypeId()->getName());
    }
    return typed;
  }
  static void reportCreateFailure(const char* typeName);

  std::vector<std::pair<VString, InterfaceCallerBase*>> m_callers;
  std::vector<std::pair<VString, VantelPropertyBase*>> m_properties;
};
