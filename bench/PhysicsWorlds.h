#pragma once
// For a benchmark program that steps the same world through the physics
// layer and in bare Bullet: each side's world with the bodies it owns (the
// layer's as the game sets its worlds up: gravity 40 m/s² down, collision
// callbacks on, an 11 km broad phase; bare Bullet's with the same gravity
// and Bullet's default parts), and the conversion between the two.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpShape.h"
#include "physics/kit/hkpWorld.h"

namespace physics_bench {

constexpr float Step = 1.0f / 60.0f;

inline btVector3 bt(const hkVector4& v) {
  return {v.x, v.y, v.z};
}

// A world through the layer; its bodies leave it, and it goes, with it.
struct LayerWorldBase {
  hkpWorld* world = nullptr;
  std::vector<hkpRigidBody*> bodies;

  LayerWorldBase() {
    hkpWorldCinfo info;
    info.m_gravity.set(0, 0, -40);
    info.m_fireCollisionCallbacks = true;
    info.setBroadPhaseWorldSize(11000);
    world = new hkpWorld(info);
  }
  ~LayerWorldBase() {
    for (hkpRigidBody* b : bodies) {
      world->removeEntity(b);
      b->removeReference();
    }
    world->removeReference();
  }
  LayerWorldBase(const LayerWorldBase&) = delete;
  LayerWorldBase& operator=(const LayerWorldBase&) = delete;

  // A body of `shape` (the world takes the reference) added to the world.
  hkpRigidBody* add(hkpShape* shape, const hkVector4& at, const hkQuaternion& rotation,
                    hkpMotion::MotionType motion, float mass) {
    hkpRigidBodyCinfo ci;
    ci.m_shape = shape;
    ci.m_position = at;
    ci.m_rotation = rotation;
    ci.m_motionType = motion;
    ci.m_mass = mass;
    auto* b = new hkpRigidBody(ci);
    shape->removeReference();
    world->addEntity(b);
    bodies.push_back(b);
    return b;
  }
};

// A world in bare Bullet; its bodies, shapes and meshes leave it, and go,
// with it.
struct BulletWorldBase {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::vector<float>> positions;
  std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshData;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  BulletWorldBase() { world.setGravity(btVector3(0, 0, -40)); }
  ~BulletWorldBase() {
    for (auto& b : bodies)
      world.removeRigidBody(b.get());
  }
  BulletWorldBase(const BulletWorldBase&) = delete;
  BulletWorldBase& operator=(const BulletWorldBase&) = delete;

  // A body of `shape` (the world keeps it) added to the world; a mass of 0
  // makes it fixed.
  btRigidBody* add(btCollisionShape* shape, const btTransform& at, float mass, float restitution = 0.0f) {
    shapes.emplace_back(shape);
    btVector3 inertia(0, 0, 0);
    if (mass > 0)
      shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    ci.m_startWorldTransform = at;
    ci.m_restitution = restitution;
    bodies.emplace_back(new btRigidBody(ci));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  // A fixed triangle mesh (the world keeps a copy of its vertices; the
  // indices must outlive it).
  btRigidBody* addMesh(const std::vector<hkVector4>& vertices, const std::vector<int>& indices,
                       float restitution = 0.0f) {
    positions.emplace_back();
    for (const hkVector4& v : vertices)
      positions.back().insert(positions.back().end(), {v.x, v.y, v.z});
    meshData.push_back(std::make_unique<btTriangleIndexVertexArray>(
        int(indices.size() / 3), const_cast<int*>(indices.data()), 3 * int(sizeof(int)), int(vertices.size()),
        positions.back().data(), 3 * int(sizeof(float))));
    return add(new btBvhTriangleMeshShape(meshData.back().get(), true), btTransform::getIdentity(), 0,
               restitution);
  }
};

} // namespace physics_bench
