#pragma once
#include "engine/core/VBaseTypes.h"
#include "engine/core/VString.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvMat3.h"
#include "engine/math/hkvVec3.h"
#include "engine/world/IVObjectComponent.h"
#include "physics/kit/hkBaseTypes.h"

class hkpRigidBody;
class hkpShape;
class VBaseMesh;
class VDynamicMesh;
class VisVariableList_cl;

// The engine's rigid-body component: a physics body that moves its owner (a
// 3D object, usually an entity). The body exists while the component has an
// owner and the physics world exists; the component's settings survive the
// body (a new world gives it a new body).
//
// - Shape: from the editor variables ("Shape_Type" and its sizes) or set at
//   run time with one of the Init*Rb calls, which rebuild the body at once.
// - The body starts at the owner's pose. After each physics step the owner
//   follows a body that moved; moving the owner explicitly moves the body
//   (a teleport: no sweep, velocities kept).
// - Collision filter: (group << 16) | (dontCollideWith << 10) |
//   (subSystemId << 5) | layer from the four collision variables.
// - Positions and linear velocities are in engine units (see
//   vHavokConversionUtils); the kit body underneath is in physics units.
// - The kit body's user data holds this component with the low bits 1
//   (FromHkRigidBody); static level geometry uses 2.
class vHavokRigidBody : public IVObjectComponent {
  VTYPE_DECLARE(vHavokRigidBody)
public:
  enum ShapeType : int {
    ShapeType_BOX = 0,
    ShapeType_SPHERE = 1,
    ShapeType_CAPSULE = 2,
    ShapeType_CYLINDER = 3,
    // From the owner entity's mesh: its convex hull, or its triangles
    // (fixed and keyframed bodies; a dynamic body gets the hull).
    ShapeType_CONVEX = 4,
    ShapeType_MESH = 5,
    // From the mesh file "Shape_File": triangles for fixed and keyframed
    // bodies, the hull for dynamic ones.
    ShapeType_FILE = 6,
  };

  // Choices for the Init*Rb calls.
  struct InitTemplate {
    // 0 keeps the component's motion type; 1..5 is an hkpMotion::MotionType.
    int m_iMotionType = 0;
    // Kept on the body's collidable; -1 leaves it alone.
    int m_iQualityType = -1;
    // 0 or below keeps the component's mass.
    float m_fMass = -1.0f;
  };

  vHavokRigidBody();
  ~vHavokRigidBody() override;

  // --- shape ---
  // Box of edge lengths size * scale (per axis); its surface lies exactly
  // there (the rounding of its edges is inside).
  bool InitBoxRb(const hkvVec3& size, const hkvVec3& scale, const InitTemplate& templ);
  bool InitSphereRb(float radius, float scale, const InitTemplate& templ);
  // Between the points a and b (owner space) with the radius, all scaled.
  bool InitCapsuleRb(const hkvVec3& a, const hkvVec3& b, float radius, float scale,
                     const InitTemplate& templ);
  bool InitCylinderRb(const hkvVec3& a, const hkvVec3& b, float radius, float scale,
                      const InitTemplate& templ);
  // From a render mesh (scaled per axis): its convex hull, or its triangles
  // (a dynamic body gets the hull). False when the mesh gives no shape.
  bool InitConvexRb(VDynamicMesh* mesh, const hkvVec3& scale, const InitTemplate& templ);
  bool InitMeshRb(VDynamicMesh* mesh, const hkvVec3& scale, const InitTemplate& templ);
  // From a mesh file (VMeshManager): its convex hull when `convex` is not 0,
  // else its triangles (a dynamic body gets the hull); the template is
  // optional. False when the file gives no shape (the body stays as it was).
  bool InitRbFromFile(const char* fileName, int convex, float scale, const InitTemplate* templ);
  // The mesh file of a ShapeType_FILE body; empty when none.
  const char* GetShapeFile() const { return m_sShapeFile.AsChar(); }

  // --- the kit body ---
  // Null while there is no body.
  hkpRigidBody* GetHkRigidBody() const { return m_pBody; }
  // The component of a kit body; null for bodies of other kinds and for null.
  static vHavokRigidBody* FromHkRigidBody(const hkpRigidBody* body);
  // True once the component has left its owner, or its owner is being
  // removed.
  bool IsDisposed() const;

  // --- pose (teleports; the owner goes along) ---
  hkvVec3 GetPosition() const;
  void SetPosition(const hkvVec3& position);
  // (yaw, pitch, roll) in degrees.
  void SetOrientation(const hkvVec3& yawPitchRoll);

  // --- motion ---
  void SetMotionType(int motionType);
  int GetMotionType() const { return m_iMotionType; }
  void SetMass(float mass);
  float GetMass() const { return m_fMass; }
  void SetFriction(float friction);
  float GetFriction() const { return m_fFriction; }
  void SetRestitution(float restitution);
  float GetRestitution() const { return m_fRestitution; }
  // Damping: a rate per second, any value of 0 or more.
  void SetLinearDamping(float damping);
  float GetLinearDamping() const;
  void SetAngularDamping(float damping);
  float GetAngularDamping() const;

  hkvVec3 GetLinearVelocity() const;
  void SetLinearVelocity(const hkvVec3& velocity);
  // Radians per second.
  hkvVec3 GetAngularVelocity() const;
  void SetAngularVelocity(const hkvVec3& velocity);

  // A force acting for deltaT seconds: the impulse value * deltaT now.
  void ApplyForce(const hkvVec3& value, float deltaT);
  // A force acting during the next physics step (forces add up until then).
  void ApplyForce(const hkvVec3& value);
  void ApplyLinearImpulse(const hkvVec3& value);
  void ApplyAngularImpulse(const hkvVec3& value);
  // An impulse at a world point.
  void ApplyImpulse(const hkvVec3& value, const hkvVec3& point);

  // Sleep and wake-up: a deactivated body neither moves nor collides until
  // activated (or run into). With deactivation off it never sleeps by itself.
  void Activate();
  void Deactivate();
  bool IsActive() const;
  void SetDeactivationEnabled(bool enabled);

  // --- collision filter ---
  // Stored and, on a live body, applied at once.
  void SetCollisionInfo(int layer, int group, int subSystemId, int subSystemDontCollideWith);
  int GetCollisionLayer() const { return m_iCollisionLayer; }
  int GetCollisionGroup() const { return m_iCollisionGroup; }
  int GetSubSystemId() const { return m_iSubSystemId; }
  int GetSubSystemDontCollideWith() const { return m_iSubSystemDontCollideWith; }
  hkUint32 GetCollisionFilterInfo() const;

  // --- values the engine keeps for others ---
  // Debug display of the shape (drawn by whoever draws debug geometry).
  void SetDebugRendering(BOOL enabled) { m_bDebugRendering = enabled ? TRUE : FALSE; }
  BOOL GetDebugRendering() const { return m_bDebugRendering; }
  void SetDebugColor(VColorRef color) { m_debugColor = color; }
  VColorRef GetDebugColor() const { return m_debugColor; }
  void SetDamageMultiplier(float multiplier) { m_fDamageMultiplier = multiplier; }
  float GetDamageMultiplier() const { return m_fDamageMultiplier; }

  // --- component ---
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void DisposeObject() override;
  // Archive: version byte, the shape and body settings, then the component's
  // data.
  void Serialize(VArchive& ar) override;
  void OnVariableValueChanged(VisVariable_cl* variable, const char* value) override;

  static void vHavokRigidBody_BuildVarList(VisVariableList_cl* vars);

  // Inside the layer (the physics module).
  void onWorldCreated();
  void onWorldGone();
  void onModuleGone();
  bool needsSyncFromPhysics() const;
  void syncOwnerFromPhysics();
  void applyPendingForce(float stepTime);

protected:
  // Editor variables.
  int m_iShapeType = ShapeType_BOX;
  hkvVec3 m_vBoxSize{1.0f, 1.0f, 1.0f};
  float m_fRadius = 0.5f;
  float m_fHeight = 1.0f;
  VString m_sShapeFile;
  int m_iMotionType = 1; // hkpMotion::MotionType (MOTION_DYNAMIC)
  float m_fMass = 1.0f;
  float m_fFriction = 0.5f;
  float m_fRestitution = 0.4f;
  float m_fLinearDamping = 0.0f;
  float m_fAngularDamping = 0.05f;
  int m_iCollisionLayer = 0;
  int m_iCollisionGroup = 0;
  int m_iSubSystemId = 0;
  int m_iSubSystemDontCollideWith = 0;
  BOOL m_bDebugRendering = FALSE;

private:
  bool applyTemplate(const InitTemplate& templ);
  bool setShape(hkpShape* shape);
  bool setMeshShape(const VBaseMesh* mesh, bool convex, const hkvVec3& scale);
  hkpShape* createShapeFromVariables(VisTypedEngineObject_cl* owner) const;
  void createBody(VisTypedEngineObject_cl* owner);
  void destroyBody();
  void moveOwner(const hkvVec3* position, const hkvMat3* rotation);

  hkpShape* m_pShape = nullptr;
  hkpRigidBody* m_pBody = nullptr;
  int m_iQualityType = -1;
  VColorRef m_debugColor{255, 255, 0, 255};
  float m_fDamageMultiplier = 1.0f;
  hkvVec3 m_vPendingForce;
  bool m_bHadOwner = false;
  bool m_bDisposed = false;
  bool m_bMovingOwner = false;
};
