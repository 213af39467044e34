/*
 * Tests the motor sound component on a buggy entity. The component makes its engine event when
 * added, fades it in, and each frame feeds the event's speed and load parameters from the chassis,
 * input and torvalen properties. It also carries an additional sound along, pauses with the game,
 * goes when the entity dies and refuses archives of another version. The fixture puts one
 * component and the three properties on an entity at x=3 and fixes the frame time at 1/60 s, so
 * each frame() advances one sixtieth of a second.
 */
#include "SoundManagerFixture.h"

#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "players/VantelInputProperty.h"
#include "players/VantelTorvalenProperty.h"
#include "presentation/audio/VantelMotorSoundComponent.h"
#include "sound/Event.h"
#include "sound/EventParameter.h"
#include "vehicles/VantelChassisInfoProperty.h"

namespace {

// The engine: 440 Hz at standstill, an octave higher at full speed (speed 1).
const char* const PROJECT = R"(
<project name="audio">
  <group name="sfx">
    <event name="engine" mode="3d" loop="true" min="5" max="100">
      <sound file="tone.wav"/>
      <parameter name="speed" min="0" max="2"><pitch points="0:0 1:1 2:1.5"/></parameter>
      <parameter name="load" min="0" max="1"><volume points="0:0.5 1:1"/></parameter>
    </event>
    <event name="splash" mode="3d" loop="true" min="5" max="100">
      <sound file="loop.wav"/>
      <parameter name="speed" min="0" max="2"/>
    </event>
  </group>
</project>)";

class MotorSoundTest : public SoundManagerFixture {
protected:
  void SetUp() override {
    SoundManagerFixture::SetUp();
    ASSERT_TRUE(loadProject(PROJECT));
    Vision::GetTimer()->SetTimeDifference(1.0f / 60.0f);
    buggy = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3(3, 0, 0)));
    motor = new VantelMotorSoundComponent();
    motor->mEngineSoundIdentifier = "audio/sfx/engine";
    ASSERT_EQ(buggy->AddComponent(motor), 1);
    VantelCompoundInterface* compound = buggy->getCompoundInterface();
    chassis = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
    input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
    torvalen = VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(compound);
  }
  void TearDown() override {
    Vision::DeInitWorld();
    SoundManagerFixture::TearDown();
  }
  // Returns -1 when the event lacks the named parameter, so a missing parameter fails the
  // comparison instead of dereferencing null.
  float parameter(VantelFMODEventInstance* instance, const char* name) {
    snd::EventParameter* p = nullptr;
    float value = -1.0f;
    if (instance->getEvent()->getParameter(name, &p) == snd::OK)
      p->getValue(&value);
    return value;
  }
  float volume() {
    float v = -1.0f;
    motor->getEngineInstance()->getEvent()->getVolume(&v);
    return v;
  }

  VantelBaseEntity* buggy = nullptr;
  VantelMotorSoundComponent* motor = nullptr;
  VantelChassisInfoProperty* chassis = nullptr;
  VantelInputProperty* input = nullptr;
  VantelTorvalenProperty* torvalen = nullptr;
};

TEST_F(MotorSoundTest, TheEngineFadesInOverThreeSeconds) {
  ASSERT_NE(motor->getEngineInstance(), nullptr);
  frame();
  // The fade lasts three seconds, so after one frame of 1/60 s the volume is (1/60)/3 = 1/180.
  EXPECT_NEAR(volume(), 1.0f / 180.0f, 1e-4f);
  // With the first frame this reaches 1.5 s, half of the fade, so the volume should be 0.5.
  listen(1.5 - 1.0 / 60.0);
  EXPECT_NEAR(volume(), 0.5f, 0.01f);
  double half = loudness(listen(0.1));
  listen(2.0);
  EXPECT_FLOAT_EQ(volume(), 1.0f);
  // Doubling the volume should roughly double the RMS; the factor 1.5 leaves room for the
  // measurement.
  EXPECT_GT(loudness(listen(0.1)), 1.5 * half);
}

TEST_F(MotorSoundTest, SpeedAndLoadFollowTheBuggy) {
  struct Case {
    float speedMs;
    float speedHigh;
    float torvalenLeft;
    float throttle;
    float speed; // the "speed" parameter
    float load;  // the "load" parameter
  };
  // Worked case one: 60 km/h is 16.67 m/s, and 60 of a speedHigh of 120 gives speed 0.5; with
  // torvalen left and full throttle the load is 1. In the last case, 250 of 100 would be 2.5 and
  // is clamped to the parameter's maximum of 2.
  const Case cases[] = {
      {60.0f / 3.6f, 120.0f, 1.0f, 1.0f, 0.5f, 1.0f},   {0.0f, 120.0f, 1.0f, 0.3f, 0.0f, 0.3f},
      {120.0f / 3.6f, 120.0f, 0.0f, 1.0f, 1.0f, 0.0f},  // no torvalen: no load, whatever the throttle
      {100.0f / 3.6f, 200.0f, 5.0f, -0.5f, 0.5f, 0.0f}, // braking: the parameter's range starts at 0
      {250.0f / 3.6f, 100.0f, 5.0f, 0.0f, 2.0f, 0.0f},  // boosting beyond full speed: clamped to the range
  };
  for (const Case& c : cases) {
    chassis->speed = c.speedMs;
    motor->mSpeedHigh = c.speedHigh;
    torvalen->current = c.torvalenLeft;
    input->throttle = c.throttle;
    frame();
    EXPECT_NEAR(parameter(motor->getEngineInstance(), "speed"), c.speed, 1e-4f) << c.speedMs;
    EXPECT_NEAR(parameter(motor->getEngineInstance(), "load"), c.load, 1e-4f) << c.speedMs;
  }
}

TEST_F(MotorSoundTest, TheEngineSoundRisesWithTheSpeed) {
  listen(3.0); // faded in
  torvalen->current = 1.0f;
  input->throttle = 1.0f;
  double previous = 0.0;
  // Each step must raise the measured tone by more than 50 Hz; at 120 km/h the pitch curve reaches
  // 1, one octave above the 440 Hz tone.
  for (float kmh : {0.0f, 40.0f, 80.0f, 120.0f}) {
    chassis->speed = kmh / 3.6f;
    // The first 0.1 s lets the new parameter value take effect before the tone is measured.
    listen(0.1);
    // Measured on channel 1 of the stereo mix at 48000 samples per second.
    double hz = SoundTestKit::toneFrequency(listen(0.3), 2, 1, 48000);
    EXPECT_GT(hz, previous + 50.0) << kmh << " km/h";
    previous = hz;
  }
  EXPECT_NEAR(previous, 880.0, 20.0) << "full speed: an octave up";
}

TEST_F(MotorSoundTest, TheAdditionalSoundRidesAlong) {
  chassis->speed = 60.0f / 3.6f;
  // The local pointer is dropped right after the hand-over, so from here on only the component
  // holds the instance.
  VantelFMODEventInstancePtr splash = manager->createInstance("audio/sfx/splash");
  motor->addAdditionalSound(splash);
  splash = nullptr;
  frame();
  ASSERT_NE(motor->getAdditionalInstance(), nullptr);
  // The additional sound gets the same speed value as the engine and the entity's position, x=3.
  EXPECT_NEAR(parameter(motor->getAdditionalInstance(), "speed"), 0.5f, 1e-4f);
  snd::Vector position;
  motor->getAdditionalInstance()->getEvent()->get3DAttributes(&position, nullptr, nullptr);
  EXPECT_EQ(position.x, 3.0f);
  motor->removeAdditionalSound();
  // The splash prototype is the second one created, after the engine's, so it is the back of the
  // list; removal leaves it with no instances.
  EXPECT_EQ(manager->getPrototypes().back()->useCount, 0);
}

TEST_F(MotorSoundTest, PausingTheGamePausesTheEngine) {
  listen(3.0);
  EXPECT_GT(loudness(listen(0.1)), 0.05);
  // The game's pause event must silence the engine within 0.05 s, and the unpause event must bring
  // it back at once.
  Vantel::fireWithoutData(Vantel::VantelOnPause);
  listen(0.05);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  Vantel::fireWithoutData(Vantel::VantelOnUnPause);
  EXPECT_GT(loudness(listen(0.1)), 0.05);
}

TEST_F(MotorSoundTest, TheEngineDiesWithTheBuggy) {
  listen(3.0);
  // Dying strips every component from the entity, so the engine event's prototype, the first one
  // created, counts no instances.
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
      buggy->getCompoundInterface())
      ->callOnDie(0, 2);
  EXPECT_EQ(buggy->getComponentCount(), 0);
  EXPECT_EQ(manager->getPrototypes().front()->useCount, 0);
  listen(0.5); // its fade-out, if any
  EXPECT_LT(loudness(listen(0.1)), SILENT);
}

TEST_F(MotorSoundTest, OnlyTheArchiveOfVersionOneLoads) {
  VSmartPtr<VantelMotorSoundComponent> original = new VantelMotorSoundComponent();
  original->mEngineSoundIdentifier = "audio/sfx/engine";
  original->mSpeedHigh = 150.0f;
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    original->Serialize(ar);
    ASSERT_TRUE(ar.Close());
  }
  std::vector<unsigned char> bytes = out.GetData();
  VSmartPtr<VantelMotorSoundComponent> copy = new VantelMotorSoundComponent();
  {
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    copy->Serialize(ar);
    EXPECT_FALSE(ar.hasError());
  }
  EXPECT_STREQ(copy->mEngineSoundIdentifier, "audio/sfx/engine");
  EXPECT_EQ(copy->mSpeedHigh, 150.0f);
  // The version byte follows the base component's data: it reads 1.
  std::size_t at = bytes.size() - 4 - (4 + 16) - 1;
  ASSERT_EQ(bytes[at], 1);
  // Setting it to 0 makes the same bytes look like another version.
  bytes[at] = 0;
  // Clears the messages of the successful read, so that exactly one fatal message, from the
  // reversioned read, is counted.
  capture.clear();
  VSmartPtr<VantelMotorSoundComponent> old = new VantelMotorSoundComponent();
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  old->Serialize(ar);
  EXPECT_TRUE(ar.hasError());
  ASSERT_EQ(capture.fatals.size(), 1u);
  EXPECT_EQ(capture.fatals[0],
            "Fehler beim laden einer VantelMotorSoundComponent Komponente! Der Export wurde mit "
            "einer alten Version gemacht, es muss neu exportiert werden!");
}

} // namespace
