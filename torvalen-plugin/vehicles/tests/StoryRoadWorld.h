#pragma once
// A level of the story in the physics world, as the track builder makes it:
// its road and walls (and, where a test asks for it, its ground) as static
// level geometry, and its sector map, one sector between each two
// cross-sections of the road; with the player manager, the input manager and
// the human input from the virtual keyboard and pads, and buggies of the
// prefab's figures. No drawing, no enemies, no zones (mud, ice, belts).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TrackGeometry.h"
#include "VehicleWorld.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/scene/VBaseMesh.h"
#include "engine/scene/VisStaticMeshInstance_cl.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelHumanInput.h"
#include "vehicles/VantelInputManager.h"

// Named, so that the unity build's batch mates keep their own names.
namespace story_road {

// The virtual devices' controls: the Up key, and a pad's right trigger axis.
constexpr unsigned kUpKey = 102;
constexpr int kRightTrigger = 5;

// How the players hold the throttle: the Up key (one player; with two,
// player 1 has pad 0's trigger fully pressed), or the pads' triggers part of
// the way down (past the pads' dead zone of a quarter: 80 % throttle).
struct Throttle {
  const char* name;
  float trigger; // 0: the Up key
};
constexpr Throttle kUp{"the Up key", 0.0f};
constexpr Throttle kPartTrigger{"the triggers at 0.85", 0.85f};

// A level's file name as a test's name.
inline std::string levelName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  return info.param.stem().string();
}

class StoryRoadWorld : public VehicleWorld {
protected:
  explicit StoryRoadWorld(const char* appName) : VehicleWorld(appName) {}

  void SetUp() override {
    VehicleWorld::SetUp();
    VantelStateMachine::sGlobalManager = &states;
    VInputDeviceManagerPC::setBackend(&input);
    inputs = std::make_unique<VantelInputManager>();
    inputs->initInputMaps();
    VantelInputManager::sGlobalManager = inputs.get();
    input.connectPad(0, true);
    input.connectPad(1, true);
    VantelSectorMapper::sGlobalManager = &mapper;
    VantelPlayerManager::sGlobalManager = &players;
  }
  void TearDown() override {
    for (VSmartPtr<VisStaticMeshInstance_cl>& mesh : meshes) {
      Vision::Game.unregisterSceneObject(mesh);
      mesh = nullptr;
    }
    VantelSectorMapper::sGlobalManager = nullptr;
    VantelPlayerManager::sGlobalManager = nullptr;
    VantelInputManager::sGlobalManager = nullptr;
    inputs.reset();
    VInputDeviceManagerPC::setBackend(nullptr);
    VantelStateMachine::sGlobalManager = nullptr;
    VehicleWorld::TearDown();
  }

  // The level's road and walls, and `ground` and the shoulders' slick
  // `brink` when they are given, as static level geometry, and its sector
  // map.
  void buildLevel(const TrackGeometry& geometry, TrackMesh ground = {}, TrackMesh brink = {}) {
    const TrackMesh parts[] = {geometry.buildRoad(), geometry.buildWalls(), std::move(ground),
                               std::move(brink)};
    for (const TrackMesh& part : parts) {
      if (part.empty())
        continue;
      std::vector<hkvVec3> positions;
      positions.reserve(part.vertices.size());
      for (const TrackMesh::Vertex& v : part.vertices)
        positions.emplace_back(v.x, v.y, v.z);
      VSmartPtr<VBaseMesh> mesh = new VBaseMesh();
      ASSERT_TRUE(mesh->SetData(std::move(positions), {}, {}, part.indices));
      VisStaticMeshInstance_cl* instance = new VisStaticMeshInstance_cl();
      instance->SetMesh(mesh);
      if (&part == &parts[3])
        instance->SetFriction(TrackGeometry::BRINK_FRICTION);
      Vision::Game.registerSceneObject(instance);
      meshes.push_back(instance);
    }
    const std::vector<TrackGeometry::Sample>& samples = geometry.samples();
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
      const TrackGeometry::Sample &a = samples[i], &b = samples[i + 1];
      mapper.appendSector(hkvVec2(a.lx, a.ly), hkvVec2(b.lx, b.ly), hkvVec2(b.rx, b.ry), hkvVec2(a.rx, a.ry));
    }
    frame();
  }

  // The buggy of the prefab (prefabs/buggy/buggy.xml): its chassis box,
  // mass and wheel places, its keep-upright force, player `player`'s human
  // input; at `position` facing `orientation` (yaw, pitch, roll).
  VantelBaseEntity* buggyAt(const hkvVec3& position, const hkvVec3& orientation, PlayerNumber::Enum player) {
    VantelBaseEntity* chassisEntity = entity(position);
    chassisEntity->SetOrientation(orientation);
    VantelCompoundInterface* compound = chassisEntity->getCompoundInterface();
    auto* owner = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
    owner->playerNumber = player;
    owner->belongsToPlayer = true;
    VantelHavokRigidBody* rb = body(chassisEntity, hkvVec3(1.6f, 2.8f, 0.6f), hkpMotion::MOTION_BOX_INERTIA,
                                    1000.0f, CollisionLayer::PlayerVehicle);
    rb->SetFriction(0.3f);
    rb->SetRestitution(0.1f);
    const hkvMat3 rotation = chassisEntity->GetRotationMatrix();
    const hkvVec3 at[4] = {
        {-0.95f, 1.05f, -0.1f}, {0.95f, 1.05f, -0.1f}, {-0.95f, -1.05f, -0.1f}, {0.95f, -1.05f, -0.1f}};
    for (int i = 0; i < 4; ++i) {
      VantelBaseEntity* w = entity(position + rotation * at[i], chassisEntity);
      w->SetOrientation(orientation);
      auto* wheel = new VantelHavokWheelComponent();
      wheel->mAxle = i / 2;
      wheel->mSide = i % 2 == 0 ? VantelHavokWheelComponent::Left : VantelHavokWheelComponent::Right;
      wheel->mWheelSteerable = i < 2;
      EXPECT_EQ(w->AddComponent(wheel), 1);
    }
    EXPECT_EQ(chassisEntity->AddComponent(new VantelHumanInput()), 1);
    auto* chassis = new VantelHavokChassis();
    chassis->mKeepUprightForce = 60.0f;
    chassis->mBoostForce = 300.0f;
    EXPECT_EQ(chassisEntity->AddComponent(chassis), 1);
    return chassisEntity;
  }

  // One frame of the game: the devices and the input manager, the game's
  // tick (the human input), the physics step and the removals.
  void gameFrame() {
    VInputDeviceManagerPC::Update();
    Vantel::fireWithoutData(Vantel::VantelCallback1);
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    frame();
  }

  // Metres along the track of the buggy; -1 off the track.
  float metresAlong(const VantelBaseEntity* buggy) const {
    const hkvVec3 p = buggy->GetPosition();
    const SectorInterpolationParams at = mapper.getSectorInterpolationFromWorldPosExact(hkvVec2(p.x, p.y));
    return at.isOnTrack() ? at.progress * mapper.totalLength : -1.0f;
  }

  // The players' throttle. The Up key: one player's keyboard, or with two
  // pad 0's trigger fully pressed for player 1 and the keyboard for player 2.
  // Part of the way: pad 0's and pad 1's triggers.
  void holdThrottle(const Throttle& throttle, bool two, bool down) {
    const bool key = throttle.trigger == 0.0f;
    input.setKey(kUpKey, down && key);
    input.setPadAxis(0, kRightTrigger, !down ? 0.0f : key ? (two ? 1.0f : 0.0f) : throttle.trigger);
    input.setPadAxis(1, kRightTrigger, down && !key ? throttle.trigger : 0.0f);
  }

  VantelStateMachine states;
  VInputBackendVirtual input;
  std::unique_ptr<VantelInputManager> inputs;
  VantelSectorMapper mapper;
  VantelPlayerManager players;
  std::vector<VSmartPtr<VisStaticMeshInstance_cl>> meshes;
  VMessageCapture capture;
};

} // namespace story_road
