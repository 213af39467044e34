// The network components: the input record on the wire, fire buttons on the
// receiving machine, the send interval, the physics state's prediction and
// pull, and the removal of an entity on the client.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "NetworkTestSupport.h"
#include "combat/DamageType.h"
#include "combat/VantelEnemyExplodeOnDie.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/app/VisionApp_cl.h"
#include "engine/io/VArchive.h"
#include "engine/testing/VArchiveRoundTrip.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelServices.h"
#include "framework/VantelTriggerShotInterfaceCaller.h"
#include "multiplayer/NetworkDataBlock.h"
#include "multiplayer/VantelNetworkInput.h"
#include "multiplayer/VantelNetworkPhysics.h"
#include "multiplayer/VantelNetworkView.h"
#include "net/BitStream.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "players/VantelInputProperty.h"
#include "replication-plugin/DataBlockInfo.h"
#include "vehicles/VantelHavokRigidBody.h"

namespace {
// Counts the weapon calls of a unit.
struct Weapons : VantelTriggerShotInterface {
  void triggerShot(int slot) override { triggers.push_back(slot); }
  void releaseShot(int slot) override { releases.push_back(slot); }
  std::vector<int> triggers, releases;
};

std::vector<unsigned char> bytesOf(const RakNet::BitStream& s) {
  return std::vector<unsigned char>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// Hands a data block to a component as the replication manager does.
void deliverBlock(IVObjectComponent* component, unsigned int id, std::vector<unsigned char> bytes,
                  std::uint64_t sender = 5) {
  DataBlockInfo info;
  info.m_iSenderGUID = sender;
  info.m_pData = bytes.empty() ? nullptr : bytes.data();
  info.m_iSize = static_cast<std::uint32_t>(bytes.size());
  info.m_iBlockID = id;
  component->MessageFunction(VRAKNET_MSG_DATABLOCK, reinterpret_cast<intptr_t>(&info), 0);
}

class NetworkComponentsTest : public SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    app = new VisionApp_cl("network components test");
    Vision::SetApplication(app);
    ASSERT_TRUE(VisPluginManager_cl::LoadEnginePlugin("vHavok")) << VisPluginManager_cl::getLastError();
    ASSERT_TRUE(Vision::Init(VisAppConfig_cl()));
  }
  void TearDown() override {
    Vision::DeInitWorld();
    SessionFixture::TearDown();
    Vision::DeInit();
    VisPluginManager_cl::UnloadAllEnginePlugins();
    Vision::SetApplication(nullptr);
  }
  VantelBaseEntity* entity(const hkvVec3& at = hkvVec3()) {
    return static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", at));
  }
  // A game entity with a dynamic unit box.
  VantelBaseEntity* boxAt(const hkvVec3& at) {
    VantelBaseEntity* e = entity(at);
    auto* body = new VantelHavokRigidBody();
    body->InitBoxRb(hkvVec3(1, 1, 1), hkvVec3(1, 1, 1), vHavokRigidBody::InitTemplate{1, -1, -1.0f});
    e->AddComponent(body);
    return e;
  }
  // A physics component that interpolates between the states it receives.
  static VantelNetworkPhysics* interpolatedPhysics() {
    auto* p = new VantelNetworkPhysics();
    p->mInterpolationMode = VantelNetworkPhysics::Interpolated;
    return p;
  }
  // The entity's body, moved by the interpolating physics component added
  // to it, which receives states (at `rate`).
  VantelNetworkPhysics* receivingPhysics(VantelBaseEntity* e,
                                         VantelNetworkPhysics::Rate rate = VantelNetworkPhysics::Full) {
    VantelNetworkPhysics* physics = interpolatedPhysics();
    e->AddComponent(physics);
    physics->configure(VantelNetworkPhysics::Receiving, rate);
    return physics;
  }
  static hkpRigidBody* bodyOf(VantelBaseEntity* e) {
    return e->Components().GetComponentOfType<VantelHavokRigidBody>()->GetHkRigidBody();
  }
  VSmartPtr<VisionApp_cl> app;
};
} // namespace

TEST_F(NetworkComponentsTest, InputRecordTravelsAs140Bits) {
  VantelNetworkInput::Record r;
  r.sequence = 0;
  r.boost = true;
  r.secondaryFire = true;
  r.steering = 1.0f;  // 0x3F800000
  r.throttle = -2.0f; // 0xC0000000
  r.time = 0.5f;      // 0x3F000000
  RakNet::BitStream s;
  VantelNetworkInput::writeRecord(s, r);
  EXPECT_EQ(s.GetNumberOfBitsUsed(), 140u);
  // Sequence, then the flags 1010 ahead of the three floats, each shifted
  // by four bits, then the reserved byte.
  const std::vector<unsigned char> expected = {0, 0, 0, 0,    0xA3, 0xF8, 0, 0, 0x0C,
                                               0, 0, 0, 0x03, 0xF0, 0,    0, 0, 0};
  EXPECT_EQ(bytesOf(s), expected);
  VantelNetworkInput::Record back;
  ASSERT_TRUE(VantelNetworkInput::readRecord(s, back));
  EXPECT_TRUE(back.boost && !back.primaryFire && back.secondaryFire && !back.flag);
  EXPECT_EQ(back.steering, 1.0f);
  EXPECT_EQ(back.throttle, -2.0f);
  RakNet::BitStream shortStream(const_cast<unsigned char*>(expected.data()), 17, false);
  EXPECT_FALSE(VantelNetworkInput::readRecord(shortStream, back));
}

TEST_F(NetworkComponentsTest, HeldFireTriggersEveryFrameAndReleasesOnce) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* car = entity();
  auto* input = new VantelNetworkInput();
  car->AddComponent(input);
  input->configure(VantelNetworkInput::Receiving);
  Weapons weapons;
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTriggerShotInterfaceCaller>(
      car->getCompoundInterface())
      ->listeners.AppendOnce(&weapons);
  auto record = [](bool primary, float steering) {
    VantelNetworkInput::Record r;
    r.primaryFire = primary;
    r.steering = steering;
    RakNet::BitStream s;
    VantelNetworkInput::writeRecord(s, r);
    return bytesOf(s);
  };
  struct Frame {
    bool primary;
    int triggers, releases;
  };
  const Frame frames[] = {{false, 0, 0}, {true, 1, 0}, {true, 2, 0}, {false, 2, 1}, {false, 2, 1}};
  VantelInputProperty* property =
      VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(car->getCompoundInterface());
  for (const Frame& f : frames) {
    deliverBlock(input, NetworkDataBlock::InputState, record(f.primary, 0.25f));
    input->update();
    EXPECT_EQ(static_cast<int>(weapons.triggers.size()), f.triggers);
    EXPECT_EQ(static_cast<int>(weapons.releases.size()), f.releases);
  }
  EXPECT_EQ(property->steering, 0.25f);
  // A short record changes nothing.
  deliverBlock(input, NetworkDataBlock::InputState, {1, 2, 3});
  EXPECT_EQ(property->steering, 0.25f);
  EXPECT_TRUE(capture.saw("too short"));
}

TEST_F(NetworkComponentsTest, NothingHappensBeforeASessionRole) {
  VantelBaseEntity* car = entity();
  auto* input = new VantelNetworkInput();
  car->AddComponent(input);
  input->configure(VantelNetworkInput::Receiving);
  VantelNetworkInput::Record r;
  r.steering = 0.5f;
  RakNet::BitStream s;
  VantelNetworkInput::writeRecord(s, r);
  deliverBlock(input, NetworkDataBlock::InputState, bytesOf(s));
  EXPECT_EQ(VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(car->getCompoundInterface())
                ->steering,
            0.0f);
}

TEST_F(NetworkComponentsTest, InputIsSentOncePerInterval) {
  connectPeers();
  VRakNetManager& net = VRakNetManager::GlobalManager();
  net.SetNetType(VNT_Server);
  net.m_Context.m_iUpdateIntervalMS = 33;
  VantelBaseEntity* car = entity();
  car->AddComponent(new VantelNetworkView());
  auto* input = new VantelNetworkInput();
  car->AddComponent(input);
  input->configure(VantelNetworkInput::Sending);
  struct Step {
    std::int64_t time;
    int sent;
  };
  // The first update sends at once; then one record per 33 ms.
  // A clock set back (the session's clock taken over) sends at once and
  // counts from there.
  const Step steps[] = {{1000, 1}, {1032, 1}, {1033, 2}, {1034, 2}, {1066, 3}, {500, 4}, {532, 4}, {533, 5}};
  auto blocks = [&] {
    int n = 0;
    for (const auto& p : there.log)
      n += !p.empty() && p[0] == 134;
    return n;
  };
  SendClock clock;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.time);
    clock.at(step.time);
    input->update();
    pumpUntil(here, there, [&] { return blocks() >= step.sent; });
    for (int i = 0; i < 20; ++i) {
      there.pump();
      RakSleep(1);
    }
    EXPECT_EQ(blocks(), step.sent);
  }
}

TEST_F(NetworkComponentsTest, ExtrapolationLooksAheadByTheClampedPing) {
  struct Case {
    int ping;
    float seconds;
  };
  for (const Case& c :
       {Case{-1, 0.016f}, Case{5, 0.016f}, Case{16, 0.016f}, Case{80, 0.08f}, Case{300, 0.12f}})
    EXPECT_FLOAT_EQ(VantelNetworkPhysics::predictionSeconds(c.ping), c.seconds) << c.ping;
  VantelNetworkPhysics::State s;
  s.position = hkVector4(1, 2, 3);
  s.linearVelocity = hkVector4(10, 0, -5);
  const VantelNetworkPhysics::State ahead = VantelNetworkPhysics::extrapolate(s, 0.1f);
  EXPECT_FLOAT_EQ(ahead.position.x, 2.0f);
  EXPECT_FLOAT_EQ(ahead.position.z, 2.5f);
  // No spin: the rotation stays.
  EXPECT_FLOAT_EQ(ahead.rotation.w, 1.0f);
}

TEST_F(NetworkComponentsTest, InterpolatedBodyMovesTwoStepsWorthAndTakesTheVelocities) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* car = boxAt(hkvVec3(0, 0, 10));
  VantelNetworkPhysics* physics = receivingPhysics(car);
  hkpRigidBody* body = bodyOf(car);
  ASSERT_NE(body, nullptr);
  const hkVector4 start = body->getPosition();
  auto received = [&](float dx, float vx) {
    VantelNetworkPhysics::State s;
    s.position = hkVector4(start.x + dx, start.y, start.z);
    s.linearVelocity = hkVector4(vx, 0, 0);
    RakNet::BitStream out;
    VantelNetworkPhysics::writeState(out, s);
    EXPECT_EQ(out.GetNumberOfBytesUsed(), 52u);
    return bytesOf(out);
  };
  // Two records within one step: only the second counts.
  deliverBlock(physics, NetworkDataBlock::PhysicsState, received(5.0f, 7.0f));
  deliverBlock(physics, NetworkDataBlock::PhysicsState, received(1.0f, 3.0f));
  physics->step(1.0f / 60.0f);
  EXPECT_NEAR(body->getPosition().x - start.x, 1.0f / 30.0f, 1e-5f);
  EXPECT_FLOAT_EQ(body->getLinearVelocity().x, 3.0f);
  // Each record is applied once.
  physics->step(1.0f / 60.0f);
  EXPECT_NEAR(body->getPosition().x - start.x, 1.0f / 30.0f, 1e-5f);
}

TEST_F(NetworkComponentsTest, TheClientRemovesAnEntityTheHostRemoved) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* enemy = entity();
  auto* view = new VantelNetworkView();
  enemy->AddComponent(view);
  deliverBlock(view, NetworkDataBlock::RemoveEntity, {});
  EXPECT_TRUE(enemy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
}

// A state that no body can have (a damaged or forged record) is dropped
// with a warning and moves nothing; a plausible one goes on, its rotation
// made a unit quaternion.
TEST_F(NetworkComponentsTest, ImplausiblePhysicsStatesAreDropped) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* car = boxAt(hkvVec3(0, 0, 10));
  VantelNetworkPhysics* physics = receivingPhysics(car);
  hkpRigidBody* body = bodyOf(car);
  const hkVector4 start = body->getPosition();
  struct Case {
    const char* name;
    std::function<void(VantelNetworkPhysics::State&)> damage;
    bool used;
  };
  const float nan = std::nanf("");
  const std::vector<Case> cases = {
      {"a position of no number", [&](auto& s) { s.position.x = nan; }, false},
      {"a position outside the world", [](auto& s) { s.position.y = 3.0e7f; }, false},
      {"an endless speed", [](auto& s) { s.linearVelocity.z = -std::numeric_limits<float>::infinity(); }, false},
      {"a spin of no number", [&](auto& s) { s.angularVelocity.x = nan; }, false},
      {"a zero rotation", [](auto& s) { s.rotation = hkQuaternion(0, 0, 0, 0); }, false},
      {"a rotation twice too long", [](auto& s) { s.rotation = hkQuaternion(0, 0, 0, 2); }, false},
      {"a rotation a little long", [](auto& s) { s.rotation = hkQuaternion(0, 0, 0, 1.01f); }, true},
      {"a sound state", [](auto&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.warnings.clear();
    VantelNetworkPhysics::State s;
    s.position = hkVector4(start.x + 1.0f, start.y, start.z);
    c.damage(s);
    RakNet::BitStream out;
    VantelNetworkPhysics::writeState(out, s);
    physics->stateReceived = false;
    deliverBlock(physics, NetworkDataBlock::PhysicsState, bytesOf(out));
    EXPECT_EQ(physics->stateReceived, c.used);
    EXPECT_EQ(capture.saw("holds values no body has"), !c.used);
    if (c.used)
      EXPECT_NEAR(physics->state.rotation.w, 1.0f, 1e-6f);
  }
  physics->stateReceived = false;
  physics->step(1.0f / 60.0f);
  EXPECT_TRUE(std::isfinite(body->getPosition().x));
}

// A body that went far from the other machine's (lost records, a crash here
// that did not happen there) is set onto the received state: no drift
// outlasts one record. A small difference is pulled in as before.
TEST_F(NetworkComponentsTest, ABodyFarFromTheReceivedStateIsSetOntoIt) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* car = boxAt(hkvVec3(0, 0, 10));
  VantelNetworkPhysics* physics = receivingPhysics(car);
  hkpRigidBody* body = bodyOf(car);
  const hkVector4 start = body->getPosition();
  for (float off : {VantelNetworkPhysics::SNAP_DISTANCE * 0.5f, 311.0f}) {
    SCOPED_TRACE(off);
    const hkVector4 from = body->getPosition();
    VantelNetworkPhysics::State s;
    s.position = hkVector4(from.x + off, start.y, start.z);
    s.rotation = hkQuaternion(0, 0, 0.6f, 0.8f);
    RakNet::BitStream out;
    VantelNetworkPhysics::writeState(out, s);
    deliverBlock(physics, NetworkDataBlock::PhysicsState, bytesOf(out));
    physics->step(1.0f / 60.0f);
    const float moved = body->getPosition().x - from.x;
    if (off > VantelNetworkPhysics::SNAP_DISTANCE) {
      EXPECT_NEAR(moved, off, 1e-3f);
      EXPECT_NEAR(body->getRotation().z, 0.6f, 1e-4f);
    } else {
      EXPECT_NEAR(moved, off / 30.0f, 1e-3f);
    }
  }
}

// Controls from the other machine stay within the controls' range; a record
// that steers by no number is dropped.
TEST_F(NetworkComponentsTest, ReceivedControlsStayInTheirRange) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Server);
  VantelBaseEntity* car = entity();
  auto* input = new VantelNetworkInput();
  car->AddComponent(input);
  input->configure(VantelNetworkInput::Receiving);
  auto* controls = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(car->getCompoundInterface());
  struct Case {
    float steering, throttle;
    bool used;
    float steered, throttled;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case& c : {Case{0.5f, -0.25f, true, 0.5f, -0.25f}, Case{5.0f, -40.0f, true, 1.0f, -1.0f},
                        Case{std::nanf(""), 0.0f, false, 0.0f, 0.0f}, Case{0.0f, inf, false, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.steering);
    controls->steering = 0.0f;
    controls->throttle = 0.0f;
    VantelNetworkInput::Record record;
    record.steering = c.steering;
    record.throttle = c.throttle;
    RakNet::BitStream out;
    VantelNetworkInput::writeRecord(out, record);
    deliverBlock(input, NetworkDataBlock::InputState, bytesOf(out));
    EXPECT_EQ(controls->steering, c.steered);
    EXPECT_EQ(controls->throttle, c.throttled);
  }
}

// The network components' archives: each round-trips, and a version byte
// of another export is fatal for the view and the input component, while
// the physics component reads every version (its mode came with version 3)
// and the view's base ignores its own byte.
TEST_F(NetworkComponentsTest, ArchivesOfOtherVersionsAreRefusedOrReadAsTheirVersionSays) {
  auto text = [](const char* who) {
    return std::string("Fehler beim laden eines ") + who +
           "! Der Export wurde mit einer alten Version gemacht, es muss neu exportiert werden!";
  };
  struct Case {
    const char* name;
    std::function<IVObjectComponent*()> make;
    std::size_t fromEnd;    // where the changed byte lies, counted from the end
    std::uint8_t written;   // the byte as written
    std::uint8_t changedTo; // and as loaded
    std::string fatal;      // empty: loads
    std::size_t cut = 0;    // bytes left off the end before loading
  };
  const std::vector<Case> cases = {
      {"view", [] { return new VantelNetworkView(); }, 1, 0, 0, ""},
      {"view of another version", [] { return new VantelNetworkView(); }, 1, 0, 1, text("VantelNetworkView")},
      {"view whose base has another version", [] { return new VantelNetworkView(); }, 1 + 8 + 1, 0, 9, ""},
      {"input", [] { return new VantelNetworkInput(); }, 1, 2, 2, ""},
      {"input of version 1", [] { return new VantelNetworkInput(); }, 1, 2, 1, text("VantelNetworkInput")},
      {"input of version 3", [] { return new VantelNetworkInput(); }, 1, 2, 3, text("VantelNetworkInput")},
      {"physics", interpolatedPhysics, 5, 3, 3, ""},
      {"physics of a later version", interpolatedPhysics, 5, 3, 9, ""},
      {"physics of version 2, without a mode", interpolatedPhysics, 5, 3, 2, "", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VSmartPtr<IVObjectComponent> original = c.make();
    std::vector<unsigned char> bytes;
    ASSERT_NO_FATAL_FAILURE(writeToArchive(*original, bytes));
    ASSERT_GE(bytes.size(), c.fromEnd);
    EXPECT_EQ(bytes[bytes.size() - c.fromEnd], c.written);
    bytes[bytes.size() - c.fromEnd] = c.changedTo;
    bytes.resize(bytes.size() - c.cut);
    capture.clear();
    const VArchiveReadBack copy = readFromArchive(*original, bytes.data(), bytes.size());
    EXPECT_EQ(copy.hasError, !c.fatal.empty());
    if (c.fatal.empty()) {
      EXPECT_TRUE(capture.fatals.empty());
    } else {
      ASSERT_EQ(capture.fatals.size(), 1u);
      EXPECT_EQ(capture.fatals[0], c.fatal);
    }
    if (auto* physics = dynamic_cast<VantelNetworkPhysics*>(copy.object.GetPtr()))
      EXPECT_EQ(physics->mInterpolationMode,
                c.changedTo > 2 ? VantelNetworkPhysics::Interpolated : VantelNetworkPhysics::Extrapolated);
  }
}

// The reduced records of the host's own vehicles: a state in 32 bytes and
// controls in 3, as close to the full values as their steps allow, with
// what 16 and 8 bits cannot hold clamped, and a cut record refused.
TEST_F(NetworkComponentsTest, ReducedRecordsCarryTheValuesToTheirSteps) {
  VantelNetworkPhysics::State s;
  s.position = hkVector4(1234.567f, -8.25f, 0.001f);
  s.rotation = hkQuaternion(0.0f, 0.6f, 0.0f, 0.8f);
  s.linearVelocity = hkVector4(12.345f, -400.0f, 0.004f);
  s.angularVelocity = hkVector4(-1.2345f, 50.0f, 0.0f);
  RakNet::BitStream out;
  VantelNetworkPhysics::writeReducedState(out, s);
  EXPECT_EQ(out.GetNumberOfBytesUsed(), 32u);
  VantelNetworkPhysics::State back;
  ASSERT_TRUE(VantelNetworkPhysics::readReducedState(out, back));
  EXPECT_EQ(back.position.x, 1234.567f); // positions travel whole
  EXPECT_EQ(back.position.z, 0.001f);
  EXPECT_NEAR(back.rotation.y, 0.6f, 1e-4f);
  EXPECT_NEAR(back.rotation.w, 0.8f, 1e-4f);
  EXPECT_NEAR(back.linearVelocity.x, 12.35f, 1e-4f);
  EXPECT_NEAR(back.linearVelocity.y, -327.67f, 1e-3f); // clamped
  EXPECT_EQ(back.linearVelocity.z, 0.0f);
  EXPECT_NEAR(back.angularVelocity.x, -1.235f, 1e-4f);
  EXPECT_NEAR(back.angularVelocity.y, 32.767f, 1e-4f); // clamped
  EXPECT_TRUE(VantelNetworkPhysics::isPlausible(back));
  const std::vector<unsigned char> bytes = bytesOf(out);
  RakNet::BitStream cut(const_cast<unsigned char*>(bytes.data()), 31, false);
  EXPECT_FALSE(VantelNetworkPhysics::readReducedState(cut, back));

  struct Controls {
    bool boost, primary, secondary, flag;
    float steering, throttle;
    std::uint8_t buttons;
    float steeringBack, throttleBack;
  };
  for (const Controls& c : {Controls{true, false, true, false, 0.5f, -1.0f, 0x05, 64 / 127.0f, -1.0f},
                            Controls{false, true, false, true, 0.0f, 1.0f, 0x0A, 0.0f, 1.0f},
                            Controls{false, false, false, false, -3.0f, 7.0f, 0x00, -1.0f, 1.0f},
                            Controls{true, true, true, true, std::nanf(""), 0.01f, 0x0F, 0.0f, 1 / 127.0f}}) {
    SCOPED_TRACE(c.buttons);
    VantelNetworkInput::Record r;
    r.boost = c.boost;
    r.primaryFire = c.primary;
    r.secondaryFire = c.secondary;
    r.flag = c.flag;
    r.steering = c.steering;
    r.throttle = c.throttle;
    RakNet::BitStream record;
    VantelNetworkInput::writeReducedRecord(record, r);
    ASSERT_EQ(record.GetNumberOfBytesUsed(), 3u);
    EXPECT_EQ(record.GetData()[0], c.buttons);
    VantelNetworkInput::Record got;
    ASSERT_TRUE(VantelNetworkInput::readReducedRecord(record, got));
    EXPECT_EQ(got.boost, c.boost);
    EXPECT_EQ(got.primaryFire, c.primary);
    EXPECT_EQ(got.secondaryFire, c.secondary);
    EXPECT_EQ(got.flag, c.flag);
    EXPECT_FLOAT_EQ(got.steering, c.steeringBack);
    EXPECT_FLOAT_EQ(got.throttle, c.throttleBack);
  }

  // On the receiving side a cut record changes nothing.
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  VantelBaseEntity* enemy = entity();
  auto* input = new VantelNetworkInput();
  enemy->AddComponent(input);
  input->configure(VantelNetworkInput::Receiving, VantelNetworkInput::Reduced);
  auto* controls = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(enemy->getCompoundInterface());
  deliverBlock(input, NetworkDataBlock::InputStateReduced, {0x02, 0x40});
  EXPECT_EQ(controls->primaryFire, 0);
  EXPECT_TRUE(capture.saw("too short"));
  deliverBlock(input, NetworkDataBlock::InputStateReduced, {0x02, 0x40, 0x81});
  EXPECT_EQ(controls->primaryFire, 1);
  EXPECT_FLOAT_EQ(controls->steering, 64 / 127.0f);
  EXPECT_FLOAT_EQ(controls->throttle, -1.0f);
}

namespace {
// The host's side of networked entities: what each sends through a
// recording peer while the frame clock runs.
struct HostedUnit {
  VantelBaseEntity* entity = nullptr;
  VantelNetworkInput* input = nullptr;
  VantelNetworkPhysics* physics = nullptr;
  VantelInputProperty* controls = nullptr;
  hkpRigidBody* body = nullptr;

  void frame(float dt) {
    physics->step(dt);
    input->update();
  }
  void move(const hkVector4& velocity, const hkVector4& spin) {
    vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
    if (module)
      module->MarkForWrite();
    body->setLinearVelocity(velocity);
    body->setAngularVelocity(spin);
    if (module)
      module->UnmarkForWrite();
  }
};

std::size_t messageBytes(const RecordingPeer& peer) {
  std::size_t n = 0;
  for (const auto& s : peer.sent)
    n += s.bytes.size();
  return n;
}
} // namespace

class HostedUnitsTest : public NetworkComponentsTest {
protected:
  void SetUp() override {
    NetworkComponentsTest::SetUp();
    VRakNetManager& net = VRakNetManager::GlobalManager();
    net.SetNetType(VNT_Server);
    net.m_Context.m_iUpdateIntervalMS = 33;
    net.m_pRakPeer = &recorder;
    clock.at(1000);
  }
  // A player's buggy as the player manager sets it up, or a vehicle the
  // host spawned and replicated.
  HostedUnit buggy(const hkvVec3& at) {
    HostedUnit u = unit(at);
    u.entity->AddComponent(new VantelNetworkView());
    u.input = new VantelNetworkInput();
    u.entity->AddComponent(u.input);
    u.input->configure(VantelNetworkInput::Sending);
    u.physics = new VantelNetworkPhysics();
    u.entity->AddComponent(u.physics);
    u.physics->configure(VantelNetworkPhysics::Sending);
    return u;
  }
  HostedUnit spawned(const hkvVec3& at) {
    HostedUnit u = unit(at);
    Vantel::replicateSpawnedPrefab(u.entity, "prefabs/enemy.vprefab", 0.0f);
    u.input = u.entity->Components().GetComponentOfType<VantelNetworkInput>();
    u.physics = u.entity->Components().GetComponentOfType<VantelNetworkPhysics>();
    return u;
  }
  HostedUnit unit(const hkvVec3& at) {
    HostedUnit u;
    u.entity = boxAt(at);
    u.body = bodyOf(u.entity);
    u.controls = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(u.entity->getCompoundInterface());
    return u;
  }
  // One frame of 1/60 s on the frame clock.
  void tick() {
    clock.clock.advance(1.0 / 60.0);
    ++frames;
  }

  RecordingPeer recorder;
  SendClock clock;
  long frames = 0;
};

// What the host sends per second of play with its buggy and N enemies
// alive, each moving and steering differently in every frame (the worst
// case): it stays within the netplay bar of 8 KB per second and direction.
TEST_F(HostedUnitsTest, TheHostsRecordsWithEnemiesStayWithinTheNetplayBar) {
  constexpr double kBar = 8.0 * 1024.0;
  constexpr int kSeconds = 10;
  for (int enemies : {1, 3, 6}) {
    SCOPED_TRACE(enemies);
    std::vector<HostedUnit> units = {buggy(hkvVec3(0, 0, 0))};
    for (int i = 0; i < enemies; ++i) {
      units.push_back(spawned(hkvVec3(10.0f * (i + 1), 0, 0)));
      ASSERT_NE(units.back().physics, nullptr);
      ASSERT_NE(units.back().input, nullptr);
    }
    recorder.sent.clear();
    for (int f = 0; f < kSeconds * 60; ++f) {
      tick();
      for (std::size_t i = 0; i < units.size(); ++i) {
        const float t = static_cast<float>(f) / 60.0f + static_cast<float>(i);
        units[i].move(hkVector4(8.0f * std::cos(t), 8.0f * std::sin(t), 0.5f), hkVector4(0, 0, std::sin(t)));
        units[i].controls->steering = std::sin(3.0f * t);
        units[i].controls->throttle = 0.5f + 0.5f * std::cos(t);
        units[i].controls->primaryFire = (f / 45) % 2;
        units[i].frame(1.0f / 60.0f);
      }
    }
    const double perSecond = static_cast<double>(messageBytes(recorder)) / kSeconds;
    const double perEnemy =
        static_cast<double>(recorder.blocks(NetworkDataBlock::PhysicsStateReduced).size() * (17 + 32) +
                            recorder.blocks(NetworkDataBlock::InputStateReduced).size() * (17 + 3)) /
        kSeconds / enemies;
    std::printf("the host's buggy and %d enemies: %.0f B per second of play (%.0f B per enemy)\n", enemies,
                perSecond, perEnemy);
    EXPECT_LE(perSecond, kBar);
    // The buggy goes at the full rate, 30 records of each kind a second
    // (the first state one interval after the start); each moving enemy's
    // state ten times a second.
    auto perSecondOf = [&](NetworkDataBlock::Enum id) {
      return static_cast<double>(recorder.blocks(id).size()) / kSeconds;
    };
    EXPECT_NEAR(perSecondOf(NetworkDataBlock::PhysicsState), 30.0, 0.15);
    EXPECT_NEAR(perSecondOf(NetworkDataBlock::InputState), 30.0, 0.15);
    EXPECT_NEAR(perSecondOf(NetworkDataBlock::PhysicsStateReduced) / enemies, 10.0, 0.15);
    for (HostedUnit& u : units)
      u.entity->Remove();
    Vision::Game.ProcessMessageQueue();
  }
}

// A vehicle the host drives goes at the reduced rate: its state ten times
// a second while it moves and twice a second while it rests; its controls
// when they change (a button at once, steering and throttle at most five
// times a second) and twice a second when they do not.
TEST_F(HostedUnitsTest, ReducedRecordsGoWhenTheyChange) {
  HostedUnit enemy = spawned(hkvVec3(0, 0, 0));
  ASSERT_NE(enemy.physics, nullptr);
  ASSERT_NE(enemy.input, nullptr);
  EXPECT_EQ(enemy.physics->rate, VantelNetworkPhysics::Reduced);
  EXPECT_EQ(enemy.input->rate, VantelNetworkInput::Reduced);
  struct Phase {
    const char* name;
    int frames;
    bool moving;
    std::function<void(int frame, VantelInputProperty&)> drive;
    int states[2];   // reduced states sent during the phase, at least and at most
    int controls[2]; // reduced control records
  };
  const auto still = [](int, VantelInputProperty&) {};
  const Phase phases[] = {
      {"moving, controls unchanged", 120, true, still, {19, 20}, {4, 5}},
      {"resting, controls unchanged", 180, false, still, {6, 7}, {6, 6}},
      {"resting, steering every frame", 120, false,
       [](int f, VantelInputProperty& c) { c.steering = 0.5f * std::sin(f * 0.3f); }, {4, 4}, {10, 10}},
      {"resting, a button", 2, false, [](int, VantelInputProperty& c) { c.primaryFire = 1; }, {0, 1}, {1, 1}},
  };
  for (int f = 0; f < 60; ++f) { // the first records
    tick();
    enemy.move(hkVector4(5, 0, 0), hkVector4(0, 0, 0));
    enemy.frame(1.0f / 60.0f);
  }
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.name);
    recorder.sent.clear();
    for (int f = 0; f < p.frames; ++f) {
      tick();
      enemy.move(p.moving ? hkVector4(5, 0, 0) : hkVector4(0, 0, 0), hkVector4(0, 0, 0));
      p.drive(f, *enemy.controls);
      enemy.frame(1.0f / 60.0f);
    }
    const auto states = recorder.blocks(NetworkDataBlock::PhysicsStateReduced).size();
    const auto controls = recorder.blocks(NetworkDataBlock::InputStateReduced);
    EXPECT_GE(states, static_cast<std::size_t>(p.states[0]));
    EXPECT_LE(states, static_cast<std::size_t>(p.states[1]));
    EXPECT_GE(controls.size(), static_cast<std::size_t>(p.controls[0]));
    EXPECT_LE(controls.size(), static_cast<std::size_t>(p.controls[1]));
    EXPECT_EQ(recorder.blocks(NetworkDataBlock::PhysicsState).size() +
                  recorder.blocks(NetworkDataBlock::InputState).size(),
              0u);
    if (!controls.empty())
      EXPECT_EQ(controls.back().bytes[0] & 2, enemy.controls->primaryFire ? 2 : 0);
  }
}

// The receiving side of the reduced rate follows the last state moved
// forward by its age (at most MAX_FOLLOW_SECONDS) in every step, and takes
// the record's velocities once: in between the body moves on its own.
TEST_F(NetworkComponentsTest, AFollowedBodyIsPulledTowardsWhereTheHostsBodyIsByNow) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  SendClock clock;
  clock.at(5000);
  VantelBaseEntity* enemy = boxAt(hkvVec3(0, 0, 10));
  VantelNetworkPhysics* physics = receivingPhysics(enemy, VantelNetworkPhysics::Reduced);
  hkpRigidBody* body = bodyOf(enemy);
  const hkVector4 start = body->getPosition();
  struct Case {
    int ageMS;
    float target; // metres ahead of the start the pull aims at
  };
  std::int64_t now = 5000;
  for (const Case& c : {Case{0, 1.0f}, Case{50, 1.5f}, Case{1000, 1.0f + 10.0f * 0.3f}}) {
    SCOPED_TRACE(c.ageMS);
    body->setPosition(start);
    body->setLinearVelocity(hkVector4(0, 0, 0));
    VantelNetworkPhysics::State s;
    s.position = hkVector4(start.x + 1.0f, start.y, start.z);
    s.linearVelocity = hkVector4(10.0f, 0, 0);
    RakNet::BitStream out;
    VantelNetworkPhysics::writeReducedState(out, s);
    deliverBlock(physics, NetworkDataBlock::PhysicsStateReduced, bytesOf(out));
    now += c.ageMS;
    clock.at(now);
    physics->step(1.0f / 60.0f);
    EXPECT_NEAR(body->getPosition().x - start.x, c.target / 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body->getLinearVelocity().x, 10.0f);
    // The next step pulls again, from where the body is, and leaves its
    // velocity alone.
    body->setLinearVelocity(hkVector4(2.0f, 0, 0));
    const float before = body->getPosition().x;
    physics->step(1.0f / 60.0f);
    EXPECT_GT(body->getPosition().x, before);
    EXPECT_FLOAT_EQ(body->getLinearVelocity().x, 2.0f);
  }
}

// A receiving body whose records stop coming (lost on a bad link) holds
// where it was last seen, still, at either rate: left to itself it would
// drive on with the last controls, leave the road and fall through the
// world. The next record takes it over again.
TEST_F(NetworkComponentsTest, ABodyWithoutFreshStatesHoldsWhereItWasLastSeen) {
  VRakNetManager::GlobalManager().SetNetType(VNT_Client);
  SendClock clock;
  for (const VantelNetworkPhysics::Rate rate : {VantelNetworkPhysics::Full, VantelNetworkPhysics::Reduced}) {
    SCOPED_TRACE(rate == VantelNetworkPhysics::Full ? "full rate" : "reduced rate");
    std::int64_t now = 5000;
    clock.at(now);
    VantelBaseEntity* buggy = boxAt(hkvVec3(0, 0, 10));
    auto* physics = new VantelNetworkPhysics();
    physics->mInterpolationMode = VantelNetworkPhysics::Interpolated;
    buggy->AddComponent(physics);
    physics->configure(VantelNetworkPhysics::Receiving, rate);
    hkpRigidBody* body = bodyOf(buggy);
    const hkVector4 start = body->getPosition();
    auto deliver = [&](float x) {
      VantelNetworkPhysics::State s;
      s.position = hkVector4(x, start.y, start.z);
      s.linearVelocity = hkVector4(10.0f, 0, 0);
      RakNet::BitStream out;
      if (rate == VantelNetworkPhysics::Full)
        VantelNetworkPhysics::writeState(out, s);
      else
        VantelNetworkPhysics::writeReducedState(out, s);
      deliverBlock(physics,
                   rate == VantelNetworkPhysics::Full ? NetworkDataBlock::PhysicsState
                                                      : NetworkDataBlock::PhysicsStateReduced,
                   bytesOf(out));
    };
    deliver(start.x + 1.0f);
    physics->step(1.0f / 60.0f);
    // Within the hold time the body keeps its own motion.
    now += VantelNetworkPhysics::HOLD_AFTER_MS;
    clock.at(now);
    body->setPosition(hkVector4(start.x + 3.0f, start.y, start.z - 2.0f));
    body->setLinearVelocity(hkVector4(10.0f, 0, -9.0f));
    physics->step(1.0f / 60.0f);
    EXPECT_GT(body->getLinearVelocity().x, 0.0f);
    // Past it the body is where it was last seen, still, however far it
    // went on its own since, for as long as nothing comes.
    for (int i = 0; i < 3; ++i) {
      now += 500;
      clock.at(now);
      body->setPosition(hkVector4(start.x + 8.0f, start.y, start.z - 50.0f * (i + 1)));
      body->setLinearVelocity(hkVector4(10.0f, 0, -30.0f));
      physics->step(1.0f / 60.0f);
      EXPECT_NEAR(body->getPosition().x, start.x + 1.0f, 1e-3f);
      EXPECT_NEAR(body->getPosition().z, start.z, 1e-3f);
      EXPECT_EQ(body->getLinearVelocity().x, 0.0f);
      EXPECT_EQ(body->getLinearVelocity().z, 0.0f);
    }
    // A fresh record: the body follows the records again.
    deliver(start.x + 2.0f);
    physics->step(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(body->getLinearVelocity().x, 10.0f);
  }
}

// Nothing networked falls without end, and a copy that dies moves by its own
// physics from then on, as the other machine's entity does. Each row is an
// entity with a network view on one machine, and whether it dies; it is put
// where it starts (falling, when below the level's death height), and the
// world steps. A body below the death height stops where it was first seen
// below it, until it is put back above; a copy the other machine's states
// move goes where they put it.
TEST_F(NetworkComponentsTest, NothingNetworkedFallsWithoutEndAndAWreckMovesByItself) {
  enum Kind { EnemyCopy, Copy, OwnBuggy };
  struct Case {
    const char* name;
    VNetType_e netType;
    Kind kind;
    bool dies;
    bool below; // starts below the death height, falling
    bool held;
  };
  const Case cases[] = {
      {"an enemy's wreck on the joiner", VNT_Client, EnemyCopy, true, false, false},
      {"a copy's wreck below the death height", VNT_Client, Copy, true, true, true},
      {"a copy the host's states put back", VNT_Client, Copy, false, true, false},
      {"the joiner's own buggy below the death height", VNT_Client, OwnBuggy, false, true, true},
      {"the host's wrecked buggy below the death height", VNT_Server, OwnBuggy, true, true, true},
  };
  vHavokPhysicsModule* world = vHavokPhysicsModule::GetInstance();
  ASSERT_NE(world, nullptr);
  auto step = [&] {
    world->RunPhysics(1.0f / 60.0f);
    world->FetchPhysicsResults();
    Vantel::fireWithoutData(Vantel::VantelAfterHavokUpdateCallback);
  };
  const float deathHeight = players.getDeathHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VRakNetManager::GlobalManager().SetNetType(c.netType);
    VantelBaseEntity* unit = boxAt(hkvVec3(0, 0, 10));
    unit->SetObjectKey("racingtub_lvl1");
    auto* view = new VantelNetworkView();
    unit->AddComponent(view);
    VantelNetworkPhysics* physics = nullptr;
    if (c.kind == OwnBuggy) {
      physics = new VantelNetworkPhysics();
      unit->AddComponent(physics);
      physics->configure(VantelNetworkPhysics::Sending);
    } else {
      physics = receivingPhysics(unit);
    }
    if (c.kind == EnemyCopy)
      unit->AddComponent(new VantelEnemyExplodeOnDie());
    hkpRigidBody* body = bodyOf(unit);
    const float startZ = c.below ? deathHeight - 5.0f : 10.0f;
    // What the other machine says of a copy: it is at its start, or (once
    // it fell) back on the road.
    auto deliver = [&](float z) {
      VantelNetworkPhysics::State s;
      s.position = hkVector4(0, 0, z);
      RakNet::BitStream out;
      VantelNetworkPhysics::writeState(out, s);
      deliverBlock(physics, NetworkDataBlock::PhysicsState, bytesOf(out));
    };
    if (c.kind != OwnBuggy) {
      deliver(startZ);
      step();
    }
    if (c.dies) {
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
          VantelBaseEntity::findOrCreateCompoundInterface(unit))
          ->callOnDie(DamageType::Any, DamageType::NoPlayerSource);
      // Its physics is no longer networked.
      EXPECT_EQ(unit->Components().GetComponentOfType<VantelNetworkPhysics>(), nullptr);
    }
    if (c.below) {
      body->setPosition(hkVector4(0, 0, startZ));
      body->setLinearVelocity(hkVector4(0, 0, -30.0f));
    }
    const hkVector4 spot = body->getPosition();
    step();
    const hkVector4 first = body->getPosition();
    for (int i = 0; i < 30; ++i) {
      if (!c.dies && c.kind == Copy)
        deliver(0.0f);
      step();
    }
    const hkVector4 last = body->getPosition();
    EXPECT_EQ(view->isHeldBelowDeathHeight(), c.held);
    if (c.held) {
      EXPECT_LT(first.z, deathHeight);
      EXPECT_FLOAT_EQ(last.z, first.z) << "it fell on";
      EXPECT_EQ(body->getLinearVelocity().z, 0.0f);
      // Put back above the death height, it moves by itself again.
      body->setPosition(hkVector4(0, 0, 0));
      step();
      step();
      EXPECT_FALSE(view->isHeldBelowDeathHeight());
      EXPECT_LT(body->getPosition().z, 0.0f);
    } else if (c.dies) {
      EXPECT_GT(std::fabs(last.z - spot.z) + std::fabs(last.x - spot.x), 1.0f) << "it stayed at its death spot";
    } else {
      EXPECT_GT(last.z, deathHeight) << "it did not follow the host's states";
    }
    unit->Remove();
    Vision::Game.ProcessMessageQueue();
  }
}
