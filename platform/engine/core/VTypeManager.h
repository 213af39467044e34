#pragma once
#include <vector>

class VType;
class VModule;
class IVSerializationBinder;

// Looks types up by name and keeps the list of modules registered with the
// engine. The registry of type records itself is process-wide: records are
// static objects that add themselves when their library is loaded.
class VTypeManager {
public:
  // Exact (case-sensitive) and case-insensitive lookups; null when unknown.
  VType* findType(const char* name) const;
  VType* findTypeNoCase(const char* name) const;

  // Type for a class name read from an archive: the serialisation binder is
  // asked first, then the exact name lookup.
  VType* resolveArchiveType(const char* className) const;

  void setSerializationBinder(IVSerializationBinder* binder) { m_binder = binder; }
  IVSerializationBinder* getSerializationBinder() const { return m_binder; }

  void registerModule(VModule* module);
  void unregisterModule(VModule* module);
  bool isModuleRegistered(const VModule* module) const;
  const std::vector<VModule*>& getModules() const { return m_modules; }

  // Registry of all type records (used by VType's constructor/destructor).
  static void registerType(VType* type);
  static void unregisterType(VType* type);
  static const std::vector<VType*>& allTypes();

private:
  IVSerializationBinder* m_binder = nullptr;
  std::vector<VModule*> m_modules;
};
