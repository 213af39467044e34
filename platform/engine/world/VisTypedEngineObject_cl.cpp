/*
 * Base of reference-counted objects that own components: it keeps the component collection, hands
 * messages on to it and archives it. AddComponent and RemoveComponent keep the collection and each
 * component's owner in step. The last release goes through DeleteThis, which lets the parts go
 * before the object is deleted. Saving skips runtime-only components; loading links stored
 * components back without the attach check.
 */
#include "engine/world/VisTypedEngineObject_cl.h"

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/core/VString.h"
#include "engine/io/VArchive.h"
#include "engine/world/IVObjectComponent.h"

VTYPE_IMPLEMENT_ABSTRACT(VisTypedEngineObject_cl, VTypedObject, &gEngineModule)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;
}

VisTypedEngineObject_cl::~VisTypedEngineObject_cl() {
  // Normally empty by now (releaseParts ran in DeleteThis); an object that
  // was deleted directly still lets its components go, without telling them.
  for (int i = 0; i < m_components.Count(); ++i) {
    if (IVObjectComponent* c = m_components.GetAt(i))
      c->m_pOwner = nullptr;
  }
}

void VisTypedEngineObject_cl::DeleteThis() {
  AddRef(); // keeps the object alive while its parts let go of it
  // Runs before the destructor so overrides in derived classes (a 3D object leaving the hierarchy)
  // still take effect; inside a destructor the virtual call would reach only this class.
  releaseParts();
  delete this;
}

void VisTypedEngineObject_cl::releaseParts() {
  RemoveAllComponents();
}

// Null gives 0 without a warning. A component is itself an engine object, so attaching one to
// itself is refused too.
int VisTypedEngineObject_cl::AddComponent(IVObjectComponent* component) {
  if (!component)
    return 0;
  if (component->GetOwner() || m_components.Contains(component) || static_cast<void*>(component) == this) {
    Vision::Error.Warning("%s cannot be attached to %s: it is attached already", component->GetTypeName(),
                          GetTypeName());
    return 0;
  }
  VString error;
  if (!component->CanAttachToObject(this, error)) {
    if (error.IsEmpty())
      error.Format("%s cannot be attached to %s", component->GetTypeName(), GetTypeName());
    Vision::Error.Warning("%s", error.AsChar());
    return 0;
  }
  m_components.add(component);
  component->SetOwner(this);
  return 1;
}

int VisTypedEngineObject_cl::RemoveComponent(IVObjectComponent* component) {
  // take hands back a held reference, so the component stays alive while SetOwner(nullptr) runs;
  // the reference drops at the end of the scope.
  VSmartPtr<IVObjectComponent> held = m_components.take(component);
  if (!held)
    return 0;
  held->SetOwner(nullptr);
  return 1;
}

void VisTypedEngineObject_cl::RemoveAllComponents() {
  for (int i = 0; i < m_components.Count(); ++i) {
    // Each removal goes through RemoveComponent, so each component sees SetOwner(nullptr).
    if (IVObjectComponent* c = m_components.GetAt(i))
      RemoveComponent(c);
  }
}

void VisTypedEngineObject_cl::MessageFunction(int iID, intptr_t iParamA, intptr_t iParamB) {
  // Index loop with the length read every time: components may come and go
  // while the message travels.
  for (int i = 0; i < m_components.Count(); ++i) {
    if (VSmartPtr<IVObjectComponent> c = m_components.GetAt(i))
      c->MessageFunction(iID, iParamA, iParamB);
  }
}

void VisTypedEngineObject_cl::DisposeObject() {
  RemoveAllComponents();
}

void VisTypedEngineObject_cl::GetDependencies(VResourceSnapshot& snapshot) {
  for (int i = 0; i < m_components.Count(); ++i) {
    if (IVObjectComponent* c = m_components.GetAt(i))
      c->GetDependencies(snapshot);
  }
}

void VisTypedEngineObject_cl::GetVariableAttributes(VisVariable_cl*, VVariableAttributeInfo&) {}

void VisTypedEngineObject_cl::OnVariableValueChanged(VisVariable_cl*, const char*) {}

void VisTypedEngineObject_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    ar << kArchiveVersion;
    auto saved = [](const IVObjectComponent* c) {
      return c && !(c->GetComponentFlags() & IVObjectComponent::COMPONENTFLAG_RUNTIME_ONLY);
    };
    // The count must equal the number of objects written, because loading reads exactly that many.
    // Example: three components, one runtime-only, give a count of 2.
    std::uint32_t count = 0;
    for (int i = 0; i < m_components.Count(); ++i)
      count += saved(m_components.GetAt(i)) ? 1u : 0u;
    ar << count;
    for (int i = 0; i < m_components.Count(); ++i) {
      if (IVObjectComponent* c = m_components.GetAt(i); saved(c))
        ar.WriteObject(c);
    }
    return;
  }
  std::uint8_t version = 0;
  ar >> version;
  if (ar.hasError())
    return;
  if (version != kArchiveVersion) {
    ar.fail("%s: unknown engine object version %u", GetTypeName(), version);
    return;
  }
  std::uint32_t count = 0;
  ar >> count;
  // A count above the bytes left cannot be real data and is rejected before any object is read.
  if (count > ar.Remaining()) {
    ar.fail("%s: %u components do not fit into the data", GetTypeName(), count);
    return;
  }
  for (std::uint32_t i = 0; i < count && !ar.hasError(); ++i) {
    IVObjectComponent* c = ar.ReadObjectT<IVObjectComponent>();
    // A null object still uses up one of the counted entries but adds nothing.
    if (!c)
      continue;
    if (c->GetOwner() || m_components.Contains(c)) {
      ar.fail("%s: component %s appears twice", GetTypeName(), c->GetTypeName());
      return;
    }
    // Stored components were accepted when they were saved: no second check.
    m_components.add(c);
    c->SetOwner(this);
  }
}
