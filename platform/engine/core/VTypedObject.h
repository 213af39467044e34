#pragma once
#include "engine/core/VType.h"

class VArchive;

// Root of every engine object that has a runtime type.
class VTypedObject {
public:
  static VType ClassType;
  static VType* GetClassTypeId() { return &ClassType; }
  static VTypedObject* CreateObject() { return nullptr; }

  VTypedObject() = default;
  virtual ~VTypedObject() = default;

  virtual VType* GetTypeId() const { return &ClassType; }

  // True when the object's type is `type` or derives from it.
  bool IsOfType(const VType* type) const { return GetTypeId()->isDerivedFrom(type); }
  // Same, by exact (case-sensitive) type name of the type or one of its bases.
  bool IsOfType(const char* typeName) const;
  const char* GetTypeName() const { return GetTypeId()->getName(); }

  // Archive support: objects write and read their own state.
  virtual void Serialize(VArchive& ar);
  // Objects that return true get OnDeserializationCallback once the whole
  // archive they came from has been read.
  virtual bool WantsDeserializationCallback() { return false; }
  virtual void OnDeserializationCallback() {}
};
