/*
 * Gives typed objects name-based type checks and access to their class's editor variables.
 * Variable lookups go through VisVariableList_cl, keyed by the object's runtime type record, and
 * values are set and read in text form.
 */
#include "engine/core/VTypedObject.h"

#include <cstring>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/core/VString.h"
#include "engine/world/VisVariableList_cl.h"

VType VTypedObject::ClassType("VTypedObject", nullptr, &gEngineModule, nullptr, sizeof(VTypedObject));

bool VTypedObject::IsOfType(const char* typeName) const {
  if (!typeName)
    return false;
  // Starts from the dynamic type and climbs the base records until the root's null base.
  for (const VType* t = GetTypeId(); t; t = t->getBase()) {
    if (std::strcmp(t->getName(), typeName) == 0)
      return true;
  }
  return false;
}

void VTypedObject::Serialize(VArchive&) {}

int VTypedObject::GetNumVariables() const {
  return static_cast<int>(VisVariableList_cl::getVariables(GetTypeId()).size());
}

const char* VTypedObject::GetVariableName(int index) const {
  const auto& vars = VisVariableList_cl::getVariables(GetTypeId());
  // A negative or too-large index gives null instead of reading outside the list.
  return index >= 0 && index < static_cast<int>(vars.size())
             ? vars[static_cast<std::size_t>(index)]->GetName()
             : nullptr;
}

VisVariable_cl* VTypedObject::GetVariable(const char* name) const {
  return VisVariableList_cl::findVariable(GetTypeId(), name);
}

bool VTypedObject::SetVariable(const char* name, const char* value) {
  VisVariable_cl* var = GetVariable(name);
  if (!var) {
    // A null name is printed as an empty string in the warning.
    Vision::Error.Warning("%s has no variable '%s'", GetTypeName(), name ? name : "");
    return false;
  }
  return var->SetValue(this, value);
}

bool VTypedObject::GetVariableValue(const char* name, VString& value) const {
  VisVariable_cl* var = GetVariable(name);
  if (!var) {
    // The output is emptied on failure, so the caller does not keep a stale value.
    value.Reset();
    return false;
  }
  // GetValue takes a non-const object pointer, hence the cast inside this const method.
  var->GetValue(const_cast<VTypedObject*>(this), value);
  return true;
}
