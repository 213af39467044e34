/*
 * Keeps each 3D object's world and local transforms in step and maintains the parent/child links
 * of the object hierarchy. Every change to the world transform goes through setWorld. It derives
 * the local form from the parent, reports the change and pushes it down to the children through
 * updateFromLocal. Local changes call updateFromLocal directly, which rebuilds the world form from
 * the parent and recurses. Child lists hold raw pointers with null holes: linkChild reuses a hole
 * and unlinkChild leaves one. Unique ids come from one process-wide atomic counter, and loading an
 * archive restores a stored parent link and local transform without notifications.
 */
#include "engine/world/VisObject3D_cl.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/math/hkvMath.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VBoundingBox.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisObjectNumbers.h"

VTYPE_IMPLEMENT(VisObject3D_cl, VisTypedEngineObject_cl, &gEngineModule)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;

// Starts at 1 and fetch_add returns the value before the increment, so the first object made takes
// id 1. Relaxed ordering still gives distinct numbers across threads.
std::atomic<std::uint64_t> nextNumber{1};

std::uint64_t nextUniqueId() { return nextNumber.fetch_add(1, std::memory_order_relaxed); }
} // namespace

// Reads without advancing, so this is the id the next constructor will take.
std::uint64_t VisObjectNumbers::next() { return nextNumber.load(std::memory_order_relaxed); }

void VisObjectNumbers::restartAt(std::uint64_t number) { nextNumber.store(number, std::memory_order_relaxed); }

VisObject3D_cl::VisObject3D_cl() : m_iUniqueID(nextUniqueId()) {}

VisObject3D_cl::~VisObject3D_cl() {
  // Normally the hierarchy was left in releaseParts; an object deleted
  // directly still unlinks itself, without notifications.
  if (m_pParent)
    m_pParent->unlinkChild(this);
  for (VisObject3D_cl* child : m_children) {
    if (child) {
      child->m_pParent = nullptr;
      // The child becomes a root, where local equals world, so copying its world transform into
      // the local fields keeps it where it is.
      child->m_vLocalPosition = child->m_vPosition;
      child->m_mLocalRotation = child->m_mRotation;
      child->m_vLocalOrientation = child->m_vOrientation;
    }
  }
}

// Each child's DetachFromParent nulls its slot here instead of erasing it, so the child count
// stays fixed while this loop runs.
void VisObject3D_cl::releaseParts() {
  DetachFromParent();
  for (int i = 0; i < GetNumChildren(); ++i) {
    if (VisObject3D_cl* child = GetChild(i))
      child->DetachFromParent();
  }
  VisTypedEngineObject_cl::releaseParts();
}

// A null position or rotation leaves that part of the world transform as it is. The parent's
// rotation is orthonormal, so its transpose serves as the inverse. Example with an unrotated
// parent at (10,0,0): world position (12,0,0) gives local (2,0,0).
void VisObject3D_cl::setWorld(const hkvVec3* position, const hkvMat3* rotation, const hkvVec3* euler,
                              int flags) {
  if (position)
    m_vPosition = *position;
  if (rotation) {
    m_mRotation = *rotation;
    // Angles passed by the caller are kept as given rather than read back from the matrix.
    m_vOrientation = euler ? *euler : rotation->getEulerAngles();
  }
  if (m_pParent) {
    hkvMat3 inverse = m_pParent->m_mRotation.getTransposed();
    m_vLocalPosition = inverse * (m_vPosition - m_pParent->m_vPosition);
    m_mLocalRotation = inverse * m_mRotation;
    m_vLocalOrientation = m_mLocalRotation.getEulerAngles();
  } else {
    m_vLocalPosition = m_vPosition;
    m_mLocalRotation = m_mRotation;
    m_vLocalOrientation = m_vOrientation;
  }
  // AttachToParent passes 0, because the world transform has not moved and only the local form
  // needs recomputing.
  if (flags == 0)
    return; // only the local form changed
  OnObject3DChanged(flags);
  // A turning parent also moves its children's world positions, so children always get
  // CHANGED_POSITION and get CHANGED_ORIENTATION only when the parent turned. Example: flags 2
  // here give children 3.
  int childFlags = CHANGED_POSITION | (flags & CHANGED_ORIENTATION);
  for (int i = 0; i < GetNumChildren(); ++i) {
    if (VisObject3D_cl* child = GetChild(i))
      child->updateFromLocal(childFlags, true);
  }
}

// World = parent rotation × local position + parent position. Example: local (2,0,0) under an
// unrotated parent at (10,0,0) gives (12,0,0). With notify false, Serialize rebuilds the whole
// subtree silently.
void VisObject3D_cl::updateFromLocal(int flags, bool notify) {
  if (m_pParent) {
    m_vPosition = m_pParent->m_mRotation * m_vLocalPosition + m_pParent->m_vPosition;
    m_mRotation = m_pParent->m_mRotation * m_mLocalRotation;
    // A composed rotation has no stored angles, so the Euler form is read back from the matrix.
    m_vOrientation = m_mRotation.getEulerAngles();
  } else {
    m_vPosition = m_vLocalPosition;
    m_mRotation = m_mLocalRotation;
    m_vOrientation = m_vLocalOrientation;
  }
  if (notify)
    OnObject3DChanged(flags);
  int childFlags = CHANGED_POSITION | (flags & CHANGED_ORIENTATION);
  for (int i = 0; i < GetNumChildren(); ++i) {
    if (VisObject3D_cl* child = GetChild(i))
      child->updateFromLocal(childFlags, notify);
  }
}

void VisObject3D_cl::SetPosition(const hkvVec3& position) {
  setWorld(&position, nullptr, nullptr, CHANGED_POSITION);
}

void VisObject3D_cl::SetOrientation(const hkvVec3& yawPitchRoll) {
  hkvMat3 m;
  m.setFromEulerAngles(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
  setWorld(nullptr, &m, &yawPitchRoll, CHANGED_ORIENTATION);
}

void VisObject3D_cl::SetRotationMatrix(const hkvMat3& rotation) {
  setWorld(nullptr, &rotation, nullptr, CHANGED_ORIENTATION);
}

// yaw = atan2(y, x) and pitch = asin(-z) on the normalized vector. Example: (1,0,1) normalizes to
// (0.707,0,0.707), giving yaw 0 and pitch -45. The clamp keeps asin defined when rounding leaves
// |z| just above 1.
void VisObject3D_cl::SetDirection(const hkvVec3& direction) {
  hkvVec3 d = direction;
  if (!d.isFinite() || !d.normalize())
    return;
  float yaw = hkvMath::radToDeg(std::atan2(d.y, d.x));
  float pitch = hkvMath::radToDeg(std::asin(hkvMath::clamp(-d.z, -1.0f, 1.0f)));
  SetOrientation(yaw, pitch, 0.0f);
}

void VisObject3D_cl::SetLocalPosition(const hkvVec3& position) {
  m_vLocalPosition = position;
  updateFromLocal(CHANGED_POSITION, true);
}

// The Euler angles and the matrix are both set so the two local forms agree.
void VisObject3D_cl::SetLocalOrientation(const hkvVec3& yawPitchRoll) {
  m_vLocalOrientation = yawPitchRoll;
  m_mLocalRotation.setFromEulerAngles(yawPitchRoll.x, yawPitchRoll.y, yawPitchRoll.z);
  updateFromLocal(CHANGED_ORIENTATION, true);
}

// Each child's DisposeObject detaches it, leaving a null slot, so the index loop keeps its length.
void VisObject3D_cl::DisposeObject() {
  for (int i = 0; i < GetNumChildren(); ++i) {
    if (VisObject3D_cl* child = GetChild(i))
      child->DisposeObject();
  }
  releaseParts();
  // Nothing may touch members after this call.
  Vision::Game.unregisterSceneObject(this); // may delete this object: last
}

bool VisObject3D_cl::GetLocalBoundingBox(VBoundingBox&) const {
  return false;
}

// A missing or empty local box gives false.
bool VisObject3D_cl::GetWorldBoundingBox(VBoundingBox& box) const {
  VBoundingBox local;
  if (!GetLocalBoundingBox(local) || local.isEmpty())
    return false;
  box = local.getTransformed(m_mRotation, m_vPosition);
  return true;
}

VisObject3D_cl* VisObject3D_cl::GetChild(int index) const {
  return index >= 0 && index < GetNumChildren() ? m_children[static_cast<std::size_t>(index)] : nullptr;
}

// The first hole is reused. Example: slots [A, null, C] take B into slot 1.
void VisObject3D_cl::linkChild(VisObject3D_cl* child) {
  auto hole = std::find(m_children.begin(), m_children.end(), nullptr);
  if (hole != m_children.end())
    *hole = child;
  else
    m_children.push_back(child);
}

void VisObject3D_cl::unlinkChild(VisObject3D_cl* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it != m_children.end())
    *it = nullptr;
}

bool VisObject3D_cl::AttachToParent(VisObject3D_cl* parent) {
  if (parent == m_pParent)
    return true;
  if (!parent) {
    DetachFromParent();
    return true;
  }
  // Walks up from the new parent. Example: with A the parent of B, A.AttachToParent(B) meets A on
  // the way up and is refused.
  for (VisObject3D_cl* p = parent; p; p = p->m_pParent) {
    if (p == this) {
      Vision::Error.Warning("%s '%s' cannot become a child of itself or of its own child", GetTypeName(),
                            GetObjectKey());
      return false;
    }
  }
  DetachFromParent();
  parent->linkChild(this);
  m_pParent = parent;
  // Same world transform, now expressed relative to the parent.
  setWorld(nullptr, nullptr, nullptr, 0);
  OnAttachedToParent(parent);
  return true;
}

void VisObject3D_cl::DetachFromParent() {
  if (!m_pParent)
    return;
  m_pParent->unlinkChild(this);
  m_pParent = nullptr;
  // Detached, local equals world, so the object stays where it was.
  m_vLocalPosition = m_vPosition;
  m_mLocalRotation = m_mRotation;
  m_vLocalOrientation = m_vOrientation;
  ModSysNotifyFunctionOnDisconnect();
}

void VisObject3D_cl::OnAttachedToParent(VisObject3D_cl*) {}

void VisObject3D_cl::ModSysNotifyFunctionOnDisconnect() {}

void VisObject3D_cl::OnObject3DChanged(int changeFlags) {
  if (changeFlags == 0)
    return;
  const VObjectComponentCollection& components = Components();
  for (int i = 0; i < components.Count(); ++i) {
    // The smart pointer keeps the component alive if it removes itself while handling the message.
    if (VSmartPtr<IVObjectComponent> c = components.GetAt(i))
      c->MessageFunction(MSG_TRANSFORM_CHANGED, changeFlags, 0);
  }
}

void VisObject3D_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    ar << kArchiveVersion << m_sObjectKey << m_sObjectName << m_iUniqueID;
    ar.WriteObject(m_pParent);
    ar << m_vLocalPosition << m_vLocalOrientation;
  } else {
    std::uint8_t version = 0;
    ar >> version;
    // When the read itself failed, the archive already holds an error, so only a readable wrong
    // version is reported.
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("%s: unknown 3D object version %u", GetTypeName(), version);
      return;
    }
    ar >> m_sObjectKey >> m_sObjectName >> m_iUniqueID;
    VisObject3D_cl* parent = ar.ReadObjectT<VisObject3D_cl>();
    hkvVec3 localPos, localOri;
    ar >> localPos >> localOri;
    if (ar.hasError())
      return;
    if (!localPos.isFinite() || !localOri.isFinite()) {
      ar.fail("%s '%s': transform is not finite", GetTypeName(), m_sObjectKey.AsChar());
      return;
    }
    if (parent) {
      for (VisObject3D_cl* p = parent; p; p = p->m_pParent) {
        if (p == this) {
          ar.fail("%s '%s': parent link forms a loop", GetTypeName(), m_sObjectKey.AsChar());
          return;
        }
      }
      // A different existing parent is unlinked first so the object never sits in two child lists.
      if (m_pParent)
        m_pParent->unlinkChild(this);
      parent->linkChild(this);
      m_pParent = parent;
    }
    // A stored attachment is restored, not made: no notifications while the
    // object is still being read.
    m_vLocalPosition = localPos;
    m_vLocalOrientation = localOri;
    m_mLocalRotation.setFromEulerAngles(localOri.x, localOri.y, localOri.z);
    // World transform and children are rebuilt from the restored local values with no flags and no
    // notifications.
    updateFromLocal(0, false);
  }
  // Base data (components) follows this class's fields in both directions, so the save and load
  // orders match.
  VisTypedEngineObject_cl::Serialize(ar);
}

// Makes two separate changes, each notifying the components and children.
void VisObject3D_cl::ResetLocalTransformation() {
  SetLocalPosition(hkvVec3());
  SetLocalOrientation(hkvVec3());
}
