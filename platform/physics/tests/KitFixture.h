#pragma once
// A small world for the kit's tests: z up, gravity -10, contact callbacks on,
// helpers to add boxes and spheres and to step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"
#include "physics/kit/hkpBoxShape.h"
#include "physics/kit/hkpGroupFilter.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpSphereShape.h"
#include "physics/kit/hkpWorld.h"

// Counts the engine's warnings while it lives (and keeps them off stderr).
struct WarningCounter : VMessageCapture {
  int count() const { return static_cast<int>(warnings.size()); }
};

class KitWorld : public ::testing::Test {
protected:
  static constexpr float Step = 1.0f / 60.0f;

  void SetUp() override {
    hkpWorldCinfo info;
    info.m_gravity.set(0, 0, -10);
    info.m_fireCollisionCallbacks = true;
    m_world = new hkpWorld(info);
  }
  void TearDown() override {
    for (hkpRigidBody* b : m_bodies)
      b->removeReference();
    m_world->removeReference();
  }

  // Adds a body with the given shape (the body keeps the shape).
  hkpRigidBody* addBody(hkpShape* shape, const hkVector4& position,
                        hkpMotion::MotionType motion = hkpMotion::MOTION_DYNAMIC, int layer = 0,
                        float mass = 1.0f) {
    hkpRigidBodyCinfo ci;
    ci.m_shape = shape;
    ci.m_position = position;
    ci.m_motionType = motion;
    ci.m_mass = mass;
    ci.m_collisionFilterInfo = hkpGroupFilter::calcFilterInfo(layer);
    auto* body = new hkpRigidBody(ci);
    shape->removeReference();
    m_world->addEntity(body);
    m_bodies.push_back(body);
    return body;
  }
  hkpRigidBody* addBox(const hkVector4& position, const hkVector4& halfExtents,
                       hkpMotion::MotionType motion = hkpMotion::MOTION_DYNAMIC, int layer = 0,
                       float mass = 1.0f) {
    return addBody(new hkpBoxShape(halfExtents), position, motion, layer, mass);
  }
  hkpRigidBody* addSphere(const hkVector4& position, float radius,
                          hkpMotion::MotionType motion = hkpMotion::MOTION_DYNAMIC, int layer = 0) {
    return addBody(new hkpSphereShape(radius), position, motion, layer);
  }
  // A fixed slab whose top face is at z = 0.
  hkpRigidBody* addGround(int layer = 0) {
    return addBox(hkVector4(0, 0, -1.05f), hkVector4(50, 50, 1), hkpMotion::MOTION_FIXED, layer);
  }
  void step(int count = 1) {
    for (int i = 0; i < count; ++i)
      m_world->stepDeltaTime(Step);
  }

  hkpWorld* m_world = nullptr;
  std::vector<hkpRigidBody*> m_bodies;
};
