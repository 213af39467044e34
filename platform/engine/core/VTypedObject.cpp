#include "engine/core/VTypedObject.h"

#include <cstring>

#include "engine/core/VModule.h"

VType VTypedObject::ClassType("VTypedObject", nullptr, &gEngineModule, nullptr, sizeof(VTypedObject));

bool VTypedObject::IsOfType(const char* typeName) const {
  if (!typeName)
    return false;
  for (const VType* t = GetTypeId(); t; t = t->getBase()) {
    if (std::strcmp(t->getName(), typeName) == 0)
      return true;
  }
  return false;
}

void VTypedObject::Serialize(VArchive&) {}
