#pragma once
#include <cstddef>

class VTypedObject;
class VModule;

// Runtime type record of a typed engine class: name, base type, owning module
// and factory. Records are static objects created by VTYPE_IMPLEMENT; they add
// themselves to the process-wide type registry when constructed and remove
// themselves when destroyed (for example when a plug-in library is unloaded).
class VType {
public:
  using CreateFn = VTypedObject* (*)();

  VType(const char* name, VType* base, VModule* module, CreateFn create, std::size_t size);
  ~VType();
  VType(const VType&) = delete;
  VType& operator=(const VType&) = delete;

  const char* getName() const { return m_name; }
  VType* getBase() const { return m_base; }
  VModule* getModule() const { return m_module; }
  std::size_t getSize() const { return m_size; }
  bool isAbstract() const { return m_create == nullptr; }

  // Creates a new instance; null for abstract types.
  VTypedObject* CreateObject() const { return m_create ? m_create() : nullptr; }

  // True when this type is `other` or derives from it.
  bool isDerivedFrom(const VType* other) const;

private:
  const char* m_name;
  VType* m_base;
  VModule* m_module;
  CreateFn m_create;
  std::size_t m_size;
};

// Declares the type members of a typed class. Use inside the class body.
#define VTYPE_DECLARE(Class)                                                                             \
public:                                                                                                  \
  static VType ClassType;                                                                                \
  static VType* GetClassTypeId() { return &ClassType; }                                                  \
  VType* GetTypeId() const override { return &ClassType; }                                               \
  static VTypedObject* CreateObject();                                                                   \
                                                                                                         \
private:

// Defines the type record of a concrete class with a default constructor.
#define VTYPE_IMPLEMENT(Class, Base, ModulePtr)                                                          \
  VTypedObject* Class::CreateObject() { return new Class(); }                                            \
  VType Class::ClassType(#Class, &Base::ClassType, ModulePtr, &Class::CreateObject, sizeof(Class));

// Defines the type record of a class that cannot be created by the type system.
#define VTYPE_IMPLEMENT_ABSTRACT(Class, Base, ModulePtr)                                                 \
  [[maybe_unused]] VTypedObject* Class::CreateObject() { return nullptr; }                               \
  VType Class::ClassType(#Class, &Base::ClassType, ModulePtr, nullptr, sizeof(Class));
