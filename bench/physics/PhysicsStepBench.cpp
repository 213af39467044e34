// The world: a 2 km terrain mesh (80,000 triangles), 2 heavy boxes standing
// in for buggies (with a contact listener each, as the impact sensors have),
// 50 dynamic crates and balls, and 300 small fast bodies (bullets) that are
// fired again 10 at a time every step. The same world is built twice: once
// through the layer (hkpWorld) and once in bare Bullet; each benchmark steps
// its world by 1/60 s per iteration. The program ends with the ratio of the
// two medians (goal: the layer costs at most 1.1 times bare Bullet).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../PhysicsWorlds.h"
#include "../RatioBench.h"
#include "engine/Vision.h"
#include "physics/kit/hkpBoxShape.h"
#include "physics/kit/hkpContactListener.h"
#include "physics/kit/hkpContactPointEvent.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpSphereShape.h"
#include "physics/kit/hkpTriangleMeshShape.h"

namespace {
using namespace physics_bench;

constexpr int GridCells = 200;
constexpr float CellSize = 10.0f;
constexpr int Crates = 50;
constexpr int Bullets = 300;
constexpr int RefiredPerStep = 10;
constexpr float BulletSpeed = 80.0f;

float terrainHeight(float x, float y) {
  return 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f);
}

struct Terrain {
  std::vector<hkVector4> vertices;
  std::vector<int> indices;
  Terrain() {
    const float origin = -0.5f * GridCells * CellSize;
    for (int j = 0; j <= GridCells; ++j)
      for (int i = 0; i <= GridCells; ++i) {
        const float x = origin + i * CellSize, y = origin + j * CellSize;
        vertices.push_back({x, y, terrainHeight(x, y)});
      }
    for (int j = 0; j < GridCells; ++j)
      for (int i = 0; i < GridCells; ++i) {
        const int a = j * (GridCells + 1) + i, b = a + 1, c = a + GridCells + 1, d = c + 1;
        indices.insert(indices.end(), {a, b, d, a, d, c});
      }
  }
};

// Where body k starts and where bullet k is fired from, the same for both
// worlds.
hkVector4 cratePosition(int k) {
  const float x = float(k % 10) * 4.0f - 20.0f, y = float(k / 10) * 4.0f - 10.0f;
  return {x, y, terrainHeight(x, y) + 3.0f + float(k % 3)};
}
void bulletShot(int k, int round, hkVector4& from, hkVector4& velocity) {
  const float a = float(k) * 2.399963f + float(round) * 0.7f; // golden angle
  const float x = 30.0f * std::cos(a * 0.37f), y = 30.0f * std::sin(a * 0.37f);
  from.set(x, y, terrainHeight(x, y) + 1.5f);
  velocity.set(BulletSpeed * std::cos(a), BulletSpeed * std::sin(a), 2.0f);
}
// The bullets fired again before step `step`: `fire(k, from, velocity)` for
// each, the same for both worlds.
template <class Fire> void refire(int step, Fire fire) {
  const int round = step / (Bullets / RefiredPerStep);
  for (int i = 0; i < RefiredPerStep; ++i) {
    const int k = (step * RefiredPerStep + i) % Bullets;
    hkVector4 from, v;
    bulletShot(k, round, from, v);
    fire(k, from, v);
  }
}

// --- through the layer ---

struct CountingListener : hkpContactListener {
  int contacts = 0;
  void contactPointCallback(const hkpContactPointEvent& e) override {
    if (std::fabs(*e.m_separatingVelocity) >= 2.0f)
      ++contacts;
  }
};

struct LayerWorld : LayerWorldBase {
  std::vector<hkpRigidBody*> bullets;
  CountingListener listener;
  int step = 0;

  hkpRigidBody* add(hkpShape* shape, const hkVector4& at, hkpMotion::MotionType motion, float mass) {
    return LayerWorldBase::add(shape, at, hkQuaternion(), motion, mass);
  }

  LayerWorld() {
    Terrain t;
    add(new hkpTriangleMeshShape(t.vertices, t.indices), hkVector4(), hkpMotion::MOTION_FIXED, 0);
    for (int i = 0; i < 2; ++i) {
      hkpRigidBody* buggy =
          add(new hkpBoxShape(hkVector4(1.0f, 2.0f, 0.6f)), cratePosition(i * 7) + hkVector4(0, 0, 2),
              hkpMotion::MOTION_BOX_INERTIA, 1500);
      buggy->addContactListener(&listener);
      buggy->setLinearVelocity(hkVector4(0, 15, 0));
    }
    for (int k = 0; k < Crates; ++k) {
      hkpShape* s = k % 2 ? static_cast<hkpShape*>(new hkpSphereShape(0.5f))
                          : new hkpBoxShape(hkVector4(0.45f, 0.45f, 0.45f));
      add(s, cratePosition(k), hkpMotion::MOTION_DYNAMIC, 20);
    }
    for (int k = 0; k < Bullets; ++k) {
      hkVector4 from, v;
      bulletShot(k, 0, from, v);
      hkpRigidBody* b = add(new hkpSphereShape(0.1f), from, hkpMotion::MOTION_DYNAMIC, 0.2f);
      b->setLinearVelocity(v);
      b->setMaxLinearVelocity(BulletSpeed + 10);
      bullets.push_back(b);
    }
  }
  ~LayerWorld() {
    bodies[1]->removeContactListener(&listener);
    bodies[2]->removeContactListener(&listener);
  }
  void stepOnce() {
    refire(step, [&](int k, const hkVector4& from, const hkVector4& v) {
      bullets[k]->setPosition(from);
      bullets[k]->setLinearVelocity(v);
      bullets[k]->setAngularVelocity(hkVector4());
      bullets[k]->activate();
    });
    world->stepDeltaTime(Step);
    ++step;
  }
};

// --- bare Bullet ---

struct BareWorld : BulletWorldBase {
  Terrain terrain;
  std::vector<btRigidBody*> bullets;
  int step = 0;

  // Bodies, the terrain included, bounce as the layer's do by default
  // (friction 0.5, restitution 0.4): with a terrain that does not bounce
  // this world is another one, cheaper to step than the layer's.
  static constexpr float Restitution = 0.4f;
  // Dynamic bodies collide continuously, as near as bare Bullet comes to the
  // layer: a step that moves one by more than its smallest half size is
  // swept with a sphere inside it (the layer sweeps the body's own shape).
  // Without this the bullets here pass the terrain within a step and this
  // world is again a cheaper one than the layer's.
  btRigidBody* add(btCollisionShape* shape, const hkVector4& at, float mass) {
    btRigidBody* body =
        BulletWorldBase::add(shape, btTransform(btQuaternion::getIdentity(), bt(at)), mass, Restitution);
    if (mass > 0) {
      btVector3 lo, hi;
      shape->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 size = hi - lo;
      const float half = 0.5f * std::min({size.x(), size.y(), size.z()});
      body->setCcdMotionThreshold(half);
      body->setCcdSweptSphereRadius(0.8f * half);
    }
    return body;
  }

  BareWorld() {
    addMesh(terrain.vertices, terrain.indices, Restitution);
    for (int i = 0; i < 2; ++i) {
      btRigidBody* buggy = add(new btBoxShape(btVector3(1.05f, 2.05f, 0.65f)),
                               cratePosition(i * 7) + hkVector4(0, 0, 2), 1500);
      buggy->setLinearVelocity(btVector3(0, 15, 0));
    }
    for (int k = 0; k < Crates; ++k) {
      btCollisionShape* s = k % 2 ? static_cast<btCollisionShape*>(new btSphereShape(0.5f))
                                  : new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
      add(s, cratePosition(k), 20);
    }
    for (int k = 0; k < Bullets; ++k) {
      hkVector4 from, v;
      bulletShot(k, 0, from, v);
      btRigidBody* b = add(new btSphereShape(0.1f), from, 0.2f);
      b->setLinearVelocity(bt(v));
      bullets.push_back(b);
    }
  }
  void stepOnce() {
    refire(step, [&](int k, const hkVector4& from, const hkVector4& v) {
      btRigidBody* b = bullets[k];
      btTransform t = b->getWorldTransform();
      t.setOrigin(bt(from));
      b->setWorldTransform(t);
      b->setInterpolationWorldTransform(t);
      world.updateSingleAabb(b);
      b->setLinearVelocity(bt(v));
      b->setAngularVelocity(btVector3(0, 0, 0));
      b->activate(true);
    });
    world.stepSimulation(Step, 0, Step);
    ++step;
  }
};

// Warm both worlds up the same way, then time one step per iteration.
template <class World> void stepBenchmark(benchmark::State& state) {
  World w;
  for (int i = 0; i < 60; ++i)
    w.stepOnce();
  for (auto _ : state)
    w.stepOnce();
  state.SetLabel("one 1/60 s step");
}

void BM_LayerStep(benchmark::State& state) {
  stepBenchmark<LayerWorld>(state);
}
void BM_BareBulletStep(benchmark::State& state) {
  stepBenchmark<BareWorld>(state);
}
BENCHMARK(BM_LayerStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
  Vision::Error.setEchoToStderr(true);
  // Both sides' repetitions interleaved, so that a busy machine slows both.
  ratio_bench::initializeInterleaved(argc, argv);
  ratio_bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto layer = reporter.medians.find("BM_LayerStep"), bare = reporter.medians.find("BM_BareBulletStep");
  if (layer != reporter.medians.end() && bare != reporter.medians.end() && bare->second > 0) {
    std::printf("\nmedian step: layer %.1f us, bare Bullet %.1f us, ratio %.3f (goal: at most 1.1)\n",
                layer->second, bare->second, layer->second / bare->second);
  }
  benchmark::Shutdown();
  return 0;
}
