// Eight buggies on the test track (its road, ground and wall meshes from the
// build's data folder), each driven by the same script: full throttle with a
// slow weave for four seconds, then braking. One benchmark iteration is a
// whole drive of 600 steps of 1/60 s from the start; the reported time per
// step is the drive's time / 600.
//
// Both sides build the same world: our vehicle kit (hkpVehicleInstance, set
// up as the game's chassis sets it up: engine curve, four gears, brakes,
// aerodynamics, spin damping) through the physics layer, and Bullet's
// btRaycastVehicle in bare Bullet with matching wheels, springs and forces.
// Their repetitions run interleaved in random order; the program ends with
// the ratio of the two medians (goal: our kit costs at most 1.5 times
// btRaycastVehicle).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../PhysicsWorlds.h"
#include "../RatioBench.h"
#include "engine/Vision.h"
#include "engine/scene/VBaseMesh.h"
#include "physics/kit/hkpBoxShape.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpTriangleMeshShape.h"
#include "physics/kit/hkpVehicleInstance.h"

namespace {
using namespace physics_bench;

constexpr int Steps = 600;
constexpr int Buggies = 8;
constexpr float ChassisMass = 1000.0f;
constexpr float WheelRadius = 0.5f;
constexpr float SuspensionLength = 0.35f;
const hkVector4 ChassisHalf(0.8f, 1.4f, 0.3f);
const hkVector4 Hardpoints[4] = {
    {-0.95f, 1.05f, -0.1f}, {0.95f, 1.05f, -0.1f}, {-0.95f, -1.05f, -0.1f}, {0.95f, -1.05f, -0.1f}};

struct Mesh {
  std::vector<hkVector4> vertices;
  std::vector<int> indices;
};

// The test track's meshes; empty when the data has not been built.
const std::vector<Mesh>& trackMeshes() {
  static const std::vector<Mesh> meshes = [] {
    std::vector<Mesh> out;
    for (const char* part : {"road", "ground", "walls"}) {
      const std::string path =
          std::string(TORVALEN_BUILD_DATA_DIR) + "/meshes/tracks/test_track_" + part + ".obj";
      std::ifstream in(path, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      VBaseMesh mesh;
      VString error;
      if (s.empty() || !mesh.LoadObj(s.data(), s.size(), error)) {
        std::fprintf(stderr, "bench_vehicle: cannot read %s\n", path.c_str());
        continue;
      }
      Mesh m;
      for (const hkvVec3& p : mesh.GetPositions())
        m.vertices.emplace_back(p.x, p.y, p.z);
      for (std::uint32_t i : mesh.GetIndices())
        m.indices.push_back(static_cast<int>(i));
      out.push_back(std::move(m));
    }
    return out;
  }();
  return meshes;
}

// Two rows of four across the start of the road (it runs along +x); the
// buggies face along it (their local +y turned to +x).
hkVector4 startPosition(int k) {
  return {6.0f + 8.0f * float(k / 4), -4.5f + 3.0f * float(k % 4), 1.0f};
}
const hkQuaternion StartRotation(hkVector4(0, 0, 1), -1.5707964f);

// The drive: steering -1..1 and throttle (negative: brake) at a step.
void driveAt(int step, int buggy, float& steering, float& throttle) {
  const float t = float(step) * Step;
  steering = 0.3f * std::sin(t * 2.0f + float(buggy));
  throttle = t < 4.0f ? 1.0f : -1.0f;
}

// --- our kit through the layer ---

struct KitWorld : LayerWorldBase {
  std::vector<hkpVehicleInstance*> vehicles;

  KitWorld() {
    for (const Mesh& m : trackMeshes())
      add(new hkpTriangleMeshShape(m.vertices, m.indices), hkVector4(), hkQuaternion(),
          hkpMotion::MOTION_FIXED, 0);
    for (int k = 0; k < Buggies; ++k) {
      hkpRigidBody* chassis = add(new hkpBoxShape(ChassisHalf), startPosition(k), StartRotation,
                                  hkpMotion::MOTION_BOX_INERTIA, ChassisMass);
      chassis->enableDeactivation(false);
      auto* v = new hkpVehicleInstance(chassis);
      v->m_data.m_chassisForward.set(0, 1, 0);
      v->m_data.m_chassisRight.set(1, 0, 0);
      v->m_data.m_frictionEqualizer = 1.0f;
      v->m_data.m_normalClippingAngleCos = 0.2f;
      v->m_data.m_numWheels = 4;
      for (int i = 0; i < 4; ++i) {
        hkpVehicleData::WheelParameters w;
        w.m_axle = i / 2;
        w.m_radius = WheelRadius;
        w.m_friction = 1.5f;
        w.m_maxFriction = 3.0f;
        w.m_viscosityFriction = 0.1f;
        w.m_maxContactBodyAcceleration = 2.0f;
        v->m_data.m_wheelParams.push_back(w);
        hkpVehicleSuspension::WheelSuspension s;
        s.m_hardpoint = Hardpoints[i];
        s.m_length = SuspensionLength;
        v->m_suspension.m_wheelParams.push_back(s);
        v->m_steering.m_doesWheelSteer.push_back(i < 2);
        v->m_brake.m_wheelBrakingProperties.emplace_back();
        v->m_transmission.m_wheelsTorqueRatio.push_back(0.25f);
      }
      v->m_steering.m_maxSteeringAngle = 30.0f * 0.017453292f;
      v->m_steering.m_maxSpeedFullSteeringAngle = 100.0f / 3.6f;
      v->m_transmission.m_primaryTransmissionRatio =
          hkpVehicleTransmission::calculatePrimaryTransmissionRatio(130.0f, WheelRadius, 7500.0f, 0.75f);
      v->m_velocityDamper.m_normalSpinDamping = 1.5f;
      v->m_velocityDamper.m_collisionSpinDamping = 15.0f;
      v->m_velocityDamper.m_collisionThreshold = 3.1415927f;
      v->m_wheelCollide.m_wheelCollisionFilterInfo = chassis->getCollisionFilterInfo();
      v->init();
      world->addAction(v);
      vehicles.push_back(v);
    }
  }
  ~KitWorld() {
    for (hkpVehicleInstance* v : vehicles) {
      world->removeAction(v);
      v->removeReference();
    }
  }
  void stepOnce(int step) {
    for (int k = 0; k < Buggies; ++k) {
      float steering, throttle;
      driveAt(step, k, steering, throttle);
      vehicles[k]->m_deviceStatus.m_positionX = steering;
      vehicles[k]->m_deviceStatus.m_positionY = -throttle;
    }
    world->stepDeltaTime(Step);
  }
  float distance() const {
    float sum = 0;
    for (int k = 0; k < Buggies; ++k)
      sum += (vehicles[k]->getChassis()->getPosition() - startPosition(k)).length3();
    return sum / Buggies;
  }
};

// --- btRaycastVehicle in bare Bullet ---

struct BareWorld : BulletWorldBase {
  btDefaultVehicleRaycaster raycaster{&world};
  btRaycastVehicle::btVehicleTuning tuning;
  std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
  std::vector<btRigidBody*> chassis;

  BareWorld() {
    for (const Mesh& m : trackMeshes())
      addMesh(m.vertices, m.indices);
    tuning.m_suspensionStiffness = 50.0f;
    tuning.m_suspensionCompression = 3.0f;
    tuning.m_suspensionDamping = 3.0f;
    tuning.m_maxSuspensionTravelCm = SuspensionLength * 100.0f;
    tuning.m_frictionSlip = 1.5f;
    for (int k = 0; k < Buggies; ++k) {
      const btTransform at(btQuaternion(btVector3(0, 0, 1), -1.5707964f), bt(startPosition(k)));
      btRigidBody* body =
          add(new btBoxShape(bt(ChassisHalf) + btVector3(0.05f, 0.05f, 0.05f)), at, ChassisMass);
      body->setActivationState(DISABLE_DEACTIVATION);
      auto v = std::make_unique<btRaycastVehicle>(tuning, body, &raycaster);
      v->setCoordinateSystem(0, 2, 1);
      for (int i = 0; i < 4; ++i)
        v->addWheel(bt(Hardpoints[i]), btVector3(0, 0, -1), btVector3(-1, 0, 0), SuspensionLength,
                    WheelRadius, tuning, i < 2);
      world.addVehicle(v.get());
      chassis.push_back(body);
      vehicles.push_back(std::move(v));
    }
  }
  ~BareWorld() {
    for (auto& v : vehicles)
      world.removeVehicle(v.get());
  }
  void stepOnce(int step) {
    for (int k = 0; k < Buggies; ++k) {
      float steering, throttle;
      driveAt(step, k, steering, throttle);
      btRaycastVehicle& v = *vehicles[k];
      for (int i = 0; i < 2; ++i)
        v.setSteeringValue(-steering * 30.0f * 0.017453292f, i);
      // About the kit's first-gear drive force, shared by four wheels.
      for (int i = 0; i < 4; ++i) {
        v.applyEngineForce(throttle > 0 ? 4000.0f : 0.0f, i);
        v.setBrake(throttle < 0 ? 3000.0f : 0.0f, i);
      }
    }
    world.stepSimulation(Step, 0, Step);
  }
  float distance() const {
    float sum = 0;
    for (int k = 0; k < Buggies; ++k)
      sum += (chassis[k]->getWorldTransform().getOrigin() - bt(startPosition(k))).length();
    return sum / Buggies;
  }
};

template <class World> void driveBenchmark(benchmark::State& state) {
  if (trackMeshes().empty()) {
    state.SkipWithError("the test track's meshes are not built");
    return;
  }
  float distance = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    state.ResumeTiming();
    for (int step = 0; step < Steps; ++step)
      w->stepOnce(step);
    state.PauseTiming();
    distance = w->distance();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["m driven"] = distance;
  state.SetLabel("600 steps of 8 buggies");
}

void BM_KitVehicles(benchmark::State& state) {
  driveBenchmark<KitWorld>(state);
}
void BM_BulletRaycastVehicles(benchmark::State& state) {
  driveBenchmark<BareWorld>(state);
}
BENCHMARK(BM_KitVehicles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletRaycastVehicles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
  Vision::Error.setEchoToStderr(true);
  // Both sides' repetitions interleaved, so that a busy machine slows both.
  ratio_bench::initializeInterleaved(argc, argv);
  ratio_bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto kit = reporter.medians.find("BM_KitVehicles"),
       bare = reporter.medians.find("BM_BulletRaycastVehicles");
  if (kit != reporter.medians.end() && bare != reporter.medians.end() && bare->second > 0) {
    std::printf(
        "\nmedian physics step: our kit %.3f ms, btRaycastVehicle %.3f ms, ratio %.3f (goal: at most 1.5)\n",
        kit->second / Steps, bare->second / Steps, kit->second / bare->second);
  }
  benchmark::Shutdown();
  return 0;
}
