/*
 * Tests the entity components built on the sound manager: the event component that plays an event
 * at its entity's position, its Lua bindings, the listener component that places the listener at
 * its entity, the impact component that chooses an impact sound by strength, and their shared
 * archive format. The fixture loads a project with two looping 3D tones and three short impact
 * events, sets 1/60 s per frame and points the listener along +x with up (0,0,-1). A source at +y
 * is then louder on channel 0 and one at -y louder on channel 1.
 */
#include "SoundManagerFixture.h"

#include <functional>

#include "engine/io/VArchive.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/math/hkvMat3.h"
#include "engine/script/VScriptLuaApi.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VArchiveRoundTrip.h"
#include "engine/testing/VLuaChunk.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelImpactInterfaceCaller.h"
#include "presentation/audio/VantelFMODEventInstanceComponent.h"
#include "presentation/audio/VantelFMODListenerPos.h"
#include "presentation/audio/VantelSoundOnImpact.h"
#include "scripting/VantelLUACallbackHelper.h"
#include "sound/Event.h"
#include "vehicles/VantelImpactInfo.h"

namespace {

const char* const PROJECT = R"(
<project name="audio">
  <group name="sfx">
    <event name="hum" mode="3d" loop="true" min="2" max="100"><sound file="tone.wav"/></event>
    <event name="other" mode="3d" loop="true" min="2" max="100"><sound file="loop.wav"/></event>
    <group name="impacts">
      <event name="minor"><sound file="short.wav"/></event>
      <event name="medium"><sound file="short.wav"/></event>
      <event name="heavy"><sound file="short.wav"/></event>
    </group>
  </group>
</project>)";

class SoundComponentsTest : public SoundManagerFixture {
protected:
  void SetUp() override {
    SoundManagerFixture::SetUp();
    ASSERT_TRUE(loadProject(PROJECT));
    Vision::GetTimer()->SetTimeDifference(1.0f / 60.0f);
    // The game's listener: along x, z up, so +y is on the left.
    snd::Vector forward{1, 0, 0};
    // With forward +x and this up vector, sources at +y come out on channel 0, as the position
    // checks below rely on.
    snd::Vector up{0, 0, -1};
    manager->getEventSystem()->set3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
  }
  void TearDown() override {
    Vision::DeInitWorld();
    SoundManagerFixture::TearDown();
  }
  VantelBaseEntity* entity(const hkvVec3& position) {
    return static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", position));
  }
  // Returns -1 when no prototype exists for the path, so a missing prototype is told apart from
  // one with no instances.
  int useCount(const char* path) const {
    for (VantelEventPrototype* p : manager->getPrototypes()) {
      if (p->path == VString(path))
        return p->useCount;
    }
    return -1;
  }
};

TEST_F(SoundComponentsTest, AnEventComponentMovesItsEventWithItsEntity) {
  VantelBaseEntity* e = entity(hkvVec3(0, 5, 0));
  auto* sound = new VantelFMODEventInstanceComponent();
  sound->mEventIdentifier = "audio/sfx/hum";
  ASSERT_EQ(e->AddComponent(sound), 1);
  ASSERT_NE(sound->getInstance(), nullptr);
  // Adding the component creates the instance but does not start it.
  EXPECT_LT(loudness(listen(0.1)), SILENT) << "made on start, not played";

  sound->start();
  std::vector<float> left = listen(0.2);
  // The factor 1.5 demands a clear balance toward the side of the source rather than an exact pan.
  EXPECT_GT(loudness(left, 0), 1.5 * loudness(left, 1));
  e->SetPosition(hkvVec3(0, -5, 0));
  // The 0.05 s lets the moved position reach the event before the measured window.
  listen(0.05);
  std::vector<float> right = listen(0.2);
  EXPECT_GT(loudness(right, 1), 1.5 * loudness(right, 0));

  // Pitch 1 is one octave up, so the 440 Hz tone becomes 880 Hz, with 2 % tolerance.
  sound->setPitch(1.0f);
  listen(0.05);
  EXPECT_NEAR(SoundTestKit::toneFrequency(listen(0.3), 2, 1, 48000), 880.0, 18.0);
  sound->pause();
  listen(0.05);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  sound->unPause();
  // Unpausing first makes the silence below come from stop, not from the pause.
  sound->stop();
  listen(0.05);
  EXPECT_LT(loudness(listen(0.1)), SILENT);

  // Swapping the path releases the old instance (count 0) and creates the new one (count 1)
  // without starting it.
  sound->setEventIdentifier("audio/sfx/other");
  EXPECT_EQ(useCount("audio/sfx/hum"), 0) << "the old event went";
  EXPECT_EQ(useCount("audio/sfx/other"), 1);
  EXPECT_LT(loudness(listen(0.1)), SILENT) << "the new one is not started";
  // Removing the component frees its instance, so the count falls back to 0.
  e->RemoveComponent(sound);
  EXPECT_EQ(useCount("audio/sfx/other"), 0);
}

// A level script plays, pauses and steers an entity's event through the
// game's script module, and hears what it asked for.
TEST_F(SoundComponentsTest, ScriptsPlayPauseAndSteerAnEventComponent) {
  // The script manager and the callback helper's global are made here and torn down at the end,
  // after the world is cleared inside the block, while the Lua state still exists.
  VScriptManager scripts;
  VantelLUACallbackHelper::createGlobalManager();
  ASSERT_TRUE(scripts.init());
  lua_State* L = scripts.GetMasterState();
  auto run = [L](const char* code) { return runLuaChunk(L, code); };
  {
    VantelBaseEntity* e = entity(hkvVec3(5, 0, 0));
    auto* sound = new VantelFMODEventInstanceComponent();
    sound->mEventIdentifier = "audio/sfx/hum";
    ASSERT_EQ(e->AddComponent(sound), 1);
    ASSERT_NE(sound->getInstance(), nullptr);
    snd::Event* event = sound->getInstance()->getEvent();
    ASSERT_NE(event, nullptr);
    // The component is bound to the Lua global "snd", so snd:start() and the rest call its
    // methods; run returns the error text, empty on success.
    LUA_PushObjectProxy(L, sound);
    lua_setglobal(L, "snd");

    ASSERT_EQ(run("snd:start()"), "");
    listen(0.05);
    const double playing = loudness(listen(0.2));
    EXPECT_GT(playing, 10 * SILENT);
    ASSERT_EQ(run("snd:pause()"), "");
    listen(0.05);
    EXPECT_LT(loudness(listen(0.1)), SILENT);
    ASSERT_EQ(run("snd:unPause()"), "");
    listen(0.05);
    // After unpausing, the loudness must come back within 10 % of the first measurement.
    EXPECT_NEAR(loudness(listen(0.2)), playing, playing * 0.1);

    ASSERT_EQ(run("snd:setVolume(0.5) snd:setPitch(1)"), "");
    float volume = 0.0f, pitch = 0.0f;
    event->getVolume(&volume);
    event->getPitch(&pitch);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_FLOAT_EQ(pitch, 1.0f);
    listen(0.05);
    const std::vector<float> steered = listen(0.3);
    // Volume 0.5 halves the RMS, and pitch 1 doubles the 440 Hz tone to 880 Hz.
    EXPECT_NEAR(loudness(steered), playing * 0.5, playing * 0.1);
    EXPECT_NEAR(SoundTestKit::toneFrequency(steered, 2, 0, 48000), 880.0, 18.0);

    ASSERT_EQ(run("snd:stop()"), "");
    listen(0.1);
    EXPECT_LT(loudness(listen(0.1)), SILENT);
    Vision::DeInitWorld();
  }
  scripts.deInit();
  // Deletes the helper global created at the start of the test and clears the pointer for later
  // tests.
  delete VantelLUACallbackHelper::sGlobalManager;
  VantelLUACallbackHelper::sGlobalManager = nullptr;
}

TEST_F(SoundComponentsTest, WithoutAnEventPathThereIsNothingToPlay) {
  VantelBaseEntity* e = entity(hkvVec3(0, 5, 0));
  auto* sound = new VantelFMODEventInstanceComponent();
  ASSERT_EQ(e->AddComponent(sound), 1);
  // Without an identifier no instance is made; start does nothing and setEventIdentifier only
  // stores the path.
  EXPECT_EQ(sound->getInstance(), nullptr);
  sound->start();
  sound->setEventIdentifier("audio/sfx/hum");
  EXPECT_EQ(sound->getInstance(), nullptr) << "only stored until the next start";
  EXPECT_LT(loudness(listen(0.1)), SILENT);
}

TEST_F(SoundComponentsTest, TheFirstVelocityIsMeasuredFromTheOriginAndCapped) {
  VantelBaseEntity* e = entity(hkvVec3(1000, 0, 0));
  auto* sound = new VantelFMODEventInstanceComponent();
  sound->mEventIdentifier = "audio/sfx/hum";
  e->AddComponent(sound);
  frame();
  snd::Vector velocity;
  sound->getInstance()->getEvent()->get3DAttributes(nullptr, &velocity, nullptr);
  // On the first frame the previous position counts as the origin: 1000 m in 1/60 s would be 60000
  // m/s, and the velocity is capped at 69.444 m/s, which is 250 km/h.
  EXPECT_NEAR(velocity.x, 69.44444f, 1e-3f);
  e->SetPosition(hkvVec3(1000.5f, 0, 0));
  frame();
  sound->getInstance()->getEvent()->get3DAttributes(nullptr, &velocity, nullptr);
  // 0.5 m in 1/60 s is 30 m/s, below the cap, so it is taken as it is.
  EXPECT_NEAR(velocity.x, 30.0f, 1e-2f) << "0.5 m in a 60th of a second";
}

TEST_F(SoundComponentsTest, TheListenerFollowsItsEntityAndLooksAlongItsXAxis) {
  VantelBaseEntity* e = entity(hkvVec3(10, 20, 30));
  hkvMat3 turned;
  turned.setFromEulerAngles(90.0f, 0.0f, 0.0f); // looking along +y
  e->SetRotationMatrix(turned);
  ASSERT_EQ(e->AddComponent(new VantelFMODListenerPos()), 1);
  // With zero elapsed time the listener component leaves the listener where it was, at x=0.
  Vision::GetTimer()->SetTimeDifference(0.0f);
  frame();
  snd::Vector position;
  manager->getEventSystem()->get3DListenerAttributes(0, &position, nullptr, nullptr, nullptr);
  EXPECT_EQ(position.x, 0.0f) << "a frame without time changes nothing";
  Vision::GetTimer()->SetTimeDifference(1.0f / 60.0f);
  frame();
  snd::Vector forward;
  snd::Vector up;
  manager->getEventSystem()->get3DListenerAttributes(0, &position, nullptr, &forward, &up);
  EXPECT_EQ(position.z, 30.0f);
  // Forward is the entity rotation's first column, its x axis, which after a 90 degree turn points
  // along +y.
  hkvVec3 column = turned.getColumn(0);
  EXPECT_NEAR(forward.x, column.x, 1e-5f);
  EXPECT_NEAR(forward.y, column.y, 1e-5f);
  EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
  EXPECT_EQ(up.z, -1.0f);

  // Looking along +y with z up, +x is on the right.
  VantelBaseEntity* source = entity(hkvVec3(15, 20, 30));
  auto* sound = new VantelFMODEventInstanceComponent();
  sound->mEventIdentifier = "audio/sfx/hum";
  source->AddComponent(sound);
  sound->start();
  listen(0.05);
  std::vector<float> heard = listen(0.2);
  EXPECT_GT(loudness(heard, 1), 1.5 * loudness(heard, 0));
}

TEST_F(SoundComponentsTest, ImpactsWithStaticGeometryPlayBySound) {
  struct Case {
    float strength;
    const char* heavy;
    const char* expected; // the event that plays, or null
  };
  const char* const minor = "audio/sfx/impacts/minor";
  const char* const medium = "audio/sfx/impacts/medium";
  const char* const heavy = "audio/sfx/impacts/heavy";
  // The thresholds these cases pin: above 5 plays minor, above 15 medium, above 30 heavy. 5, 15
  // and 30 themselves stay in the lower band, and an empty heavy path at 30.5 falls back to
  // medium.
  const Case cases[] = {
      {4.0f, heavy, nullptr}, {5.0f, heavy, nullptr}, {5.5f, heavy, minor},  {15.0f, heavy, minor},
      {15.5f, heavy, medium}, {30.0f, heavy, medium}, {30.5f, heavy, heavy}, {30.5f, "", medium},
  };
  VantelBaseEntity* e = entity(hkvVec3(3, 0, 0));
  auto* impacts = new VantelSoundOnImpact();
  impacts->mMinorStaticImpactSound = minor;
  impacts->mMediumStaticImpactSound = medium;
  ASSERT_EQ(e->AddComponent(impacts), 1);
  VantelImpactInterfaceCaller* caller = nullptr;
  // Adding the component registers it with the entity's impact caller; removal at the end takes it
  // off again.
  ASSERT_TRUE(VantelCompoundInterface::tryGetInterfaceCaller(e->getCompoundInterface(), caller));
  EXPECT_GE(caller->listeners.Find(impacts), 0);

  int wall = 0; // only its address matters
  for (const Case& c : cases) {
    impacts->mHeavyStaticImpactSound = c.heavy;
    VantelImpactInfo impact;
    impact.sensorEntity = e;
    // Any non-null mesh marks a hit on static geometry; the pointer is never followed.
    impact.staticMesh = reinterpret_cast<VisStaticMeshInstance_cl*>(&wall);
    impact.strength = c.strength;
    impacts->onImpact(&impact);
    // At most one sound is triggered per impact, and only the prototype of the expected path holds
    // an instance.
    EXPECT_EQ(manager->getTriggeredSoundCount(), c.expected ? 1 : 0) << c.strength;
    for (const char* path : {minor, medium, heavy})
      EXPECT_EQ(useCount(path) == 1, c.expected == path) << c.strength << " " << path;
    // The 0.1 s sound ends and is swept within 0.3 s, so each case starts with no triggered
    // sounds.
    listen(0.3); // it ends and is swept
  }
  // Without a static mesh the impact is with a body, and even a strength of 100 plays nothing.
  VantelImpactInfo body;
  body.sensorEntity = e;
  body.strength = 100.0f;
  impacts->onImpact(&body);
  EXPECT_EQ(manager->getTriggeredSoundCount(), 0) << "impacts with bodies are someone else's";
  e->RemoveComponent(impacts);
  EXPECT_LT(caller->listeners.Find(impacts), 0);
}

TEST_F(SoundComponentsTest, ArchivesKeepTheirFieldsAndRefuseOtherVersions) {
  struct Case {
    const char* className;
    std::function<VSmartPtr<VisTypedEngineObject_cl>()> make;
  };
  const Case cases[] = {
      {"VantelFMODEventInstanceComponent",
       [] {
         auto* c = new VantelFMODEventInstanceComponent();
         c->mEventIdentifier = "audio/sfx/hum";
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       }},
      {"VantelFMODListenerPos",
       [] { return VSmartPtr<VisTypedEngineObject_cl>(new VantelFMODListenerPos()); }},
      {"VantelSoundOnImpact",
       [] {
         auto* c = new VantelSoundOnImpact();
         c->mHeavyStaticImpactSound = "audio/sfx/impacts/heavy";
         c->mMediumImpactStrength = 17.5f;
         return VSmartPtr<VisTypedEngineObject_cl>(c);
       }},
  };
  // Measures the size of the base component's archive data; the byte right after it is each
  // component's own version byte, expected to be 0.
  std::size_t base = 0;
  {
    VMemoryOutStream out;
    VArchive ar(&out);
    VantelFMODListenerPos plain;
    // Qualified so that only the base class writes, giving the offset shared by all three
    // components.
    plain.IVObjectComponent::Serialize(ar);
    ar.Close();
    base = out.GetSize();
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    VSmartPtr<VisTypedEngineObject_cl> original = c.make();
    std::vector<unsigned char> bytes;
    ASSERT_NO_FATAL_FAILURE(writeToArchive(*original, bytes));
    ASSERT_LT(base, bytes.size());
    EXPECT_EQ(bytes[base], 0);
    capture.clear();
    const VArchiveReadBack copy = readFromArchive(*original, bytes.data(), bytes.size());
    EXPECT_FALSE(copy.hasError);
    // Nothing may be left unread, so the written and the read fields match in number and size.
    EXPECT_EQ(copy.remaining, 0u);
    if (auto* e = dynamic_cast<VantelFMODEventInstanceComponent*>(copy.object.GetPtr()))
      EXPECT_STREQ(e->mEventIdentifier, "audio/sfx/hum");
    if (auto* i = dynamic_cast<VantelSoundOnImpact*>(copy.object.GetPtr())) {
      EXPECT_STREQ(i->mHeavyStaticImpactSound, "audio/sfx/impacts/heavy");
      EXPECT_EQ(i->mMediumImpactStrength, 17.5f);
      // Never set on the original, so the default of 30 must survive the round trip.
      EXPECT_EQ(i->mHeavyImpactStrength, 30.0f);
    }
    // Version 1 is refused with an error and exactly one fatal message naming the class.
    bytes[base] = 1;
    EXPECT_TRUE(readFromArchive(*original, bytes.data(), bytes.size()).hasError);
    ASSERT_EQ(capture.fatals.size(), 1u);
    EXPECT_EQ(capture.fatals[0],
              std::string("Fehler beim laden einer ") + c.className +
                  " Komponente! Der Export wurde mit einer alten Version gemacht, es muss neu "
                  "exportiert werden!");
  }
}

} // namespace
