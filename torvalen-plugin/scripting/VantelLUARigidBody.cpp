// Script face of the engine's rigid-body component (vHavokRigidBody): shape
// initialisers with short overloaded forms, motion values, forces, a sweep
// test and a drop to the floor.
#include "engine/Vision.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"
#include "engine/scene/VDynamicMesh.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/binding/vHavokSweepResult.h"
#include "scripting/VantelLUAModuleInternal.h"
#include "vehicles/VantelHavokRigidBody.h"

namespace vlua {
namespace {

using Kind = VScriptOverload::Kind;

// Type spellings used in error messages; the getters use the const spelling so that their messages
// read as const access.
constexpr const char* kBody = "vHavokRigidBody *";
constexpr const char* kBodyConst = "vHavokRigidBody const *";

// The body is always argument 1 and allowNull is false, so a nil self raises here. The kind check
// for index 1 must come first.
vHavokRigidBody* body(const Wrap& w, const char* spelling = kBody) {
  return w.obj<vHavokRigidBody>(1, tRigidBody, spelling);
}

// Motion types of the physics kit (hkpMotion::MotionType) a body can take.
int motionType(lua_State* L, int value) {
  // luaL_error does not return, so the value comes back only when it lies in 1..5. A 0 raises
  // here, which is why initTemplate skips this check for its "keep" value.
  if (value < 1 || value > 5)
    luaL_error(L, "motion type %d is out of range (1 to 5)", value);
  return value;
}

// The template of the shape initialisers: two integers from the script
// (defaults 0, keep the motion type, and 4, the quality type) and mass -1
// (keep the mass).
vHavokRigidBody::InitTemplate initTemplate(const Wrap& w, int firstIdx) {
  // Positions beyond the argument count take defaults. For example, InitBox(body, size) has n = 2
  // and firstIdx = 4, giving motion 0 and quality 4; InitBox(body, size, scale, 3) gives motion 3
  // and quality 4.
  int n = lua_gettop(w.L);
  vHavokRigidBody::InitTemplate t;
  t.m_iMotionType = n >= firstIdx ? w.integer(firstIdx) : 0;
  t.m_iQualityType = n >= firstIdx + 1 ? w.integer(firstIdx + 1) : 4;
  t.m_fMass = -1.0f;
  if (t.m_iMotionType != 0)
    motionType(w.L, t.m_iMotionType);
  // The quality type must lie in -1..15; for example, 16 raises.
  if (t.m_iQualityType < -1 || t.m_iQualityType > 15)
    luaL_error(w.L, "quality type %d is out of range (-1 to 15)", t.m_iQualityType);
  return t;
}

// --- shape initialisers ----------------------------------------------------------

int initBox(lua_State* L) {
  Wrap w(L, "InitBox", "vHavokRigidBody_InitBox", 2, 5);
  int n = lua_gettop(L);
  w.kindObject(1, kBody);
  w.kindObject(2, "hkvVec3 *");
  // The optional scale and the trailing integers are kind-checked only when present, so a shorter
  // call gets no error for arguments it left out.
  if (n >= 3)
    w.kindObject(3, "hkvVec3 *");
  for (int i = 4; i <= n; ++i)
    w.kindNumber(i, "int");
  vHavokRigidBody* b = body(w);
  // allowNull is true, so a nil size reaches the check below and yields false instead of a
  // conversion error.
  const hkvVec3* size = w.obj<hkvVec3>(2, vectorType(), "hkvVec3 *", true);
  const hkvVec3* scale = n >= 3 ? w.obj<hkvVec3>(3, vectorType(), "hkvVec3 *", true) : nullptr;
  // The template is read before any shape call, so a range error is raised before the body
  // changes.
  vHavokRigidBody::InitTemplate t = initTemplate(w, 4);
  if (!size) {
    lua_pushboolean(L, false);
    return 1;
  }
  // A missing or nil scale becomes the unit scale (1, 1, 1).
  lua_pushboolean(L, b->InitBoxRb(*size, scale ? *scale : hkvVec3(1.0f, 1.0f, 1.0f), t));
  return 1;
}

int initSphere(lua_State* L) {
  Wrap w(L, "InitSphere", "vHavokRigidBody_InitSphere", 2, 5);
  int n = lua_gettop(L);
  w.kindObject(1, kBody);
  w.kindNumber(2);
  if (n >= 3)
    w.kindNumber(3);
  for (int i = 4; i <= n; ++i)
    w.kindNumber(i, "int");
  vHavokRigidBody* b = body(w);
  float radius = w.number(2);
  // Unlike the vector scale of InitBox, the sphere's scale is a single number, defaulting to 1.
  float scale = n >= 3 ? w.number(3) : 1.0f;
  vHavokRigidBody::InitTemplate t = initTemplate(w, 4);
  lua_pushboolean(L, b->InitSphereRb(radius, scale, t));
  return 1;
}

// Capsule and cylinder share one wrapper and one argument list; the template flag picks the method
// name, the message name and the shape call.
template <bool Cylinder> int initCapsule(lua_State* L) {
  const char* method = Cylinder ? "InitCylinder" : "InitCapsule";
  Wrap w(L, method, Cylinder ? "vHavokRigidBody_InitCylinder" : "vHavokRigidBody_InitCapsule", 4, 7);
  int n = lua_gettop(L);
  w.kindObject(1, kBody);
  w.kindObject(2, "hkvVec3 *");
  w.kindObject(3, "hkvVec3 *");
  w.kindNumber(4);
  if (n >= 5)
    w.kindNumber(5);
  for (int i = 6; i <= n; ++i)
    w.kindNumber(i, "int");
  vHavokRigidBody* b = body(w);
  const hkvVec3* a = w.obj<hkvVec3>(2, vectorType(), "hkvVec3 *", true);
  const hkvVec3* c = w.obj<hkvVec3>(3, vectorType(), "hkvVec3 *", true);
  float radius = w.number(4);
  float scale = n >= 5 ? w.number(5) : 1.0f;
  vHavokRigidBody::InitTemplate t = initTemplate(w, 6);
  // A nil endpoint or a negative radius returns false without touching the body. A radius of
  // exactly 0 is passed on.
  if (!a || !c || radius < 0.0f) {
    lua_pushboolean(L, false);
    return 1;
  }
  lua_pushboolean(L, Cylinder ? b->InitCylinderRb(*a, *c, radius, scale, t) : b->InitCapsuleRb(*a, *c, radius, scale, t));
  return 1;
}

// Convex hull and mesh shapes share this wrapper; Mesh selects InitMeshRb, otherwise InitConvexRb.
template <bool Mesh> int initConvex(lua_State* L) {
  Wrap w(L, Mesh ? "InitMesh" : "InitConvex", Mesh ? "vHavokRigidBody_InitMesh" : "vHavokRigidBody_InitConvex", 2, 5);
  int n = lua_gettop(L);
  w.kindObject(1, kBody);
  w.kindObject(2, "VDynamicMesh *");
  if (n >= 3)
    w.kindObject(3, "hkvVec3 *");
  for (int i = 4; i <= n; ++i)
    w.kindNumber(i, "int");
  vHavokRigidBody* b = body(w);
  auto* mesh = w.obj<VDynamicMesh>(2, tMesh, "VDynamicMesh *", true);
  const hkvVec3* scale = n >= 3 ? w.obj<hkvVec3>(3, vectorType(), "hkvVec3 *", true) : nullptr;
  vHavokRigidBody::InitTemplate t = initTemplate(w, 4);
  // A nil mesh returns false; the scale falls back to the unit vector just as in InitBox.
  if (!mesh) {
    lua_pushboolean(L, false);
    return 1;
  }
  const hkvVec3 s = scale ? *scale : hkvVec3(1.0f, 1.0f, 1.0f);
  lua_pushboolean(L, Mesh ? b->InitMeshRb(mesh, s, t) : b->InitConvexRb(mesh, s, t));
  return 1;
}

int initFromFile(lua_State* L) {
  Wrap w(L, "InitFromFile", "vHavokRigidBody_InitFromFile", 2, 3);
  int n = lua_gettop(L);
  w.kindObject(1, kBody);
  w.kindString(2);
  if (n >= 3)
    w.kindNumber(3);
  vHavokRigidBody* b = body(w);
  // kindString let nil and numbers through. lua_tostring gives null for nil and converts a number
  // to its string form.
  const char* file = lua_tostring(L, 2);
  float scale = n >= 3 ? w.number(3) : 1.0f;
  // A null or empty file name short-circuits to false, so InitRbFromFile is never called with it.
  lua_pushboolean(L, file && *file && b->InitRbFromFile(file, 1, scale, nullptr));
  return 1;
}

// Overload families: every form of a family runs the same wrapper, which
// reads the optional arguments by count.
const VScriptOverload::Arg kBoxArgs[] = {{Kind::Pointer, &tRigidBody},
                                         {Kind::Pointer, &tVector},
                                         {Kind::Pointer, &tVector},
                                         {Kind::Number},
                                         {Kind::Number}};
// The forms run from the full argument list down to the shortest. Each one uses a prefix of
// kBoxArgs, and all of them call initBox.
const VScriptOverload::Form kBoxForms[] = {
    {"InitBox(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,int,int)", initBox, kBoxArgs},
    {"InitBox(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,int)", initBox, std::span(kBoxArgs, 4)},
    {"InitBox(vHavokRigidBody *,hkvVec3 *,hkvVec3 *)", initBox, std::span(kBoxArgs, 3)},
    {"InitBox(vHavokRigidBody *,hkvVec3 *)", initBox, std::span(kBoxArgs, 2)},
};
// The family's name matches the "<Class>_<method>" name that the wrapper uses for its conversion
// errors.
const VScriptOverload kBox{"vHavokRigidBody_InitBox", kBoxForms};

const VScriptOverload::Arg kSphereArgs[] = {
    {Kind::Pointer, &tRigidBody}, {Kind::Number}, {Kind::Number}, {Kind::Number}, {Kind::Number}};
const VScriptOverload::Form kSphereForms[] = {
    {"InitSphere(vHavokRigidBody *,float,float,int,int)", initSphere, kSphereArgs},
    {"InitSphere(vHavokRigidBody *,float,float,int)", initSphere, std::span(kSphereArgs, 4)},
    {"InitSphere(vHavokRigidBody *,float,float)", initSphere, std::span(kSphereArgs, 3)},
    {"InitSphere(vHavokRigidBody *,float)", initSphere, std::span(kSphereArgs, 2)},
};
const VScriptOverload kSphere{"vHavokRigidBody_InitSphere", kSphereForms};

const VScriptOverload::Arg kCapsuleArgs[] = {{Kind::Pointer, &tRigidBody}, {Kind::Pointer, &tVector},
                                             {Kind::Pointer, &tVector},    {Kind::Number},
                                             {Kind::Number},               {Kind::Number},
                                             {Kind::Number}};
// Capsule and cylinder forms share kCapsuleArgs: body, two vectors, radius, then the optional
// scale and two integers.
const VScriptOverload::Form kCapsuleForms[] = {
    {"InitCapsule(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float,float,int,int)", initCapsule<false>, kCapsuleArgs},
    {"InitCapsule(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float,float,int)", initCapsule<false>,
     std::span(kCapsuleArgs, 6)},
    {"InitCapsule(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float,float)", initCapsule<false>,
     std::span(kCapsuleArgs, 5)},
    {"InitCapsule(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float)", initCapsule<false>, std::span(kCapsuleArgs, 4)},
};
const VScriptOverload kCapsule{"vHavokRigidBody_InitCapsule", kCapsuleForms};
const VScriptOverload::Form kCylinderForms[] = {
    {"InitCylinder(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float,float,int,int)", initCapsule<true>, kCapsuleArgs},
    {"InitCylinder(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float,float,int)", initCapsule<true>,
     std::span(kCapsuleArgs, 6)},
    {"InitCylinder(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float,float)", initCapsule<true>,
     std::span(kCapsuleArgs, 5)},
    {"InitCylinder(vHavokRigidBody *,hkvVec3 *,hkvVec3 *,float)", initCapsule<true>, std::span(kCapsuleArgs, 4)},
};
const VScriptOverload kCylinder{"vHavokRigidBody_InitCylinder", kCylinderForms};

const VScriptOverload::Arg kConvexArgs[] = {{Kind::Pointer, &tRigidBody},
                                            {Kind::Pointer, &tMesh},
                                            {Kind::Pointer, &tVector},
                                            {Kind::Number},
                                            {Kind::Number}};
// Convex and mesh forms share kConvexArgs, with the mesh as argument 2.
const VScriptOverload::Form kConvexForms[] = {
    {"InitConvex(vHavokRigidBody *,VDynamicMesh *,hkvVec3 *,int,int)", initConvex<false>, kConvexArgs},
    {"InitConvex(vHavokRigidBody *,VDynamicMesh *,hkvVec3 *,int)", initConvex<false>, std::span(kConvexArgs, 4)},
    {"InitConvex(vHavokRigidBody *,VDynamicMesh *,hkvVec3 *)", initConvex<false>, std::span(kConvexArgs, 3)},
    {"InitConvex(vHavokRigidBody *,VDynamicMesh *)", initConvex<false>, std::span(kConvexArgs, 2)},
};
const VScriptOverload kConvex{"vHavokRigidBody_InitConvex", kConvexForms};
const VScriptOverload::Form kMeshForms[] = {
    {"InitMesh(vHavokRigidBody *,VDynamicMesh *,hkvVec3 *,int,int)", initConvex<true>, kConvexArgs},
    {"InitMesh(vHavokRigidBody *,VDynamicMesh *,hkvVec3 *,int)", initConvex<true>, std::span(kConvexArgs, 4)},
    {"InitMesh(vHavokRigidBody *,VDynamicMesh *,hkvVec3 *)", initConvex<true>, std::span(kConvexArgs, 3)},
    {"InitMesh(vHavokRigidBody *,VDynamicMesh *)", initConvex<true>, std::span(kConvexArgs, 2)},
};
const VScriptOverload kMesh{"vHavokRigidBody_InitMesh", kMeshForms};

const VScriptOverload::Arg kFileArgs[] = {{Kind::Pointer, &tRigidBody}, {Kind::String}, {Kind::Number}};
// The only optional argument of InitFromFile is the float scale.
const VScriptOverload::Form kFileForms[] = {
    {"InitFromFile(vHavokRigidBody *,char const *,float)", initFromFile, kFileArgs},
    {"InitFromFile(vHavokRigidBody *,char const *)", initFromFile, std::span(kFileArgs, 2)},
};
const VScriptOverload kFile{"vHavokRigidBody_InitFromFile", kFileForms};

// One registered function per family: the template argument fixes which overload table
// VScriptRuntime::dispatch receives.
template <const VScriptOverload* Family> int dispatchFamily(lua_State* L) {
  return VScriptRuntime::dispatch(L, *Family);
}

// --- the other methods ------------------------------------------------------------

int remove(lua_State* L) {
  // Registered as "Remove", but the count and kind messages name "DisposeObject".
  Wrap w(L, "DisposeObject", "vHavokRigidBody_Remove", 1, 1);
  w.kindObject(1, kBody);
  body(w)->DisposeObject();
  return 0;
}

int setDebugRendering(lua_State* L) {
  Wrap w(L, "SetDebugRendering", "vHavokRigidBody_SetDebugRendering", 2, 2);
  w.kindObject(1, kBody);
  w.kindBool(2);
  // The Lua boolean is mapped onto the engine's BOOL values.
  body(w)->SetDebugRendering(w.boolean(2) ? TRUE : FALSE);
  return 0;
}

int setMotionType(lua_State* L) {
  Wrap w(L, "SetMotionType", "vHavokRigidBody_SetMotionType", 2, 2);
  w.kindObject(1, kBody);
  w.kindNumber(2, "int");
  vHavokRigidBody* b = body(w);
  // Here 0 is refused like any value outside 1..5, unlike the "keep" default in initTemplate.
  b->SetMotionType(motionType(L, w.integer(2)));
  return 0;
}

int performSweep(lua_State* L) {
  Wrap w(L, "PerformSweep", "vHavokRigidBody_PerformSweep", 3, 3);
  w.kindObject(1, kBody);
  // Nil is refused at the kind stage, and the conversion below refuses null, so the dereference at
  // the next step always receives a converted vector.
  w.kindUserdata(2, "hkvVec3 const &");
  w.kindNumber(3);
  vHavokRigidBody* b = body(w);
  const hkvVec3 dir = *w.obj<hkvVec3>(2, vectorType(), "hkvVec3 const &");
  float distance = w.number(3);
  vHavokSweepResult result;
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  // One result slot is offered. When there is no physics module, the hit count is taken as 0.
  int hits = physics ? physics->PerformSweep(&result, 1, b, dir, distance) : 0;
  // Pushes the distance to the first hit, or -1 when nothing was hit or there is no physics
  // module; a hit 2.5 units away gives 2.5.
  VScriptRuntime::pushFloat(L, hits >= 1 ? result.m_fDistance : -1.0f);
  return 1;
}

int dropToFloor(lua_State* L) {
  Wrap w(L, "DropToFloor", "vHavokRigidBody_DropToFloor", 1, 2);
  int n = lua_gettop(L);
  w.kindObject(1, kBody);
  if (n >= 2)
    w.kindNumber(2);
  vHavokRigidBody* b = body(w);
  // With no distance given, the search reaches 10000 units.
  float distance = n >= 2 ? w.number(2) : 10000.0f;
  vHavokPhysicsModule* physics = vHavokPhysicsModule::GetInstance();
  // Returns false when there is no physics module, as well as when DropToFloor itself reports
  // failure.
  lua_pushboolean(L, physics && physics->DropToFloor(b, distance));
  return 1;
}
const VScriptOverload::Arg kDropArgs[] = {{Kind::Pointer, &tRigidBody}, {Kind::Number}};
const VScriptOverload::Form kDropForms[] = {
    {"DropToFloor(vHavokRigidBody *,float)", dropToFloor, kDropArgs},
    {"DropToFloor(vHavokRigidBody *)", dropToFloor, std::span(kDropArgs, 1)},
};
const VScriptOverload kDrop{"vHavokRigidBody_DropToFloor", kDropForms};

// One vector argument by reference.
template <void (vHavokRigidBody::*Set)(const hkvVec3&)> int setVector(lua_State* L, const char* method,
                                                                       const char* function, const char* spelling) {
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, kBody);
  w.kindUserdata(2, spelling);
  vHavokRigidBody* b = body(w);
  (b->*Set)(*w.obj<hkvVec3>(2, vectorType(), spelling));
  return 0;
}
int setPosition(lua_State* L) {
  return setVector<&vHavokRigidBody::SetPosition>(L, "SetPosition", "vHavokRigidBody_SetPosition",
                                                  "hkvVec3 const &");
}
int setLinearVelocity(lua_State* L) {
  return setVector<&vHavokRigidBody::SetLinearVelocity>(L, "SetLinearVelocity", "vHavokRigidBody_SetLinearVelocity",
                                                        "hkvVec3 const &");
}
int setAngularVelocity(lua_State* L) {
  return setVector<&vHavokRigidBody::SetAngularVelocity>(L, "SetAngularVelocity",
                                                         "vHavokRigidBody_SetAngularVelocity", "hkvVec3 const &");
}
int applyForce(lua_State* L) {
  // The static_cast picks the ApplyForce overload that takes one const vector reference, which the
  // template parameter requires.
  return setVector<static_cast<void (vHavokRigidBody::*)(const hkvVec3&)>(&vHavokRigidBody::ApplyForce)>(
      L, "ApplyForce", "vHavokRigidBody_ApplyForce", "hkvVec3 &");
}
int applyLinearImpulse(lua_State* L) {
  return setVector<&vHavokRigidBody::ApplyLinearImpulse>(L, "ApplyLinearImpulse",
                                                         "vHavokRigidBody_ApplyLinearImpulse", "hkvVec3 &");
}

// Getters take no argument beyond the body and push the result through the engine module's vector
// push.
template <hkvVec3 (vHavokRigidBody::*Get)() const> int getVector(lua_State* L, const char* method,
                                                                  const char* function) {
  Wrap w(L, method, function, 1, 1);
  w.kindObject(1, kBodyConst);
  pushVector(L, (body(w, kBodyConst)->*Get)());
  return 1;
}
int getLinearVelocity(lua_State* L) {
  return getVector<&vHavokRigidBody::GetLinearVelocity>(L, "GetLinearVelocity", "vHavokRigidBody_GetLinearVelocity");
}
int getAngularVelocity(lua_State* L) {
  return getVector<&vHavokRigidBody::GetAngularVelocity>(L, "GetAngularVelocity",
                                                         "vHavokRigidBody_GetAngularVelocity");
}

// One numeric setter shape; the value is read with the runtime's float conversion after its kind
// check.
template <void (vHavokRigidBody::*Set)(float)> int setNumber(lua_State* L, const char* method, const char* function) {
  Wrap w(L, method, function, 2, 2);
  w.kindObject(1, kBody);
  w.kindNumber(2);
  vHavokRigidBody* b = body(w);
  (b->*Set)(w.number(2));
  return 0;
}
template <float (vHavokRigidBody::*Get)() const> int getNumber(lua_State* L, const char* method, const char* function) {
  Wrap w(L, method, function, 1, 1);
  w.kindObject(1, kBodyConst);
  VScriptRuntime::pushFloat(L, (body(w, kBodyConst)->*Get)());
  return 1;
}
// Generates a set/get pair per name. For example, LinearDamping defines setLinearDamping and
// getLinearDamping, named "SetLinearDamping" and "vHavokRigidBody_SetLinearDamping" and so on in
// messages.
#define VLUA_NUMBER_PAIR(Name)                                                                                    \
  int set##Name(lua_State* L) {                                                                                   \
    return setNumber<&vHavokRigidBody::Set##Name>(L, "Set" #Name, "vHavokRigidBody_Set" #Name);                   \
  }                                                                                                               \
  int get##Name(lua_State* L) {                                                                                   \
    return getNumber<&vHavokRigidBody::Get##Name>(L, "Get" #Name, "vHavokRigidBody_Get" #Name);                   \
  }
VLUA_NUMBER_PAIR(LinearDamping)
VLUA_NUMBER_PAIR(AngularDamping)
VLUA_NUMBER_PAIR(DamageMultiplier)
#undef VLUA_NUMBER_PAIR
int setMass(lua_State* L) {
  // Mass, restitution and friction get setters only; no getter is generated or registered for
  // them.
  return setNumber<&vHavokRigidBody::SetMass>(L, "SetMass", "vHavokRigidBody_SetMass");
}
int setRestitution(lua_State* L) {
  return setNumber<&vHavokRigidBody::SetRestitution>(L, "SetRestitution", "vHavokRigidBody_SetRestitution");
}
int setFriction(lua_State* L) {
  return setNumber<&vHavokRigidBody::SetFriction>(L, "SetFriction", "vHavokRigidBody_SetFriction");
}

int setDebugColor(lua_State* L) {
  Wrap w(L, "SetDebugColor", "vHavokRigidBody_SetDebugColor", 2, 2);
  w.kindObject(1, kBody);
  // A colour must be userdata here; nil is refused at the kind stage.
  w.kindUserdata(2, "VColorRef");
  vHavokRigidBody* b = body(w);
  b->SetDebugColor(*w.obj<VColorRef>(2, tColor, "VColorRef"));
  return 0;
}

int setCollisionInfo(lua_State* L) {
  Wrap w(L, "SetCollisionInfo", "vHavokRigidBody_SetCollisionInfo", 5, 5);
  w.kindObject(1, kBody);
  // All four values must be numbers before any is converted.
  for (int i = 2; i <= 5; ++i)
    w.kindNumber(i, "int");
  vHavokRigidBody* b = body(w);
  // Values are range-checked before the call, so an error leaves the filter unchanged. For
  // example, a layer of 32 or a group of 65536 raises.
  int layer = w.integer(2), group = w.integer(3), subSystem = w.integer(4), dontCollide = w.integer(5);
  // The filter packs the layer into 5 bits, the sub-systems into 5 each and
  // the group into 16.
  if (layer < 0 || layer > 31 || subSystem < 0 || subSystem > 31 || dontCollide < 0 || dontCollide > 31 ||
      group < 0 || group > 0xFFFF)
    luaL_error(L, "SetCollisionInfo: values out of range (layer, sub-systems 0 to 31, group 0 to 65535)");
  b->SetCollisionInfo(layer, group, subSystem, dontCollide);
  return 0;
}

int cast(lua_State* L) {
  // Nil passes both the kind check and the conversion (allowNull), and then takes the warning path
  // below.
  Wrap w(L, "vHavokRigidBody_Cast", "vHavokRigidBody_Cast", 1, 1);
  w.kindObject(1, "VTypedObject *");
  auto* o = w.obj<VTypedObject>(1, tTypedObject, "VTypedObject *", true);
  // An object of another type also gets the warning and nil, not a Lua error.
  if (!o || !o->IsOfType(vHavokRigidBody::GetClassTypeId())) {
    Vision::Error.Warning("[Lua] Cannot cast to %s!", "vHavokRigidBody");
    lua_pushnil(L);
    return 1;
  }
  auto* b = static_cast<vHavokRigidBody*>(o);
  // Pushed through pushHeld, so the script object takes its own reference through the class's
  // retain hook.
  pushHeld(L, b, tRigidBody);
  return 1;
}

// Names scripts call on a body. Overloaded methods go through dispatchFamily; the others run their
// wrapper directly.
const VScriptClassInfo::Method kMethods[] = {
    {"Remove", remove},
    {"SetDebugRendering", setDebugRendering},
    {"InitBox", dispatchFamily<&kBox>},
    {"InitSphere", dispatchFamily<&kSphere>},
    {"InitCapsule", dispatchFamily<&kCapsule>},
    {"InitCylinder", dispatchFamily<&kCylinder>},
    {"InitConvex", dispatchFamily<&kConvex>},
    {"InitMesh", dispatchFamily<&kMesh>},
    {"InitFromFile", dispatchFamily<&kFile>},
    {"SetMotionType", setMotionType},
    {"PerformSweep", performSweep},
    {"DropToFloor", dispatchFamily<&kDrop>},
    {"SetPosition", setPosition},
    {"SetDebugColor", setDebugColor},
    {"SetLinearDamping", setLinearDamping},
    {"GetLinearDamping", getLinearDamping},
    {"SetDamageMultiplier", setDamageMultiplier},
    {"GetDamageMultiplier", getDamageMultiplier},
    {"SetAngularDamping", setAngularDamping},
    {"GetAngularDamping", getAngularDamping},
    {"SetLinearVelocity", setLinearVelocity},
    {"GetLinearVelocity", getLinearVelocity},
    {"SetAngularVelocity", setAngularVelocity},
    {"GetAngularVelocity", getAngularVelocity},
    {"ApplyForce", applyForce},
    {"ApplyLinearImpulse", applyLinearImpulse},
    {"SetMass", setMass},
    {"SetRestitution", setRestitution},
    {"SetFriction", setFriction},
    {"SetCollisionInfo", setCollisionInfo},
};
const char* const kBases[] = {"IVObjectComponent"};
// Lets a script object of VantelHavokRigidBody be used where a vHavokRigidBody is expected,
// converting the pointer with static casts.
const VScriptTypeInfo::Cast kCasts[] = {{&tVantelHavokRigidBody, &upcast<VantelHavokRigidBody, vHavokRigidBody>}};

} // namespace

// Makes the file-local cast reachable from outside this file under a namespace-level name.
int rigidBodyCast(lua_State* L) {
  return cast(L);
}

// Its retain and release hooks are both set, which is what makes pushHeldPointer take a reference
// for rigid bodies; fromTyped converts a VTypedObject pointer to this class.
const VScriptClassInfo cRigidBody{"vHavokRigidBody",
                                  &tRigidBody,
                                  nullptr,
                                  nullptr,
                                  kMethods,
                                  {},
                                  kBases,
                                  &fromTyped<vHavokRigidBody>,
                                  &retainRef<vHavokRigidBody>,
                                  &releaseRef<vHavokRigidBody>};
// Links the type to its class and its cast table. cRigidBody above takes its address, which the
// extern declaration in the internal header allows.
VScriptTypeInfo tRigidBody{"vHavokRigidBody *", &cRigidBody, kCasts};

} // namespace vlua
