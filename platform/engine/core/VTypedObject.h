#pragma once
#include "engine/core/VType.h"

class VArchive;
class VString;
class VisVariable_cl;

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

  // Editor variables of the object's class, those of its base classes first
  // (declared with VisVariableList_cl, engine/world/VisVariableList_cl.h).
  int GetNumVariables() const;
  const char* GetVariableName(int index) const; // null when out of range
  VisVariable_cl* GetVariable(const char* name) const;
  // Text form; an unknown name or a bad value is a warning and gives false.
  bool SetVariable(const char* name, const char* value);
  bool GetVariableValue(const char* name, VString& value) const;
};
