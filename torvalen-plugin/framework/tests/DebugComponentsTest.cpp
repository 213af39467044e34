// The level designer's debug components: moving an entity with the keypad,
// moving it along the track in track coordinates with the exact query's
// check printed beside it, the buggy's speed line, and their archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/input/VisKey_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/world/IVisGameRenderHook.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/DebugComponents.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "players/VantelSectorMapper.h"
#include "vehicles/VantelChassisInfoProperty.h"

namespace {

// The keypad's 8, 2, 4 and 6, the key 2, keypad + and -.
constexpr unsigned kUp = 28, kDown = 29, kLeft = 30, kRight = 31, kFast = 2, kTurnLeft = 67, kTurnRight = 86;

// Projects every point straight onto the screen (x, y) so that printed
// texts can be found by where they stand.
struct FlatProjection : IVisGameRenderHook {
  // Copies x and y unchanged, so an entity at world (0, 50) prints at screen (0, 50), and a text's
  // offsets can be checked directly.
  bool Project2D(const hkvVec3& p, float& x, float& y) override {
    x = p.x;
    y = p.y;
    return true;
  }
  void DrawSingleLine(const hkvVec3&, const hkvVec3&, VColorRef, const VSimpleRenderState_t*, float) override {}
  void HandleAllLightSources(float) override {}
  void HandleNodeTransitions() override {}
};

// Every test gets a new VantelBaseEntity, a clean key and message state, and the flat projection
// installed as the game's render hook.
class DebugComponents : public ::testing::Test {
protected:
  void SetUp() override {
    // The previous hook is saved so TearDown can put it back for the tests that run after these.
    previousHook = Vision::Game.GetRenderHook();
    Vision::Game.SetRenderHook(&projection);
    Vision::Key.reset();
    Vision::Message.clear();
    entity = new VantelBaseEntity();
  }
  // The entity is dropped first, while the hook and the mapper it may use still exist; then the
  // keys, the messages and the hook are restored.
  void TearDown() override {
    entity = nullptr;
    Vision::Key.reset();
    Vision::Message.clear();
    Vision::Game.SetRenderHook(previousHook);
    // Tests that build a track leave a global mapper behind. Deleting it and setting it to null
    // gives every later test, including the one without a track, no mapper at all.
    delete VantelSectorMapper::sGlobalManager;
    VantelSectorMapper::sGlobalManager = nullptr;
  }

  // Clears every key before pressing the given ones, so keys held by an earlier call don't linger.
  // The frame is then latched, so components see exactly this set on their next tick.
  void hold(std::initializer_list<unsigned> keys) {
    Vision::Key.reset();
    for (unsigned key : keys)
      Vision::Key.setKeyDown(key, true);
    Vision::Key.latchFrame();
  }

  // A straight road of 100 units along +y, 10 wide (x from -5 on its left
  // edge to 5 on its right), in two sectors of 40 and 60.
  static void straightTrack() {
    // The mapper is global, and the components read it from there; TearDown deletes it.
    VantelSectorMapper::sGlobalManager = new VantelSectorMapper();
    VantelSectorMapper& m = *VantelSectorMapper::sGlobalManager;
    // Each sector takes four corners, beginning on the left edge at its start; the second sector
    // begins where the first one ends, at y 40.
    m.appendSector(hkvVec2(-5, 0), hkvVec2(-5, 40), hkvVec2(5, 40), hkvVec2(5, 0));
    m.appendSector(hkvVec2(-5, 40), hkvVec2(-5, 100), hkvVec2(5, 100), hkvVec2(5, 40));
  }

  // Returns only the texts of the pending messages, for tests that don't care where they were
  // printed.
  static std::vector<std::string> printed() {
    std::vector<std::string> texts;
    for (const auto& entry : Vision::Message.getPending())
      texts.push_back(entry.text);
    return texts;
  }

  // Collects engine messages, so the archive test can look for the fatal error a wrong version
  // produces.
  MessageCapture messages;
  FlatProjection projection;
  IVisGameRenderHook* previousHook = nullptr;
  VSmartPtr<VantelBaseEntity> entity;
};

TEST_F(DebugComponents, MovementFollowsTheKeypadAtItsSpeed) {
  auto* movement = new DebugMovement();
  entity->AddComponent(movement);
  // The default speed agrees with the "3.0" that the editor-variable test expects.
  EXPECT_FLOAT_EQ(movement->mSpeed, 3.0f);
  struct Case {
    std::initializer_list<unsigned> keys;
    float dx, dy;
  };
  // 3 units per second for half a second.
  const Case cases[] = {{{}, 0.0f, 0.0f},
                        {{kRight}, 1.5f, 0.0f},
                        {{kLeft}, -1.5f, 0.0f},
                        {{kUp}, 0.0f, 1.5f},
                        {{kDown}, 0.0f, -1.5f},
                        {{kLeft, kRight}, 0.0f, 0.0f},
                        {{kUp, kRight}, 1.5f, 1.5f},
                        {{kFast, kTurnLeft}, 0.0f, 0.0f}};
  // Every row starts again from (1, 2, 3) and ticks once for half a second, so one key moves 3 ×
  // 0.5 = 1.5 units. Opposite keys cancel, two keys on different axes move both axes, and the fast
  // and turn keys don't move this component at all.
  for (const Case& c : cases) {
    entity->SetPosition(hkvVec3(1.0f, 2.0f, 3.0f));
    hold(c.keys);
    movement->tick(0.5f);
    const hkvVec3 at = entity->GetPosition();
    // The key count is printed only to tell failing rows apart.
    EXPECT_FLOAT_EQ(at.x, 1.0f + c.dx) << "keys " << c.keys.size();
    EXPECT_FLOAT_EQ(at.y, 2.0f + c.dy) << "keys " << c.keys.size();
    EXPECT_FLOAT_EQ(at.z, 3.0f) << "the height stays";
  }
}

TEST_F(DebugComponents, ComponentsRunOnlyBetweenStartAndStop) {
  auto* movement = new DebugMovement();
  entity->AddComponent(movement);
  hold({kRight});
  // Fired while the component is not started; the x is read only afterwards. The check at the end
  // therefore shows whether starting and stopping moved the entity by themselves.
  Vantel::fireWithoutData(Vantel::VantelCallback1);
  const float before = entity->GetPosition().x;
  movement->onStart();
  movement->onStart(); // a second start does not double the steps
  EXPECT_EQ(Vantel::VantelCallback1.IsRegistered(movement), true);
  movement->onStop();
  // One stop undoes both starts, which shows the second start added no second registration.
  EXPECT_FALSE(Vantel::VantelCallback1.IsRegistered(movement));
  EXPECT_FLOAT_EQ(entity->GetPosition().x, before);

  // The HUD registers with a different callback than the movement component, and it follows the
  // same start and stop rule.
  auto* hud = new DebugVehicleHUD();
  entity->AddComponent(hud);
  hud->onStart();
  EXPECT_TRUE(Vantel::VantelCallback3.IsRegistered(hud));
  hud->onStop();
  EXPECT_FALSE(Vantel::VantelCallback3.IsRegistered(hud));
}

TEST_F(DebugComponents, OnTheSectorGridTheEntityMovesInTrackCoordinates) {
  straightTrack();
  entity->SetPosition(hkvVec3(0.0f, 20.0f, 4.0f));
  auto* grid = new DebugMovementOnSectorGrid();
  entity->AddComponent(grid);
  // On start, the component reads the entity's place on the track: y 20 of 100 is progress 0.2,
  // and x 0 on a road from -5 to 5 is lateral 0.5.
  grid->onStart();
  // It starts where it stands: a fifth along, in the middle.
  EXPECT_NEAR(grid->getProgress(), 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(grid->getLateral(), 0.5f);
  EXPECT_NEAR(grid->getProgressSpeed(), 0.25f, 1e-6f); // 25 units a second of 100

  struct Case {
    std::initializer_list<unsigned> keys;
    float progress, lateral; // after one second
  };
  // The expected values after one second follow from the speed of 0.25 a second. Up gives 0.2 +
  // 0.25 = 0.45. Down would reach -0.05 and is clamped to 0. Right gives lateral 0.5 + 0.25 =
  // 0.75.
  const Case cases[] = {
      {{}, 0.2f, 0.5f},
      {{kUp}, 0.45f, 0.5f},          // 25 units
      {{kUp, kFast}, 1.0f, 0.5f},    // 200 units stop at the end
      {{kDown}, 0.0f, 0.5f},         // and at the start
      {{kRight}, 0.2f, 0.75f},       // a quarter of the width a second
      {{kLeft, kRight}, 0.2f, 0.75f} // right wins
  };
  for (const Case& c : cases) {
    // A fresh entity for each case, started where the first one was.
    VSmartPtr<VantelBaseEntity> mover = new VantelBaseEntity();
    mover->SetPosition(hkvVec3(0.0f, 20.0f, 4.0f));
    auto* moving = new DebugMovementOnSectorGrid();
    mover->AddComponent(moving);
    moving->onStart();
    hold(c.keys);
    // Four ticks of a quarter second add up to the one second the table assumes. Splitting the
    // second also checks that the steps add up the same as one whole step would.
    for (int i = 0; i < 4; ++i)
      moving->tick(0.25f);
    moving->onStop();
    EXPECT_NEAR(moving->getProgress(), c.progress, 1e-5f) << c.keys.size();
    EXPECT_NEAR(moving->getLateral(), c.lateral, 1e-5f) << c.keys.size();
    // Lateral 0 is the left edge (x -5), 1 the right one (x 5).
    const hkvVec3 at = mover->GetPosition();
    // The road runs along +y from 0 to 100, so world y is progress times 100: 0.45 becomes y 45.
    EXPECT_NEAR(at.y, moving->getProgress() * 100.0f, 1e-3f);
    EXPECT_NEAR(at.x, -5.0f + 10.0f * moving->getLateral(), 1e-3f);
    EXPECT_EQ(at.z, 0.0f) << "the height is 0 after a tick";
  }
  grid->onStop();
}

TEST_F(DebugComponents, TheGridPrintsItsCoordinatesAndTheQuerysError) {
  straightTrack();
  entity->SetPosition(hkvVec3(0.0f, 50.0f, 0.0f));
  auto* grid = new DebugMovementOnSectorGrid();
  entity->AddComponent(grid);
  grid->onStart();
  // Half a second of turning left leaves orientation x at 5, so it turns 10 a second. A whole
  // second of turning right then takes it from 5 to -5. Turning doesn't move the entity, so it
  // stays at (0, 50).
  hold({kTurnLeft});
  grid->tick(0.5f);
  EXPECT_NEAR(entity->GetOrientation().x, 5.0f, 1e-4f);
  hold({kTurnRight});
  grid->tick(1.0f);
  EXPECT_NEAR(entity->GetOrientation().x, -5.0f, 1e-4f);

  const auto& pending = Vision::Message.getPending();
  // Each tick prints two lines, so the two ticks give four; entries 2 and 3 belong to the second
  // tick.
  ASSERT_EQ(pending.size(), 4u);
  // Two lines, 50 and 75 pixels below the entity's screen point (0, 50).
  EXPECT_EQ(pending[2].x, 0);
  EXPECT_EQ(pending[2].y, 100);
  EXPECT_EQ(pending[3].y, 125);
  float lateral = 0, progress = 0, checkLateral = 0, checkProgress = 0, dirX = 0, dirY = 0;
  // The format has to match the printed line for all six fields to be read. A changed layout fails
  // this ASSERT instead of producing wrong numbers in the checks that follow.
  ASSERT_EQ(std::sscanf(pending[2].text.c_str(), "%f  %f (interpol: %f  %f interpolDir: %f  %f)", &lateral,
                        &progress, &checkLateral, &checkProgress, &dirX, &dirY),
            6)
      << pending[2].text;
  EXPECT_FLOAT_EQ(lateral, 0.5f);
  EXPECT_NEAR(progress, 0.5f, 1e-5f);
  // The exact query, run on the entity's world position, must give back the track coordinates
  // within 1e-4, and the road's direction there is +y.
  EXPECT_NEAR(checkLateral, 0.5f, 1e-4f);
  EXPECT_NEAR(checkProgress, 0.5f, 1e-4f);
  EXPECT_NEAR(dirX, 0.0f, 1e-4f);
  EXPECT_NEAR(dirY, 1.0f, 1e-4f);
  // Both start at 1, not 0, so a read that failed to set them could not pass the near-zero checks
  // by accident.
  float errorLateral = 1, errorProgress = 1;
  ASSERT_EQ(std::sscanf(pending[3].text.c_str(), "error: %f  %f", &errorLateral, &errorProgress), 2)
      << pending[3].text;
  EXPECT_NEAR(errorLateral, 0.0f, 1e-4f);
  EXPECT_NEAR(errorProgress, 0.0f, 1e-4f);
}

// Without a track the entity stands at its track coordinates themselves,
// and the check reports no track (-1).
TEST_F(DebugComponents, WithoutATrackTheGridPlacesTheEntityAtItsCoordinates) {
  // TearDown of the previous test deleted the mapper, so this test has no track at all.
  entity->SetPosition(hkvVec3(7.0f, 8.0f, 9.0f));
  auto* grid = new DebugMovementOnSectorGrid();
  entity->AddComponent(grid);
  grid->onStart();
  hold({kUp});
  grid->tick(1.0f);
  EXPECT_EQ(grid->getProgress(), 0.0f) << "no track length, no pace";
  const hkvVec3 at = entity->GetPosition();
  EXPECT_EQ(at.x, 0.0f);
  // Progress 0 and lateral 0.5 are the expected point, with x carrying progress and y carrying
  // lateral.
  EXPECT_EQ(at.y, 0.5f);
  EXPECT_EQ(at.z, 0.0f);
  const std::vector<std::string> texts = printed();
  ASSERT_EQ(texts.size(), 2u);
  // With no track, the check's two coordinates print as -1.
  EXPECT_NE(texts[0].find("interpol: -1.000000  -1.000000"), std::string::npos) << texts[0];
}

TEST_F(DebugComponents, TheHudPrintsTheBuggysSpeedInKilometresAnHour) {
  VantelCompoundInterface compound;
  auto* hud = new DebugVehicleHUD();
  entity->AddComponent(hud);
  // Ticking before the HUD is attached to a compound must print nothing, and must not fail either.
  hud->tick();
  EXPECT_EQ(Vision::Message.getPendingCount(), 0) << "nothing before it knows its buggy";
  hud->attachToCompound(&compound);
  // The chassis property is made in the same compound the HUD is attached to; that is where the
  // HUD reads the speed and the airborne flag.
  auto* chassis = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(&compound);
  ASSERT_NE(chassis, nullptr);
  struct Case {
    float speed;
    std::int32_t airborne;
    const char* text;
  };
  // The speed is multiplied by 3.6 and printed with two decimals: 10 becomes 36.00 and -2.5
  // becomes -9.00. A nonzero airborne value prints as true.
  const Case cases[] = {{10.0f, 0, "Geschwindigkeit: 36.00  Airborne: false"},
                        {-2.5f, 1, "Geschwindigkeit: -9.00  Airborne: true"},
                        {0.0f, 0, "Geschwindigkeit: 0.00  Airborne: false"}};
  hud->mPosX = 30;
  hud->mPosY = 40;
  for (const Case& c : cases) {
    Vision::Message.clear();
    chassis->speed = c.speed;
    chassis->airborne = c.airborne;
    Vantel::fireWithoutData(Vantel::VantelCallback3); // not started: no line
    EXPECT_EQ(Vision::Message.getPendingCount(), 0);
    // Start, fire and stop around a single broadcast, so each row yields exactly one line, at the
    // HUD's set position (30, 40).
    hud->onStart();
    Vantel::fireWithoutData(Vantel::VantelCallback3);
    hud->onStop();
    const auto& pending = Vision::Message.getPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].text, c.text);
    EXPECT_EQ(pending[0].x, 30);
    EXPECT_EQ(pending[0].y, 40);
  }
  // After detaching, a tick again prints nothing, as it did before attaching.
  hud->detachFromCompound(&compound);
  Vision::Message.clear();
  hud->tick();
  EXPECT_EQ(Vision::Message.getPendingCount(), 0);
}

TEST_F(DebugComponents, EditorVariablesAndDefaults) {
  struct Case {
    const VType* type;
    const char* name;
    const char* defaultValue;
    const char* description;
  };
  const Case cases[] = {
      {DebugMovement::GetClassTypeId(), "mSpeed", "3.0", "Bewegungsgeschwindigkeit"},
      {DebugVehicleHUD::GetClassTypeId(), "mPosX", "10", "X Position on the Screen"},
      {DebugVehicleHUD::GetClassTypeId(), "mPosY", "10", "Y Position on the Screen"},
  };
  for (const Case& c : cases) {
    // Variables are looked up by class type and member name; each one found must carry the default
    // and the description the editor shows.
    VisVariable_cl* v = VisVariableList_cl::findVariable(c.type, c.name);
    ASSERT_NE(v, nullptr) << c.name;
    EXPECT_STREQ(v->GetDefaultValue(), c.defaultValue);
    EXPECT_STREQ(v->GetDescription(), c.description);
  }
  // The track component exposes no editor variables at all.
  EXPECT_TRUE(VisVariableList_cl::getVariables(DebugMovementOnSectorGrid::GetClassTypeId()).empty());
}

// Round trips, a wrong version (fatal, with the class's sentence) and the
// attach rules, for each of the three.
TEST_F(DebugComponents, ArchivesAndAttachRules) {
  struct Case {
    const char* name;
    IVObjectComponent* (*make)();
  };
  const Case cases[] = {
      {"DebugMovement", []() -> IVObjectComponent* { return new DebugMovement(); }},
      {"DebugMovementOnSectorGrid", []() -> IVObjectComponent* { return new DebugMovementOnSectorGrid(); }},
      {"DebugVehicleHUD", []() -> IVObjectComponent* { return new DebugVehicleHUD(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Non-default values are set before saving, so a load that kept its defaults would fail the
    // checks below.
    VSmartPtr<IVObjectComponent> saved = c.make();
    if (auto* m = dynamic_cast<DebugMovement*>(saved.GetPtr()))
      m->mSpeed = 7.5f;
    if (auto* h = dynamic_cast<DebugVehicleHUD*>(saved.GetPtr())) {
      h->mPosX = 123;
      h->mPosY = -4;
    }
    VMemoryOutStream out;
    {
      VArchive ar(&out);
      saved->Serialize(ar);
    }
    // A copy of the bytes is kept, because it is read back twice: once as written and once with
    // its version byte changed.
    std::vector<unsigned char> bytes = out.GetData();
    {
      VSmartPtr<IVObjectComponent> loaded = c.make();
      VMemoryInStream in(bytes.data(), bytes.size());
      VArchive ar(&in);
      loaded->Serialize(ar);
      EXPECT_FALSE(ar.hasError());
      // Nothing may be left unread, so the reader consumes exactly what the writer wrote.
      EXPECT_EQ(ar.Remaining(), 0u);
      if (auto* m = dynamic_cast<DebugMovement*>(loaded.GetPtr()))
        EXPECT_EQ(m->mSpeed, 7.5f);
      if (auto* h = dynamic_cast<DebugVehicleHUD*>(loaded.GetPtr())) {
        EXPECT_EQ(h->mPosX, 123);
        EXPECT_EQ(h->mPosY, -4);
      }
    }
    // The version byte follows the engine component's own data; make it 1.
    VMemoryOutStream head;
    {
      VArchive ar(&head);
      VSmartPtr<IVObjectComponent> plain = c.make();
      // Writing only the base class's part measures its length. The byte at that offset is then
      // the first one the derived class writes.
      plain->IVObjectComponent::Serialize(ar);
    }
    bytes[head.GetData().size()] = 1;
    {
      messages.clear();
      VSmartPtr<IVObjectComponent> loaded = c.make();
      VMemoryInStream in(bytes.data(), bytes.size());
      VArchive ar(&in);
      loaded->Serialize(ar);
      // The loader must set the archive's error and report a fatal message that names the class.
      EXPECT_TRUE(ar.hasError());
      EXPECT_TRUE(messages.sawFatal(std::string("Fehler beim laden einer ") + c.name +
                                    " Komponente! Der Export wurde mit einer alten Version gemacht, es muss neu "
                                    "exportiert werden!"));
    }

    VString error;
    VSmartPtr<IVObjectComponent> first = c.make();
    VSmartPtr<IVObjectComponent> second = c.make();
    VSmartPtr<VisBaseEntity_cl> plainEntity = new VisBaseEntity_cl();
    // A plain engine entity is refused, and the refusal explains which entity type is required.
    EXPECT_FALSE(first->CanAttachToObject(plainEntity, error));
    EXPECT_STREQ(error.AsChar(), (std::string(c.name) + " can only be attached to VantelBaseEntity").c_str());
    VSmartPtr<VantelBaseEntity> owner = new VantelBaseEntity();
    // The test expects AddComponent to return 1 for the first component, which makes the second
    // one a duplicate.
    ASSERT_EQ(owner->AddComponent(first), 1);
    // A second component of the same class on the same entity is refused, with its own message.
    EXPECT_FALSE(second->CanAttachToObject(owner, error));
    EXPECT_STREQ(error.AsChar(), (std::string("Only one ") + c.name + " can be attached to a VantelBaseEntity").c_str());
  }
}

} // namespace
