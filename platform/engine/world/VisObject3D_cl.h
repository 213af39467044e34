#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VString.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvMat4.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/VisTypedEngineObject_cl.h"

class VBoundingBox;

// An engine object with a place in the world: position, orientation and a
// place in the object hierarchy.
//
// Orientation is kept both as Euler angles in degrees (x = yaw, y = pitch,
// z = roll, see hkvEulerUtil) and as a rotation matrix. A child keeps its
// transform relative to its parent (the local transform) and follows the
// parent when the parent moves; without a parent local and world transform
// are the same. A parent's child list keeps its slots: a detached child
// leaves an empty slot (GetChild gives null) that a later child may take.
//
// Whenever the world transform changes, OnObject3DChanged runs; by default
// it sends MSG_TRANSFORM_CHANGED to the object's components.
class VisObject3D_cl : public VisTypedEngineObject_cl {
  VTYPE_DECLARE(VisObject3D_cl)
public:
  enum ChangeFlags : int {
    CHANGED_POSITION = 0x1,
    CHANGED_ORIENTATION = 0x2,
  };
  // Engine message to the components after a transform change; parameter A
  // holds the ChangeFlags.
  static constexpr int MSG_TRANSFORM_CHANGED = 0x10010;

  VisObject3D_cl();
  ~VisObject3D_cl() override;

  // World transform.
  const hkvVec3& GetPosition() const { return m_vPosition; }
  void SetPosition(const hkvVec3& position);
  void SetPosition(float x, float y, float z) { SetPosition(hkvVec3(x, y, z)); }
  void IncPosition(const hkvVec3& delta) { SetPosition(m_vPosition + delta); }
  void IncPosition(float dx, float dy, float dz) { IncPosition(hkvVec3(dx, dy, dz)); }

  // (yaw, pitch, roll) in degrees.
  const hkvVec3& GetOrientation() const { return m_vOrientation; }
  void SetOrientation(const hkvVec3& yawPitchRoll);
  void SetOrientation(float yaw, float pitch, float roll) { SetOrientation(hkvVec3(yaw, pitch, roll)); }
  // Adds to each Euler angle.
  void IncOrientation(const hkvVec3& delta) { SetOrientation(m_vOrientation + delta); }
  void IncOrientation(float dYaw, float dPitch, float dRoll) { IncOrientation(hkvVec3(dYaw, dPitch, dRoll)); }
  const hkvMat3& GetRotationMatrix() const { return m_mRotation; }
  void GetRotationMatrix(hkvMat3& out) const { out = m_mRotation; }
  void SetRotationMatrix(const hkvMat3& rotation);
  // Rotation and position as one transform.
  hkvMat4 GetWorldMatrix() const { return hkvMat4(m_mRotation, m_vPosition); }

  // The object's direction: its local x axis in the world (first column of
  // the rotation).
  hkvVec3 GetDirection() const { return m_mRotation.getColumn(0); }
  // Turns the object so that its local x axis looks along `direction` (yaw
  // and pitch; roll becomes 0). A zero or non-finite direction changes nothing.
  void SetDirection(const hkvVec3& direction);

  // Transform relative to the parent.
  const hkvVec3& GetLocalPosition() const { return m_vLocalPosition; }
  void SetLocalPosition(const hkvVec3& position);
  const hkvVec3& GetLocalOrientation() const { return m_vLocalOrientation; }
  void SetLocalOrientation(const hkvVec3& yawPitchRoll);
  const hkvMat3& GetLocalRotationMatrix() const { return m_mLocalRotation; }
  // Local position and orientation back to zero: the object sits exactly at
  // its parent (or at the origin without one).
  void ResetLocalTransformation();

  // Extent of the object in its own space; false when it has none.
  virtual bool GetLocalBoundingBox(VBoundingBox& box) const;
  // The local box turned and moved into the world; false when there is none.
  bool GetWorldBoundingBox(VBoundingBox& box) const;

  // Hierarchy. AttachToParent keeps the world transform, detaching a child
  // from a previous parent first; it refuses the object itself and its own
  // descendants (warning, false). Null detaches.
  VisObject3D_cl* GetParent() const { return m_pParent; }
  bool AttachToParent(VisObject3D_cl* parent);
  void DetachFromParent();
  // Number of child slots, empty ones included.
  int GetNumChildren() const { return static_cast<int>(m_children.size()); }
  VisObject3D_cl* GetChild(int index) const;
  // Notifications to the child, after the change.
  virtual void OnAttachedToParent(VisObject3D_cl* parent);
  virtual void ModSysNotifyFunctionOnDisconnect();

  // Lets the object go with everything attached to it: its children are
  // disposed first (child entities are removed, see VisBaseEntity_cl), then
  // it leaves its parent, drops its components and, when the world holds it
  // as a scene object, the world lets it go.
  void DisposeObject() override;

  // Object key and name (scene authoring names; searches ignore case).
  const char* GetObjectKey() const { return m_sObjectKey.AsChar(); }
  void SetObjectKey(const char* key) { m_sObjectKey = key; }
  const char* GetObjectName() const { return m_sObjectName.AsChar(); }
  void SetObjectName(const char* name) { m_sObjectName = name; }
  // 64-bit identifier; unique among the objects of a process, kept by scenes.
  std::uint64_t GetUniqueID() const { return m_iUniqueID; }
  void SetUniqueID(std::uint64_t id) { m_iUniqueID = id; }

  // Archive: version byte, key, name, id, parent, local transform, then the
  // base's data (components).
  void Serialize(VArchive& ar) override;

protected:
  virtual void OnObject3DChanged(int changeFlags);
  void releaseParts() override;

private:
  void setWorld(const hkvVec3* position, const hkvMat3* rotation, const hkvVec3* euler, int flags);
  void updateFromLocal(int flags, bool notify);
  void linkChild(VisObject3D_cl* child);
  void unlinkChild(VisObject3D_cl* child);

  hkvVec3 m_vPosition;
  hkvVec3 m_vOrientation;
  hkvMat3 m_mRotation;
  hkvVec3 m_vLocalPosition;
  hkvVec3 m_vLocalOrientation;
  hkvMat3 m_mLocalRotation;
  VisObject3D_cl* m_pParent = nullptr;
  std::vector<VisObject3D_cl*> m_children;
  VString m_sObjectKey;
  VString m_sObjectName;
  std::uint64_t m_iUniqueID;
};
