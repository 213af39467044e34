/*
 * Implements the base component: the owner link, the attach check, disposal through the owner, and
 * archiving of name and flags. A process-wide string-id registry turns names into small positive
 * ids and back. It keeps a map from name to id and a vector indexed by id, with slot 0 reserved
 * for no name, so ids are handed out as 1, 2, 3 in order of first registration.
 */
#include "engine/world/IVObjectComponent.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/VModule.h"
#include "engine/core/VString.h"
#include "engine/io/VArchive.h"

VTYPE_IMPLEMENT_ABSTRACT(IVObjectComponent, VisTypedEngineObject_cl, &gEngineModule)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;

struct StringIds {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""}; // index = id; 0 is "no name"
};
// Never destroyed: components may be released during static destruction.
StringIds& stringIds() {
  static auto* s = new StringIds();
  return *s;
}
} // namespace

IVObjectComponent::IVObjectComponent(int iComponentID, int iComponentFlags)
    : m_iComponentID(iComponentID), m_iComponentFlags(iComponentFlags) {}

IVObjectComponent::~IVObjectComponent() = default;

void IVObjectComponent::SetOwner(VisTypedEngineObject_cl* pOwner) {
  m_pOwner = pOwner;
}

BOOL IVObjectComponent::CanAttachToObject(VisTypedEngineObject_cl* pObject, VString& error) {
  if (!pObject) {
    error = "No object to attach to";
    return FALSE;
  }
  return TRUE;
}

int IVObjectComponent::RegisterStringID(const char* name) {
  if (!name || !*name)
    return 0;
  StringIds& s = stringIds();
  auto it = s.ids.find(name);
  if (it != s.ids.end())
    return it->second;
  // A new name takes the next slot: with only the reserved entry present, the first name becomes
  // id 1.
  int id = static_cast<int>(s.names.size());
  s.names.emplace_back(name);
  s.ids.emplace(name, id);
  return id;
}

int IVObjectComponent::findStringID(const char* name) {
  if (!name || !*name)
    return 0;
  StringIds& s = stringIds();
  auto it = s.ids.find(name);
  return it != s.ids.end() ? it->second : 0;
}

const char* IVObjectComponent::GetIDString(int id) {
  StringIds& s = stringIds();
  // Zero, negative ids and ids never handed out give null.
  if (id <= 0 || id >= static_cast<int>(s.names.size()))
    return nullptr;
  return s.names[static_cast<std::size_t>(id)].c_str();
}

void IVObjectComponent::DisposeObject() {
  // An owned component is removed through its owner instead of being disposed directly.
  if (m_pOwner)
    m_pOwner->RemoveComponent(this);
  else
    VisTypedEngineObject_cl::DisposeObject();
}

void IVObjectComponent::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    const char* name = GetComponentName();
    ar << kArchiveVersion << VString(name) << static_cast<std::int32_t>(m_iComponentFlags);
  } else {
    std::uint8_t version = 0;
    VString name;
    std::int32_t flags = 0;
    ar >> version;
    // Any version other than 1 fails the archive, and the base's data is then not read.
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("%s: unknown component version %u", GetTypeName(), version);
      return;
    }
    ar >> name >> flags;
    if (ar.hasError())
      return;
    // The loaded name is registered again, so its id can differ from the one it had when saved; an
    // empty name gives id 0.
    SetComponentName(name.AsChar());
    m_iComponentFlags = flags;
  }
  VisTypedEngineObject_cl::Serialize(ar);
}
