// Creature animations on the generated characters and images that stand on
// world objects, on a fixed clock: which animation runs when, how long the
// pick-up images fly and the score images fade, and their archives.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/core/VRandom.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/time/VDefaultTimer.h"
#include "engine/video/VisVideo_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelPlayerManager.h"
#include "presentation/VantelAnimationComponents.h"
#include "presentation/VantelImageWorldSpace.h"
#include "presentation/gui/GUIManager.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelImpactInfo.h"

namespace {

// The engine timer, moved by hand.
class FixedClock : public VDefaultTimer {
public:
  // Returns only the value the fixture sets, so engine time moves exactly by what frame() adds and
  // never by wall time.
  double GetTime() const override { return now; }
  double now = 0.0;
};

// One 60 Hz frame, about 0.0167 s; run() counts durations in these unless given another step.
constexpr float kFrame = 1.0f / 60.0f;

class OnTheClock : public ::testing::Test {
protected:
  // The null video backend must be chosen before Vision::Init, and the timer swap after it; the
  // previous timer is kept so TearDown can put it back. vSrand(7) fixes the random sequence, so
  // random picks repeat from run to run.
  void SetUp() override {
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Null);
    VisAppConfig_cl config;
    config.m_iWidth = 1920;
    config.m_iHeight = 1080;
    ASSERT_TRUE(Vision::Init(config));
    Vision::File.AddDataDirectory(TORVALEN_BUILD_DATA_DIR);
    previousTimer = Vision::GetTimer();
    clock = new FixedClock();
    Vision::SetTimer(clock);
    // MenuTimer gets a plain pointer to the same clock while the smart pointer `clock` holds it;
    // TearDown clears MenuTimer before that reference is dropped.
    Vantel::MenuTimer = clock.GetPtr();
    VantelStateMachine::sGlobalManager = new VantelStateMachine();
    VantelPlayerManager::sGlobalManager = new VantelPlayerManager();
    GUIManager::sGlobalManager = new GUIManager();
    vSrand(7);
  }
  // Runs in reverse of SetUp: entities are removed and the message queue processed while the
  // global managers still exist, then the managers are deleted, the old timer restored, and only
  // then is the engine shut down.
  void TearDown() override {
    // Entities that already flagged themselves for removal, such as a pick-up that arrived, are
    // skipped so Remove is not called on them a second time.
    for (VisBaseEntity_cl* e : entities)
      if (!e->IsObjectFlagSet(VisBaseEntity_cl::OBJECTFLAG_BEING_REMOVED))
        e->Remove();
    Vision::Game.ProcessMessageQueue();
    entities.clear();
    delete GUIManager::sGlobalManager;
    GUIManager::sGlobalManager = nullptr;
    delete VantelPlayerManager::sGlobalManager;
    VantelPlayerManager::sGlobalManager = nullptr;
    delete VantelStateMachine::sGlobalManager;
    VantelStateMachine::sGlobalManager = nullptr;
    Vantel::MenuTimer = nullptr;
    Vision::SetTimer(previousTimer);
    clock = nullptr;
    previousTimer = nullptr;
    Vision::File.RemoveDataDirectory(TORVALEN_BUILD_DATA_DIR);
    Vision::DeInit();
    Vision::Video.SetBackendChoice(VisVideo_cl::Backend::Auto);
  }

  // Spawns a VantelBaseEntity at (0, 10, 0) with the given model; every entity goes into
  // `entities` so TearDown removes it even when a test fails early.
  VantelBaseEntity* creature(const char* model) {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(0, 10, 0)));
    EXPECT_TRUE(e);
    VDynamicMesh* mesh = VMeshManager::GlobalManager().LoadDynamicMesh(model);
    EXPECT_TRUE(mesh) << model;
    e->SetMesh(mesh);
    entities.push_back(e);
    return e;
  }

  // One frame of dt seconds: the animations move, then the game tick.
  void frame(float dt = kFrame) {
    // The clock moves before the update loop, so components that read GetTime during this frame
    // already see its end time.
    clock->now += dt;
    clock->SetTimeDifference(dt);
    Vision::Game.RunUpdateLoop();
    Vantel::fireWithoutData(Vantel::VantelCallback3);
  }
  // Frames until `seconds` have passed.
  void run(float seconds, float dt = kFrame) {
    // The 1e-6 slack keeps rounding in the summed float steps from adding one extra frame when the
    // sum lands a hair below the target.
    const double end = clock->now + seconds - 1e-6;
    while (clock->now < end)
      frame(dt);
  }

  // Checks the removal flag, not deletion, because the entity is only taken away later when the
  // message queue is processed.
  static bool removed(VisBaseEntity_cl* e) { return e->IsObjectFlagSet(VisBaseEntity_cl::OBJECTFLAG_BEING_REMOVED); }

  // Collects engine messages; tests check them through saw, sawFatal, warnings and fatals.
  VMessageCapture messages{true};
  VSmartPtr<FixedClock> clock;
  VSmartPtr<IVTimer> previousTimer;
  std::vector<VisBaseEntity_cl*> entities;
};

// --- the shopkeeper's idling -----------------------------------------------------

class RandomIdling : public OnTheClock {
protected:
  // All fields are set before AddComponent, because adding the component is when the sequences are
  // looked up and the first animation starts (MissingSequencesAreReported expects the reports
  // right after it).
  VantelAnimationRandom* shopkeeper(int minimum, int maximum, const char* prefix = "R_", const char* init = "") {
    VantelBaseEntity* e = creature("models/characters/vever.glb");
    auto* animation = new VantelAnimationRandom();
    animation->mIdleAnim = "idle";
    animation->mInitAnim = init;
    animation->mRandomPrefix = prefix;
    animation->mMinIdleLoopsUntilRandom = minimum;
    animation->mMaxIdleLoopsUntilRandom = maximum;
    e->AddComponent(animation);
    return animation;
  }
  // The animations in the order they started, over `seconds`.
  std::vector<std::string> watch(VantelAnimationRandom* animation, float seconds) {
    // Compares the started count rather than the name after each frame, so an idle that restarts
    // after an idle is recorded as a new entry too.
    std::vector<std::string> started{animation->getPlaying().AsChar()};
    int count = animation->getStartedCount();
    const double end = clock->now + seconds;
    while (clock->now < end) {
      frame();
      if (animation->getStartedCount() != count)
        started.push_back(animation->getPlaying().AsChar());
      count = animation->getStartedCount();
    }
    return started;
  }
  // Idle runs before the first random animation; -1 when none came.
  static int idleRunsBeforeRandom(const std::vector<std::string>& started) {
    // Counts only entries named "idle" before the first name with the prefix "R_"; for {"idle",
    // "idle", "R_wave"} it returns 2, and an init animation is not counted.
    int runs = 0;
    for (const std::string& name : started) {
      if (name.rfind("R_", 0) == 0)
        return runs;
      runs += name == "idle";
    }
    return -1;
  }
};

// The random list holds only the model's sequences with the "R_" prefix, and the idle is already
// playing right after AddComponent with no warning.
TEST_F(RandomIdling, TheGeneratedShopkeeperHasItsSequences) {
  VantelAnimationRandom* animation = shopkeeper(1, 4);
  EXPECT_EQ(animation->getRandomNames(), (std::vector<VString>{"R_wave", "R_scratch"}));
  EXPECT_EQ(animation->getPlaying(), "idle");
  EXPECT_TRUE(messages.warnings.empty());
}

// The first case shows the maximum is exclusive: bounds 1 and 4 give 1 to 3 idle runs. Each seed
// is set before the shopkeeper is made, so the five seeds give five draws per case.
TEST_F(RandomIdling, RandomAnimationsFollowTheirNumberOfIdleRuns) {
  struct Case {
    const char* name;
    int minimum, maximum;
    int fewest, most; // idle runs before the first random animation
  };
  const Case cases[] = {
      {"one to three runs", 1, 4, 1, 3},
      {"equal bounds: exactly that many", 2, 2, 2, 2},
      {"a maximum below the minimum keeps the minimum", 3, 1, 3, 3},
      {"no runs asked for: still one", 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      vSrand(seed);
      VantelAnimationRandom* animation = shopkeeper(c.minimum, c.maximum);
      // Idle runs last 2 s each.
      const int runs = idleRunsBeforeRandom(watch(animation, 2.0f * float(c.most) + 1.0f));
      EXPECT_GE(runs, c.fewest);
      EXPECT_LE(runs, c.most);
      // Removing the component stops this shopkeeper before the next case starts its own on a new
      // entity.
      animation->GetOwner()->RemoveComponent(animation);
    }
  }
}

// Counts from a damaged export, as far apart as they can be, still give a
// number of idle runs of at least one.
TEST_F(RandomIdling, StoredCountsFarApartStillGiveIdleRuns) {
  // The first pair spans the whole int32 range, so their difference does not fit in an int; the
  // second pair is entirely negative.
  const std::pair<int, int> counts[] = {
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}, {-5, -1}};
  for (auto [minimum, maximum] : counts) {
    VantelAnimationRandom* animation = shopkeeper(minimum, maximum);
    EXPECT_GE(animation->getIdleLoopsLeft(), 1) << minimum << " to " << maximum;
    animation->GetOwner()->RemoveComponent(animation);
  }
}

// The prefix "Z_" matches no sequence, so only idles follow; 9 s of 2 s runs gives the first entry
// plus restarts at 2, 4, 6 and 8 s.
TEST_F(RandomIdling, WithoutRandomAnimationsTheIdleRepeats) {
  VantelAnimationRandom* animation = shopkeeper(1, 2, "Z_");
  EXPECT_TRUE(animation->getRandomNames().empty());
  const std::vector<std::string> started = watch(animation, 9.0f);
  EXPECT_EQ(started, std::vector<std::string>(started.size(), "idle"));
  EXPECT_GE(started.size(), 4u);
}

// Bounds of 3 and 3 keep a random animation from starting within the test span, so only the
// override can interrupt the idle.
TEST_F(RandomIdling, TheOverrideRunsOnceAndTheIdleComesBack) {
  VantelAnimationRandom* animation = shopkeeper(3, 3);
  run(0.5f);
  animation->overrideCurrentAnim("stan");
  EXPECT_EQ(animation->getPlaying(), "stan");
  run(1.1f); // "stan" lasts 1.2 s
  EXPECT_EQ(animation->getPlaying(), "stan");
  // At 1.3 s after the override, 0.1 s past the end of "stan", the idle is back.
  run(0.2f);
  EXPECT_EQ(animation->getPlaying(), "idle");
}

// Both reports are checked right after AddComponent, before any frame; with neither sequence found
// nothing plays, even after 3 s.
TEST_F(RandomIdling, MissingSequencesAreReported) {
  VantelBaseEntity* e = creature("models/characters/vever.glb");
  auto* animation = new VantelAnimationRandom();
  animation->mIdleAnim = "sleep";
  animation->mInitAnim = "yawn";
  e->AddComponent(animation);
  EXPECT_TRUE(messages.saw("VantelAnimationRandom: idleAnim sleep nicht gefunden!!"));
  EXPECT_TRUE(messages.saw("VantelAnimationRandom: initAnim yawn nicht gefunden!!"));
  run(3.0f);
  EXPECT_TRUE(animation->getPlaying().IsEmpty());
}

// --- the creature on the racing tub ------------------------------------------------

class RacingCreature : public OnTheClock {
protected:
  using R = VantelAnimationZivedavedeRacing;
  // Names are given in slot order, so index i is the sequence for slot i. A zero mTimerOffset
  // makes the first look come after the 3 s of idling the tests expect; the chassis property is
  // fetched so tests can set `airborne`.
  R* driver() {
    VantelBaseEntity* e = creature("models/characters/zivedavede_driver.glb");
    auto* animation = new R();
    const char* names[R::SlotCount] = {"idle",        "impact",     "airborne",  "aggro_left", "aggro_right",
                                       "look_left",   "look_right", "look_back", "die"};
    for (int i = 0; i < R::SlotCount; ++i)
      animation->mAnimNames[i] = names[i];
    animation->mTimerOffset = 0;
    e->AddComponent(animation);
    chassis = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(e->getCompoundInterface());
    return animation;
  }
  // The aggro and look slots lie between AggroLeftAnim and LookBackAnim in slot order, so one
  // range test covers all five.
  static bool isLook(int slot) { return slot >= R::AggroLeftAnim && slot <= R::LookBackAnim; }
  VantelChassisInfoProperty* chassis = nullptr;
};

// Timeline from the first frame: idle until about 3 s, a look starting by 3.1 s, and the idle back
// by 5 s.
TEST_F(RacingCreature, IdleLooksAndTheAirborneLoop) {
  R* animation = driver();
  frame();
  EXPECT_EQ(animation->getCurrentSlot(), R::IdleAnim);
  run(2.9f);
  EXPECT_EQ(animation->getCurrentSlot(), R::IdleAnim) << "3 s of idling first";
  run(0.2f);
  const int look = animation->getCurrentSlot();
  EXPECT_TRUE(isLook(look)) << look;
  // The look runs once through (0.8 to 1.8 s), then the idle is back.
  run(1.9f);
  EXPECT_EQ(animation->getCurrentSlot(), R::IdleAnim);

  // In the air: the idle's run (2 s) ends, then the airborne loop plays as
  // long as the flight lasts, whatever the look timer says.
  chassis->airborne = 1;
  run(2.1f);
  EXPECT_EQ(animation->getCurrentSlot(), R::AirborneAnim);
  ASSERT_TRUE(animation->getControl(R::AirborneAnim));
  EXPECT_TRUE(animation->getControl(R::AirborneAnim)->IsLooping());
  run(3.0f);
  EXPECT_EQ(animation->getCurrentSlot(), R::AirborneAnim);
  EXPECT_TRUE(animation->getControl(R::AirborneAnim)->IsPlaying()) << "still looping after its 0.6 s";
  // Landed: the idle (or a due look) takes over at once.
  chassis->airborne = 0;
  frame();
  EXPECT_NE(animation->getCurrentSlot(), R::AirborneAnim);
}

TEST_F(RacingCreature, HitsByPlayersAndDeath) {
  R* animation = driver();
  // Only `player` is registered as Player1; `stranger` is an entity the player manager does not
  // know.
  VSmartPtr<VantelBaseEntity> player = new VantelBaseEntity();
  VantelPlayerManager::sGlobalManager->initPlayer(PlayerNumber::Player1, player);
  VSmartPtr<VantelBaseEntity> stranger = new VantelBaseEntity();
  VantelImpactInfo byPlayer;
  byPlayer.otherEntity = player;
  VantelImpactInfo byStranger;
  byStranger.otherEntity = stranger;

  // After 3.2 s a look is running, as in the previous test.
  run(3.2f);
  ASSERT_TRUE(isLook(animation->getCurrentSlot()));
  const int look = animation->getCurrentSlot();
  animation->onImpact(&byPlayer);
  EXPECT_EQ(animation->getCurrentSlot(), look) << "a running look is not cut short";
  // No more looks; the idle after the look runs its first 2 s.
  animation->mChangeIdleTime = 100.0f;
  run(2.0f);
  ASSERT_EQ(animation->getCurrentSlot(), R::IdleAnim);
  animation->onImpact(&byPlayer);
  EXPECT_EQ(animation->getCurrentSlot(), R::IdleAnim) << "nor is the idle's first run";
  run(1.0f);
  animation->onImpact(&byStranger);
  EXPECT_EQ(animation->getCurrentSlot(), R::IdleAnim) << "only players' hits count";
  animation->onImpact(&byPlayer);
  const int reaction = animation->getCurrentSlot();
  // The test accepts either reaction slot.
  EXPECT_TRUE(reaction == R::ImpactAnim || reaction == R::AirborneAnim) << reaction;

  // onDie is called with two zero arguments; from here the death slot must stay through an impact
  // and 6 s of flight.
  animation->onDie(0, 0);
  EXPECT_EQ(animation->getCurrentSlot(), R::OnDieAnim) << "death cuts everything short";
  run(0.5f);
  animation->onImpact(&byPlayer);
  chassis->airborne = 1;
  run(6.0f);
  EXPECT_EQ(animation->getCurrentSlot(), R::OnDieAnim);
  // Player1 is unregistered before TearDown deletes the player manager.
  VantelPlayerManager::sGlobalManager->deInitPlayer(PlayerNumber::Player1, nullptr);
}

// After the first frame and 2.5 s the idle's first 2 s run is over, so setting `airborne` switches
// the slot at once. With an empty name no control exists for the slot, and the idle control keeps
// playing.
TEST_F(RacingCreature, AnEmptyNameChangesTheSlotAndKeepsThePicture) {
  R* animation = driver();
  frame();
  animation->mAnimNames[R::AirborneAnim] = "";
  run(2.5f);
  chassis->airborne = 1;
  frame();
  EXPECT_EQ(animation->getCurrentSlot(), R::AirborneAnim);
  EXPECT_FALSE(animation->getControl(R::AirborneAnim));
  ASSERT_TRUE(animation->getControl(R::IdleAnim));
  EXPECT_TRUE(animation->getControl(R::IdleAnim)->IsPlaying());
}

// --- images on world objects ---------------------------------------------------------

class WorldImages : public OnTheClock {
protected:
  // Each image component gets its own creature entity, which TearDown removes.
  template <class C> C* attach(C* component) {
    VantelBaseEntity* e = creature("models/characters/vever.glb");
    e->AddComponent(component);
    return component;
  }
};

// The flight target is (1240, 40) and the speed 1000 pixels per second. A 1000-pixel flight takes
// 60 steps of kFrame and arrives in frame 61; one 5 s frame would cover 5000 pixels but stops on
// the corner, arriving in frame 2; a start on the corner arrives in frame 1. The diagonal case
// covers 600 by 800 pixels, also 1000 in total.
TEST_F(WorldImages, PickUpsFlyToTheCornerWithoutOvershooting) {
  struct Case {
    const char* name;
    float startX, startY;
    float dt;
    int framesToArrive; // the frame in which it arrives
  };
  const Case cases[] = {
      // 60 frames of flight, the arrival seen in the next tick.
      {"1000 pixels at 1000 per second", 240.0f, 40.0f, kFrame, 61},
      {"one long frame lands on the corner", 240.0f, 40.0f, 5.0f, 2},
      {"already at the corner", 1240.0f, 40.0f, kFrame, 1},
      {"diagonally", 1240.0f - 600.0f, 40.0f + 800.0f, kFrame, 61},
  };
  // A flight lasts while the level is played.
  VantelStateMachine::GlobalManager().resetStates({VantelStates::InGame});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* pickUp = attach(new VantelGUICollectable());
    VisBaseEntity_cl* owner = static_cast<VisBaseEntity_cl*>(pickUp->GetOwner());
    EXPECT_EQ(pickUp->image.getLayerNumber(), VantelImageWorldSpace::ImageLayer);
    pickUp->image.x = c.startX;
    pickUp->image.y = c.startY;
    int frames = 0;
    // The 1000-frame limit ends the loop if the image never arrives; the check inside it tests
    // every step for overshoot in x.
    while (!pickUp->hasArrived() && frames < 1000) {
      frame(c.dt);
      ++frames;
      EXPECT_LE(std::fabs(pickUp->image.x - c.startX), std::fabs(1240.0f - c.startX) + 0.01f);
    }
    EXPECT_EQ(frames, c.framesToArrive);
    // On arrival the owner entity is flagged for removal.
    EXPECT_TRUE(removed(owner));
    EXPECT_NEAR(pickUp->image.x, 1240.0f, 10.0f);
    EXPECT_NEAR(pickUp->image.y, 40.0f, 10.0f);
  }
}

TEST_F(WorldImages, ScoresFadeInAndOutOnceStartedAndAreCreditedOnce) {
  struct Case {
    const char* name;
    bool multiplayer;
    PlayerNumber::Enum credited;
  };
  const Case cases[] = {{"single player", false, PlayerNumber::Player1},
                        {"two players", true, PlayerNumber::Player2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Level states are reset in each case so the second case does not start with the first case's
    // 700.
    VantelPlayerManager::sGlobalManager->resetLevelstates();
    VantelStateMachine::GlobalManager().resetStates(c.multiplayer ? VantelGlobalStates{VantelStates::Multiplayer}
                                                                  : VantelGlobalStates{VantelStates::SinglePlayer});
    auto* score = new VantelGUIScore();
    score->mScore = 700;
    score->mFadeTime = 1.0f;
    attach(score);
    VisBaseEntity_cl* owner = static_cast<VisBaseEntity_cl*>(score->GetOwner());

    run(5.0f);
    EXPECT_EQ(score->image.color.a, 0) << "never seen before StartFading";
    EXPECT_FALSE(score->isCredited());

    score->StartFading();
    run(0.5f);
    EXPECT_GT(score->image.color.a, 100);
    EXPECT_LT(score->image.color.a, 160);
    run(0.55f);
    EXPECT_GT(score->image.color.a, 240) << "in after 1 s";
    run(0.5f);
    EXPECT_LT(score->image.color.a, 160);
    EXPECT_FALSE(score->isCredited());
    run(0.6f);
    EXPECT_TRUE(score->isCredited()) << "out after another second";
    EXPECT_TRUE(removed(owner));
    run(1.0f);
    const auto& players = *VantelPlayerManager::sGlobalManager;
    EXPECT_EQ(players.getPlayerLevelState(c.credited).score, 700.0f);
    const PlayerNumber::Enum other =
        c.credited == PlayerNumber::Player1 ? PlayerNumber::Player2 : PlayerNumber::Player1;
    EXPECT_EQ(players.getPlayerLevelState(other).score, 0.0f);
  }
}

// --- archives ----------------------------------------------------------------------------

template <class T> std::vector<unsigned char> archived(T& component) {
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    component.Serialize(ar);
    ar.Close();
  }
  return out.GetData();
}

// Returns false when the archive reports an error; the version test depends on this.
template <class T> bool restore(T& component, const std::vector<unsigned char>& bytes) {
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  component.Serialize(ar);
  return !ar.hasError();
}

// Every field is given a non-default value, so a field skipped on either the write or the read
// side shows up as a mismatch.
TEST(ComponentArchives, RoundTripsKeepEveryField) {
  VMessageCapture messages(true);
  {
    VantelAnimationZivedavedeRacing a, b;
    for (int i = 0; i < VantelAnimationZivedavedeRacing::SlotCount; ++i)
      a.mAnimNames[i] = ("anim" + std::to_string(i)).c_str();
    a.mChangeIdleTime = 4.5f;
    a.mTimerOffset = 2;
    a.mChanceToPlayImpactAnim = 11;
    a.mChanceToPlayAggroLeftAnim = 12;
    a.mChanceToPlayAggroRightAnim = 13;
    a.mChanceToPlayLookLeftAnim = 14;
    a.mChanceToPlayLookRightAnim = 15;
    a.mChanceToPlayLookBackAnim = 16;
    ASSERT_TRUE(restore(b, archived(a)));
    for (int i = 0; i < VantelAnimationZivedavedeRacing::SlotCount; ++i)
      EXPECT_EQ(b.mAnimNames[i], a.mAnimNames[i]) << i;
    EXPECT_EQ(b.mChangeIdleTime, 4.5f);
    EXPECT_EQ(b.mTimerOffset, 2);
    EXPECT_EQ(b.mChanceToPlayImpactAnim, 11);
    EXPECT_EQ(b.mChanceToPlayAggroLeftAnim, 12);
    EXPECT_EQ(b.mChanceToPlayAggroRightAnim, 13);
    EXPECT_EQ(b.mChanceToPlayLookLeftAnim, 14);
    EXPECT_EQ(b.mChanceToPlayLookRightAnim, 15);
    EXPECT_EQ(b.mChanceToPlayLookBackAnim, 16);
  }
  {
    VantelAnimationRandom a, b;
    a.mInitAnim = "wake";
    a.mIdleAnim = "idle";
    a.mRandomPrefix = "X_";
    a.mMinIdleLoopsUntilRandom = 2;
    a.mMaxIdleLoopsUntilRandom = 7;
    ASSERT_TRUE(restore(b, archived(a)));
    EXPECT_EQ(b.mInitAnim, "wake");
    EXPECT_EQ(b.mIdleAnim, "idle");
    EXPECT_EQ(b.mRandomPrefix, "X_");
    EXPECT_EQ(b.mMinIdleLoopsUntilRandom, 2);
    EXPECT_EQ(b.mMaxIdleLoopsUntilRandom, 7);
  }
  {
    VantelGUICollectable a, b;
    a.mTexture = "textures/hud/coin.dds";
    a.mSpeed = 800.0f;
    a.mScreenCornerX = 100.0f;
    a.mScreenCornerY = 50.0f;
    ASSERT_TRUE(restore(b, archived(a)));
    EXPECT_EQ(b.mTexture, "textures/hud/coin.dds");
    EXPECT_EQ(b.mSpeed, 800.0f);
    EXPECT_EQ(b.mScreenCornerX, 100.0f);
    EXPECT_EQ(b.mScreenCornerY, 50.0f);
  }
  {
    VantelGUIScore a, b;
    a.mTexture = "textures/hud/score.dds";
    a.mScore = 1500;
    a.mFadeTime = 0.75f;
    ASSERT_TRUE(restore(b, archived(a)));
    EXPECT_EQ(b.mTexture, "textures/hud/score.dds");
    EXPECT_EQ(b.mScore, 1500);
    EXPECT_EQ(b.mFadeTime, 0.75f);
  }
  EXPECT_TRUE(messages.fatals.empty());
}

// Serializing only the IVObjectComponent base into a second stream gives the size of the engine's
// own data, which is the offset of the version byte in the full archive. The test expects 1 there
// and writes 2; loading must then fail, leave b's fields unchanged and report a fatal message.
TEST(ComponentArchives, AnotherVersionIsFatalAndKeepsTheFields) {
  VMessageCapture messages(true);
  VantelAnimationRandom a, b;
  a.mIdleAnim = "idle";
  std::vector<unsigned char> bytes = archived(a);
  // The version byte follows the engine component's own data.
  VMemoryOutStream base;
  {
    VArchive ar(&base);
    a.IVObjectComponent::Serialize(ar);
    ar.Close();
  }
  const std::size_t at = base.GetSize();
  ASSERT_LT(at, bytes.size());
  ASSERT_EQ(bytes[at], 1);
  bytes[at] = 2;
  b.mIdleAnim = "kept";
  EXPECT_FALSE(restore(b, bytes));
  EXPECT_EQ(b.mIdleAnim, "kept");
  EXPECT_TRUE(messages.sawFatal("Fehler beim laden eines VantelAnimationRandom! Der Export wurde mit einer alten "
                                "Version gemacht, es muss neu exportiert werden!"));
}

} // namespace
