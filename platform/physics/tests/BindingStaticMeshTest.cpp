#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BindingFixture.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "physics/binding/VisCollisionToolkit_cl.h"
#include "physics/binding/VisTraceLineInfo_t.h"
#include "physics/binding/vHavokBeforeWorldCreateDataObject_cl.h"
#include "physics/binding/vHavokStaticMesh.h"
#include "physics/kit/hkpContactListener.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "testing/TempFolder.h"

namespace {

// Sorts contacts the way the game's impact sensor does: by the other body's
// user data tag.
struct TagListener : hkpContactListener {
  void contactPointCallback(const hkpContactPointEvent& e) override {
    const hkpRigidBody* other = e.m_bodies[1 - e.m_source];
    if (vHavokStaticMesh* mesh = vHavokStaticMesh::FromHkRigidBody(other))
      staticMeshes.push_back(mesh->GetWrappedStaticMesh(0));
    else if (vHavokRigidBody* rb = vHavokRigidBody::FromHkRigidBody(other))
      bodies.push_back(rb);
  }
  std::vector<VisStaticMeshInstance_cl*> staticMeshes;
  std::vector<vHavokRigidBody*> bodies;
};

} // namespace

class BindingStaticMesh : public BindingTest {
protected:
  void beforeInit() override {
    // Contact listeners need the world's collision callbacks.
    vHavokPhysicsModule::OnBeforeWorldCreated.RegisterCallback(&m_enableCallbacks);
  }
  struct EnableCallbacks : IVisCallbackHandler_cl {
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      static_cast<vHavokBeforeWorldCreateDataObject_cl*>(data)->m_worldCinfo.m_fireCollisionCallbacks = true;
    }
  } m_enableCallbacks;

  VisStaticMeshInstance_cl* ground(const char* mesh = "#box 40 40 1",
                                   const hkvVec3& at = hkvVec3(0, 0, -0.5f)) {
    auto* instance = new VisStaticMeshInstance_cl();
    EXPECT_TRUE(instance->SetMeshFile(mesh));
    instance->SetPosition(at);
    Vision::Game.registerSceneObject(instance);
    return instance;
  }
};

// Static mesh instances of the world become fixed level geometry on layer 2
// (also when they arrive after the world); bodies land on them; contacts with
// them and with other bodies are told apart by the kit body's user data.
TEST_F(BindingStaticMesh, LevelGeometryFromTheWorld) {
  VisStaticMeshInstance_cl* floor = ground();
  vHavokRigidBody* crate = boxBody(hkvVec3(0, 0, 2), hkvVec3(1, 1, 1));
  vHavokRigidBody* other = boxBody(hkvVec3(0, 0, 4), hkvVec3(1, 1, 1));
  TagListener listener;
  crate->GetHkRigidBody()->addContactListener(&listener);
  frame(120);
  ASSERT_EQ(module->getNumStaticMeshes(), 1);
  vHavokStaticMesh* mesh = module->getStaticMesh(0);
  ASSERT_NE(mesh->GetHkRigidBody(), nullptr);
  EXPECT_TRUE(mesh->GetHkRigidBody()->isFixed());
  EXPECT_EQ(hkpGroupFilter::getLayerFromFilterInfo(mesh->GetHkRigidBody()->getCollisionFilterInfo()), 2);
  EXPECT_EQ(mesh->GetHkRigidBody()->getUserData() & 3u, 2u);
  EXPECT_EQ(vHavokRigidBody::FromHkRigidBody(mesh->GetHkRigidBody()), nullptr);
  EXPECT_EQ(vHavokStaticMesh::FromHkRigidBody(crate->GetHkRigidBody()), nullptr);
  EXPECT_NEAR(crate->GetPosition().z, 0.5f, 0.03f);
  EXPECT_NEAR(other->GetPosition().z, 1.5f, 0.05f);
  ASSERT_FALSE(listener.staticMeshes.empty());
  EXPECT_EQ(listener.staticMeshes.front(), floor);
  ASSERT_FALSE(listener.bodies.empty());
  EXPECT_EQ(listener.bodies.front(), other);
  crate->GetHkRigidBody()->removeContactListener(&listener);

  // Taken out of the world, the floor goes from physics too.
  Vision::Game.unregisterSceneObject(floor);
  frame(60);
  EXPECT_EQ(module->getNumStaticMeshes(), 0);
  EXPECT_LT(crate->GetPosition().z, -1.0f);
}

// Level geometry takes the friction its instance gives: a crate sent
// sliding over a slick floor slides on much farther than one over a floor
// of the default friction beside it.
TEST_F(BindingStaticMesh, TheGeometryHasItsInstancesFriction) {
  struct Case {
    float friction;
    float slidFrom, slidTo; // metres in two seconds, from 6 m/s
    VisStaticMeshInstance_cl* floor = nullptr;
    vHavokRigidBody* crate = nullptr;
    float from = 0.0f;
  };
  Case cases[] = {{0.5f, 6.0f, 8.0f}, {0.05f, 11.0f, 12.5f}};
  float y = -10.0f;
  for (Case& c : cases) {
    c.floor = ground("#box 80 8 1", hkvVec3(0, y, -0.5f));
    c.floor->SetFriction(c.friction);
    c.crate = boxBody(hkvVec3(-30, y, 0.5f), hkvVec3(1, 1, 1));
    y += 20.0f;
  }
  frame(30);
  ASSERT_EQ(module->getNumStaticMeshes(), 2);
  for (Case& c : cases) {
    c.crate->SetLinearVelocity(hkvVec3(6, 0, 0));
    c.from = c.crate->GetPosition().x;
  }
  frame(120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.friction);
    const vHavokStaticMesh* mesh = module->getStaticMesh(0)->GetWrappedStaticMesh(0) == c.floor
                                       ? module->getStaticMesh(0)
                                       : module->getStaticMesh(1);
    EXPECT_FLOAT_EQ(mesh->GetHkRigidBody()->getFriction(), c.friction);
    EXPECT_GT(c.crate->GetPosition().x - c.from, c.slidFrom);
    EXPECT_LT(c.crate->GetPosition().x - c.from, c.slidTo);
  }
}

// The trace sees level geometry and names the instance.
TEST_F(BindingStaticMesh, TraceLineHitsTheInstance) {
  VisStaticMeshInstance_cl* wall = ground("#box 1 10 10", hkvVec3(10, 0, 0));
  frame();
  VisTraceLineInfo_t info;
  EXPECT_FALSE(Vision::CollisionToolkit.TraceLine(hkvVec3(0, 0, 0), hkvVec3(20, 0, 0),
                                                  VisCollisionToolkit_cl::TRACE_ALL, &info));
  EXPECT_EQ(info.hitObject, wall);
  EXPECT_NEAR(info.distance, 9.5f, 1e-3f);
}

// Entities traced by their triangles: a sphere mesh is missed at the corner
// of its bounding box and hit on its surface.
TEST_F(BindingStaticMesh, TraceLinePolygons) {
  VisBaseEntity_cl* ball = entity(hkvVec3(5, 0, 0));
  ASSERT_TRUE(ball->SetMeshFile("#sphere 1 32 16"));
  ball->SetTraceAccuracy(VisBaseEntity_cl::TRACE_BOX);
  const hkvVec3 cornerFrom(0, 0.9f, 0.9f), cornerTo(10, 0.9f, 0.9f);
  EXPECT_FALSE(Vision::CollisionToolkit.TraceLine(cornerFrom, cornerTo));
  ball->SetTraceAccuracy(VisBaseEntity_cl::TRACE_POLYGONS);
  EXPECT_TRUE(Vision::CollisionToolkit.TraceLine(cornerFrom, cornerTo));
  VisTraceLineInfo_t info;
  EXPECT_FALSE(Vision::CollisionToolkit.TraceLine(hkvVec3(0, 0, 0), hkvVec3(10, 0, 0),
                                                  VisCollisionToolkit_cl::TRACE_ALL, &info));
  EXPECT_NEAR(info.distance, 4.0f, 0.02f);
  EXPECT_LT(info.normal.x, -0.95f);
  EXPECT_EQ(info.hitObject, ball);
}

// Level geometry is there as soon as the scene says it was loaded.
TEST_F(BindingStaticMesh, GeometryRightAfterSceneLoad) {
  ground();
  EXPECT_EQ(module->getNumStaticMeshes(), 0);
  Vision::Callbacks.OnAfterSceneLoaded.TriggerCallbacks();
  EXPECT_EQ(module->getNumStaticMeshes(), 1);
  EXPECT_FALSE(Vision::CollisionToolkit.TraceLine(hkvVec3(0, 0, 5), hkvVec3(0, 0, -5)));
}

// Shapes from render meshes and mesh files.
TEST_F(BindingStaticMesh, ShapesFromMeshes) {
  ground();
  WarningCounter warnings;
  // A ball entity whose body is the hull of its mesh.
  VisBaseEntity_cl* ball = entity(hkvVec3(0, 0, 3));
  ASSERT_TRUE(ball->SetMeshFile("#sphere 0.5"));
  auto* hull = new vHavokRigidBody();
  VisVariableList_cl::findVariable(hull->GetTypeId(), "Shape_Type")->SetValue(hull, "ConvexHull");
  ball->AddComponent(hull);
  ASSERT_NE(hull->GetHkRigidBody(), nullptr);
  EXPECT_EQ(hull->GetHkRigidBody()->getShape()->getType(), hkpShape::Type::ConvexVertices);

  // A dynamic body asked for the triangles gets the hull (and a warning).
  VisBaseEntity_cl* rock = entity(hkvVec3(5, 0, 3));
  auto* mesh = new vHavokRigidBody();
  rock->AddComponent(mesh);
  VDynamicMesh* box = VMeshManager::GlobalManager().LoadDynamicMesh("#box 1 1 1");
  EXPECT_TRUE(mesh->InitMeshRb(box, hkvVec3(2, 2, 2), vHavokRigidBody::InitTemplate()));
  EXPECT_EQ(mesh->GetHkRigidBody()->getShape()->getType(), hkpShape::Type::ConvexVertices);
  EXPECT_EQ(warnings.count(), 1);
  // A keyframed one keeps the triangles.
  EXPECT_TRUE(
      mesh->InitMeshRb(box, hkvVec3(2, 2, 2), vHavokRigidBody::InitTemplate{hkpMotion::MOTION_KEYFRAMED}));
  EXPECT_EQ(mesh->GetHkRigidBody()->getShape()->getType(), hkpShape::Type::TriangleMesh);

  // From a file (a primitive description is a mesh name too).
  VisBaseEntity_cl* crate = entity(hkvVec3(10, 0, 3));
  auto* file = new vHavokRigidBody();
  crate->AddComponent(file);
  EXPECT_TRUE(file->InitRbFromFile("#box 1 1 1", 1, 2.0f, nullptr));
  EXPECT_STREQ(file->GetShapeFile(), "#box 1 1 1");
  EXPECT_FALSE(file->InitRbFromFile("", 1, 1.0f, nullptr));
  EXPECT_FALSE(file->InitRbFromFile("meshes/missing.obj", 1, 1.0f, nullptr));
  EXPECT_STREQ(file->GetShapeFile(), "#box 1 1 1");

  frame(120);
  EXPECT_NEAR(hull->GetPosition().z, 0.5f, 0.06f);
  EXPECT_NEAR(mesh->GetPosition().z, 3.0f, 1e-4f); // keyframed: stays
  EXPECT_NEAR(file->GetPosition().z, 1.0f, 0.06f); // 2 m box
  // Two users of one mesh share its shape.
  EXPECT_TRUE(file->InitConvexRb(box, hkvVec3(2, 2, 2), vHavokRigidBody::InitTemplate()));
  vHavokRigidBody* twin = boxBody(hkvVec3(20, 0, 3), hkvVec3(1, 1, 1));
  EXPECT_TRUE(twin->InitConvexRb(box, hkvVec3(2, 2, 2), vHavokRigidBody::InitTemplate()));
  EXPECT_EQ(twin->GetHkRigidBody()->getShape(), file->GetHkRigidBody()->getShape());
}

// A component whose mesh is missing falls back to its box, with a warning.
TEST_F(BindingStaticMesh, MissingMeshFallsBack) {
  WarningCounter warnings;
  auto* rb = new vHavokRigidBody();
  VisVariableList_cl::findVariable(rb->GetTypeId(), "Shape_Type")->SetValue(rb, "Mesh");
  entity(hkvVec3(0, 0, 3))->AddComponent(rb);
  ASSERT_NE(rb->GetHkRigidBody(), nullptr);
  EXPECT_EQ(rb->GetHkRigidBody()->getShape()->getType(), hkpShape::Type::Box);
  EXPECT_EQ(warnings.count(), 1);
}

// A mesh with more triangles than a collision mesh holds (Bullet's tree
// numbers them in 21 bits) gives no collision shape wherever a mesh is made
// solid, as level geometry or as a keyframed body's triangles: a warning
// names its file and the limit, and the rest of the level stays solid.
TEST_F(BindingStaticMesh, AMeshBeyondWhatCollisionHoldsIsRefused) {
  TempFolder data;
  std::filesystem::create_directories(data / "meshes");
  {
    std::ofstream obj(data / "meshes" / "huge_road.obj");
    obj << "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < (1 << 21) + 1; ++i)
      obj << "f 1 2 3\n";
  }
  ASSERT_TRUE(Vision::File.AddDataDirectory(data.str().c_str()));
  struct DataDirectory {
    std::string path;
    ~DataDirectory() { Vision::File.RemoveDataDirectory(path.c_str()); }
  } added{data.str()};
  WarningCounter warnings;
  VDynamicMesh* huge = VMeshManager::GlobalManager().LoadDynamicMesh("meshes/huge_road.obj");
  ASSERT_TRUE(huge);
  ASSERT_EQ(huge->GetTriangleCount(), (1 << 21) + 1);
  VisStaticMeshInstance_cl* road = ground("meshes/huge_road.obj", hkvVec3(0, 0, 0));
  ground();
  vHavokRigidBody* crate = boxBody(hkvVec3(0, 0, 2), hkvVec3(1, 1, 1));
  auto* platform = new vHavokRigidBody();
  entity(hkvVec3(5, 0, 3))->AddComponent(platform);
  EXPECT_FALSE(platform->InitMeshRb(huge, hkvVec3(1, 1, 1),
                                    vHavokRigidBody::InitTemplate{hkpMotion::MOTION_KEYFRAMED}));
  frame(60);

  ASSERT_EQ(module->getNumStaticMeshes(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(module->getStaticMesh(i)->GetHkRigidBody() == nullptr,
              module->getStaticMesh(i)->GetWrappedStaticMesh(0) == road);
  EXPECT_NEAR(crate->GetPosition().z, 0.5f, 0.03f);
  int refusals = 0;
  for (const std::string& w : warnings.warnings)
    refusals += w.find("meshes/huge_road.obj") != std::string::npos && w.find("2097152") != std::string::npos;
  EXPECT_EQ(refusals, 2) << ::testing::PrintToString(warnings.warnings);
}
