/*
 * Tests the sound manager against a project with an sfx category, nested event groups, and a music
 * section of three cues and three parameters. It covers loading and the cue table, music
 * parameters and volumes, one prototype per event path with its instance count, triggered one-shot
 * sounds, the order of the per-frame update, editor mode, and shutdown with instances still held.
 * Each fixture test starts with this project loaded. The missing-project test loads nothing but a
 * missing file, and the file callback test makes its own data folder without a manager.
 */
#include "SoundManagerFixture.h"

#include <cstring>
#include <memory>

#include "engine/io/IVFileInStream.h"
#include "sound/Event.h"
#include "sound/EventCategory.h"
#include "sound/MusicSystem.h"

namespace {

const char* const PROJECT = R"(
<project name="audio">
  <category name="sfx"/>
  <group name="sfx">
    <group name="menu">
      <event name="click" category="sfx"><sound file="short.wav"/></event>
    </group>
    <group name="cutscenes">
      <group name="splashscreen">
        <event name="logo" category="sfx"><sound file="short.wav"/></event>
      </group>
    </group>
    <event name="loop" category="sfx" loop="true"><sound file="tone.wav"/></event>
    <event name="shot" category="sfx" mode="3d" min="2" max="100"><sound file="short.wav"/></event>
    <group name="world">
      <event name="hum" category="sfx" mode="3d" loop="true" min="2" max="100"><sound file="tone.wav"/></event>
    </group>
  </group>
  <music>
    <parameter name="boss_defeated"/>
    <parameter name="random_music" max="100"/>
    <parameter name="startInLoop"/>
    <cue name="TR_b"><loop file="loop.wav"/></cue>
    <cue name="TR_a" intro="intro.wav" skipintro="startInLoop"><loop file="loop.wav"/></cue>
    <cue name="Other"><loop file="loop.wav"/></cue>
  </music>
</project>)";

class SoundManagerTest : public SoundManagerFixture {
protected:
  void SetUp() override {
    SoundManagerFixture::SetUp();
    ASSERT_TRUE(loadProject(PROJECT));
  }
  // Reports the cue as the music system sees it, independent of the manager's own record, or an
  // empty string when none plays.
  const char* currentMusic() {
    snd::CueInfo info;
    return manager->getMusicSystem()->getCurrentCue(&info) == snd::OK ? info.name : "";
  }
};

TEST_F(SoundManagerTest, LoadingPreloadsTheMenusAndBuildsTheCueTableAndParameters) {
  EXPECT_TRUE(capture.sawMessage("loading splashscreen sounds!"));
  EXPECT_TRUE(capture.sawMessage("loading menu sounds!"));
  // Only cues named TR_... enter the table, stored without the prefix and listed as a, b although
  // the project lists TR_b first.
  ASSERT_EQ(manager->getCues().size(), 2u) << "only the cues named TR_...";
  EXPECT_STREQ(manager->getCues()[0].name, "a");
  EXPECT_STREQ(manager->getCues()[1].name, "b");
  EXPECT_STREQ(manager->getCurrentCueName(), "");
  // A parameter the project lacks gets INVALID_PARAMETER_ID and a warning naming it; none of this
  // is fatal.
  for (auto [parameter, found] : {std::pair{TorvalenFMODMusicParameters::boss_defeated, true},
                                  std::pair{TorvalenFMODMusicParameters::boss_track, false},
                                  std::pair{TorvalenFMODMusicParameters::buggy_slow, false},
                                  std::pair{TorvalenFMODMusicParameters::random_music, true},
                                  std::pair{TorvalenFMODMusicParameters::startInLoop, true}}) {
    const char* name = TorvalenFMODMusicParameters::getName(parameter);
    EXPECT_EQ(manager->getMusicParameterId(parameter) != VantelSoundManager::INVALID_PARAMETER_ID, found)
        << name;
    EXPECT_EQ(capture.saw(std::string("FMOD: Music Parameter ") + name + " nicht gefunden!!"), !found)
        << name;
  }
  EXPECT_TRUE(capture.fatals.empty());
}

// Runs on the bare fixture, so the only project is a missing one; every call below must then be a
// harmless no-op.
TEST_F(SoundManagerFixture, AMissingProjectWarnsAndLeavesNoCues) {
  manager->loadFMODProject("audio/none.fev");
  EXPECT_TRUE(capture.saw("konnte fmod projekt nicht laden! audio/none.fev"));
  EXPECT_TRUE(manager->getCues().empty());
  manager->triggerMusicCue("a");
  EXPECT_STREQ(manager->getCurrentCueName(), "");
  for (int p = 0; p < TorvalenFMODMusicParameters::parameterCount; ++p)
    EXPECT_EQ(manager->getMusicParameterId(static_cast<TorvalenFMODMusicParameters::Enum>(p)),
              VantelSoundManager::INVALID_PARAMETER_ID);
  manager->setMusicParameterValue(TorvalenFMODMusicParameters::boss_track, 1.0f);
  EXPECT_FALSE(manager->setSFXVolume(0.5f)) << "no category sfx";
  EXPECT_TRUE(capture.fatals.empty());
}

TEST_F(SoundManagerTest, ACueStartsOnceAndAgainAfterStopMusic) {
  manager->triggerMusicCue("a");
  EXPECT_STREQ(manager->getCurrentCueName(), "a");
  EXPECT_STREQ(currentMusic(), "TR_a");
  listen(0.05);
  // The intro tone is 300 Hz for 0.5 s and the loop is 600 Hz, so the frequency tells which part
  // plays.
  EXPECT_NEAR(frequency(listen(0.3)), 300.0, 6.0) << "the intro";
  listen(0.5);
  EXPECT_NEAR(frequency(listen(0.3)), 600.0, 12.0) << "the loop";
  // The cue is compared with the recorded name, so triggering the current one neither restarts it
  // nor replays the intro.
  manager->triggerMusicCue("a"); // the current cue: no new start, no intro
  listen(0.05);
  EXPECT_NEAR(frequency(listen(0.3)), 600.0, 12.0);
  // Neither "Other" (not a TR_ cue) nor "c" is in the table, so both leave the current cue as it
  // is.
  manager->triggerMusicCue("Other"); // not a TR_ cue: nothing changes
  manager->triggerMusicCue("c");
  EXPECT_STREQ(manager->getCurrentCueName(), "a");

  // stopMusic clears the recorded name, so the next trigger of the same cue starts anew with its
  // intro.
  manager->stopMusic();
  EXPECT_STREQ(manager->getCurrentCueName(), "");
  listen(0.05);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
  manager->triggerMusicCue("a");
  listen(0.05);
  EXPECT_NEAR(frequency(listen(0.3)), 300.0, 6.0) << "starts again with the intro";

  manager->triggerMusicCue("b");
  EXPECT_STREQ(currentMusic(), "TR_b");
}

TEST_F(SoundManagerTest, MusicParametersAndVolumeReachTheMusic) {
  // Set before the trigger: TR_a names startInLoop as its skip-intro parameter, so value 1 starts
  // at the 600 Hz loop.
  manager->setMusicParameterValue(TorvalenFMODMusicParameters::startInLoop, 1.0f);
  manager->triggerMusicCue("a");
  listen(0.05);
  EXPECT_NEAR(frequency(listen(0.2)), 600.0, 12.0) << "straight into the loop";
  double full = loudness(listen(0.2));
  manager->setMusicVolume(0.25f);
  listen(0.05);
  // A music volume of 0.25 scales the RMS by about 0.25.
  EXPECT_NEAR(loudness(listen(0.2)) / full, 0.25, 0.03);
}

TEST_F(SoundManagerTest, EveryFrameDrawsANewRandomMusicValue) {
  snd::MusicSystem* music = manager->getMusicSystem();
  unsigned int id = manager->getMusicParameterId(TorvalenFMODMusicParameters::random_music);
  std::vector<float> values;
  for (int i = 0; i < 5; ++i) {
    frame();
    float v = -1;
    music->getParameterValue(id, &v);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 100.0f);
    values.push_back(v);
  }
  std::sort(values.begin(), values.end());
  // random_music spans 0 to 100, and five frames must not all draw the same value.
  EXPECT_NE(values.front(), values.back());
}

TEST_F(SoundManagerTest, TheEffectsVolumeChangesOnlyWhenItDiffers) {
  // setSFXVolume reports whether it changed the category volume; 1.0 is already set, so false.
  EXPECT_FALSE(manager->setSFXVolume(1.0f)) << "the category's present volume";
  manager->triggerSound("audio/sfx/loop", 1.0f, nullptr);
  double full = loudness(listen(0.2));
  EXPECT_TRUE(manager->setSFXVolume(0.5f));
  EXPECT_FALSE(manager->setSFXVolume(0.5f));
  listen(0.05);
  EXPECT_NEAR(loudness(listen(0.2)) / full, 0.5, 0.03);
  EXPECT_TRUE(manager->setSFXVolume(0.0f));
  listen(0.05);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
}

TEST_F(SoundManagerTest, OnePrototypePerPathCountsItsInstances) {
  VantelFMODEventInstancePtr first = manager->createInstance("audio/sfx/menu/click");
  VantelFMODEventInstancePtr second = manager->createInstance("audio/sfx/menu/click");
  ASSERT_EQ(manager->getPrototypes().size(), 1u);
  VantelEventPrototype* prototype = manager->getPrototypes()[0];
  EXPECT_EQ(prototype->useCount, 2);
  EXPECT_NE(prototype->infoEvent, nullptr);
  EXPECT_NE(first->getEvent(), second->getEvent());
  // Dropping both instances leaves the prototype in the list with a count of 0 rather than
  // removing it.
  first = nullptr;
  second = nullptr;
  ASSERT_EQ(manager->getPrototypes().size(), 1u);
  EXPECT_EQ(prototype->useCount, 0);
  // Paths differing only in case get separate prototypes.
  VantelFMODEventInstancePtr other = manager->createInstance("AUDIO/sfx/menu/click");
  EXPECT_EQ(manager->getPrototypes().size(), 2u) << "paths are told apart byte for byte";
}

TEST_F(SoundManagerTest, AMissingEventWarnsOnceAndItsInstanceDoesNothing) {
  capture.clear();
  // The missing event warns once for two creations; its instances hold a null event, and every
  // call on them does nothing.
  VantelFMODEventInstancePtr a = manager->createInstance("audio/sfx/nothing");
  VantelFMODEventInstancePtr b = manager->createInstance("audio/sfx/nothing");
  ASSERT_EQ(capture.warnings.size(), 1u);
  EXPECT_NE(capture.warnings[0].find("FMOD konnte das Event audio/sfx/nothing nicht laden! Errormessage: "),
            std::string::npos)
      << capture.warnings[0];
  EXPECT_EQ(a->getEvent(), nullptr);
  a->start();
  a->setParameter("speed", 1.0f);
  a->set3DAttributes(hkvVec3(1, 2, 3), nullptr, nullptr);
  manager->triggerSound("audio/sfx/nothing", 1.0f, nullptr);
  // A triggered sound of a missing event is still counted until the next frame sweeps it.
  EXPECT_EQ(manager->getTriggeredSoundCount(), 1);
  frame();
  EXPECT_EQ(manager->getTriggeredSoundCount(), 0) << "swept on the next frame";
  EXPECT_EQ(capture.warnings.size(), 1u);
}

TEST_F(SoundManagerTest, TriggeredSoundsPlayWhereTheyAreAndGoWhenTheyEnd) {
  snd::Vector forward{1, 0, 0};
  snd::Vector up{0, 0, -1};
  manager->getEventSystem()->set3DListenerAttributes(0, nullptr, nullptr, &forward, &up);
  hkvVec3 left(0, 3, 0);
  // At y=3, with forward +x and this up vector, the shot is on the left, channel 0.
  manager->triggerSound("audio/sfx/shot", 1.0f, &left);
  EXPECT_EQ(manager->getTriggeredSoundCount(), 1);
  std::vector<float> heard = listen(0.05);
  EXPECT_GT(loudness(heard, 0), 1.5 * loudness(heard, 1));
  // The 0.1 s shot has ended after 0.25 s and is swept, and its prototype, the only one made, is
  // back to no instances.
  listen(0.2);
  EXPECT_EQ(manager->getTriggeredSoundCount(), 0);
  EXPECT_EQ(manager->getPrototypes()[0]->useCount, 0);
}

TEST_F(SoundManagerTest, InstanceOperationsReachTheEvent) {
  VantelFMODEventInstancePtr hum = manager->createInstance("audio/sfx/world/hum");
  hum->set3DAttributes(hkvVec3(0, 0, 2), nullptr, nullptr); // ahead of the listener
  hum->start();
  double full = loudness(listen(0.2));
  EXPECT_GT(full, 0.05);
  hum->setVolume(0.5f);
  listen(0.05);
  EXPECT_NEAR(loudness(listen(0.2)) / full, 0.5, 0.03);
  hum->setPitch(1.0f);
  listen(0.05);
  EXPECT_NEAR(frequency(listen(0.3)), 880.0, 18.0);
  hum->pause();
  listen(0.05);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  hum->unPause();
  EXPECT_GT(loudness(listen(0.1)), 0.01);
  hum->stop();
  listen(0.05);
  EXPECT_LT(loudness(listen(0.1)), SILENT);
  // Orientation and velocity: the second argument is the orientation, the
  // third the velocity.
  hkvVec3 orientation(0, 1, 0);
  hkvVec3 velocity(5, 0, 0);
  hum->set3DAttributes(hkvVec3(1, 2, 3), &orientation, &velocity);
  snd::Vector p;
  snd::Vector v;
  snd::Vector o;
  hum->getEvent()->get3DAttributes(&p, &v, &o);
  EXPECT_EQ(p.z, 3.0f);
  EXPECT_EQ(v.x, 5.0f);
  EXPECT_EQ(o.y, 1.0f);
}

TEST_F(SoundManagerTest, EventNamesListEventsBeforeSubgroupsDepthFirst) {
  std::vector<VString> names;
  manager->fillEventNameList(names);
  std::vector<std::string> got(names.begin(), names.end());
  // Each group's own events come before its subgroups, which are walked depth first in project
  // order.
  EXPECT_EQ(got, (std::vector<std::string>{"audio/sfx/loop", "audio/sfx/shot", "audio/sfx/menu/click",
                                           "audio/sfx/cutscenes/splashscreen/logo", "audio/sfx/world/hum"}));
}

TEST_F(SoundManagerTest, SoundUpdateListenersRunEveryFrameBeforeTheMix) {
  struct Listener : IVisCallbackHandler_cl {
    int calls = 0;
    std::size_t renderedAtCall = 0;
    VantelSoundManager* manager = nullptr;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override {
      ++calls;
      renderedAtCall = manager->getSystem()->getRenderedOutput().size();
    }
  } listener;
  listener.manager = manager;
  VantelSoundManager::OnSoundUpdate.RegisterCallback(&listener);
  manager->getSystem()->clearRenderedOutput();
  frame();
  frame();
  VantelSoundManager::OnSoundUpdate.DeregisterCallback(&listener);
  EXPECT_EQ(listener.calls, 2);
  // One frame mixes 48000/60 = 800 stereo frames, 1600 samples. The second call still sees only
  // the first frame's 1600, so listeners run before the frame's mix.
  EXPECT_EQ(listener.renderedAtCall, 800u * 2) << "the second call comes before the second mix";
}

TEST_F(SoundManagerTest, LeavingTheEditorsPlayModeSilencesSoundsAndTheCue) {
  // Sets the editor to no mode, which the mode-change event below passes on to the manager.
  Vision::Editor.SetInEditor(false);
  manager->triggerMusicCue("b");
  manager->triggerSound("audio/sfx/loop", 1.0f, nullptr);
  EXPECT_GT(loudness(listen(0.2)), 0.05);
  // Leaving play mode stops and drops triggered sounds and silences the music, but keeps the cue
  // name.
  engineEvent(Vision::Callbacks.OnEditorModeChanged); // the mode is 0 (none)
  EXPECT_EQ(manager->getTriggeredSoundCount(), 0);
  EXPECT_STREQ(manager->getCurrentCueName(), "b") << "the cue stays recorded";
  listen(0.6);
  EXPECT_LT(loudness(listen(0.2)), SILENT);
  // Because the name is still recorded, triggering the same cue counts as current and stays
  // silent.
  manager->triggerMusicCue("b"); // so triggering it again does nothing
  EXPECT_LT(loudness(listen(0.2)), SILENT);
}

TEST_F(SoundManagerTest, ShutDownReportsAndLeavesHeldInstancesHarmless) {
  VantelFMODEventInstancePtr held = manager->createInstance("audio/sfx/loop");
  held->start();
  manager->triggerSound("audio/sfx/loop", 1.0f, nullptr);
  manager->triggerMusicCue("a");
  capture.clear();
  engineEvent(Vision::Callbacks.OnEngineDeInit);
  // The message reports the event system's counts, taken before the shutdown releases the event
  // system, the music system, the prototypes and the cues.
  EXPECT_TRUE(capture.sawMessage("fmod sysinfo: numevents: 5, numinstances: 1, numplayingevents: 1"))
      << (capture.messages.empty() ? "" : capture.messages.back());
  EXPECT_EQ(manager->getEventSystem(), nullptr);
  EXPECT_EQ(manager->getMusicSystem(), nullptr);
  EXPECT_TRUE(manager->getPrototypes().empty());
  EXPECT_TRUE(manager->getCues().empty());
  // The held instance outlives the sound system: its calls do nothing, and
  // its prototype record goes with it.
  held->start();
  // After shutdown the held instance's calls do nothing; releasing it afterwards raises no fatal
  // message.
  held->setVolume(0.5f);
  held = nullptr;
  EXPECT_TRUE(capture.fatals.empty());
}

TEST(SoundManagerFilesTest, FileCallbacksAnswerWithTheirResults) {
  VMessageCapture capture;
  TempFolder folder;
  std::ofstream(folder.file("data.bin"), std::ios::binary) << "0123456789";
  Vision::File.RemoveAllDataDirectories();
  Vision::File.AddDataDirectory(folder.str().c_str());
  unsigned int size = 0;
  void* handle = nullptr;
  EXPECT_EQ(VantelSoundManager::fileOpen("missing.bin", &size, &handle), snd::ERR_FILE_NOT_FOUND);
  // The lookup finds data.bin under the name DATA.BIN; the reported size is its 10 bytes.
  ASSERT_EQ(VantelSoundManager::fileOpen("DATA.BIN", &size, &handle), snd::OK);
  EXPECT_EQ(size, 10u);
  char buffer[16] = {};
  unsigned int got = 0;
  EXPECT_EQ(VantelSoundManager::fileRead(handle, buffer, 4, &got), snd::OK);
  EXPECT_EQ(std::string(buffer, got), "0123");
  EXPECT_EQ(VantelSoundManager::fileSeek(handle, 8), snd::OK);
  // After seeking to byte 8 only 2 bytes are left, so a 16-byte read returns "89" with OK. The
  // next read returns EOF and 0 bytes.
  EXPECT_EQ(VantelSoundManager::fileRead(handle, buffer, 16, &got), snd::OK);
  EXPECT_EQ(std::string(buffer, got), "89");
  EXPECT_EQ(VantelSoundManager::fileRead(handle, buffer, 16, &got), snd::ERR_FILE_EOF);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(VantelSoundManager::fileClose(handle), snd::OK);
  // A null handle is refused with ERR_INVALID_PARAM by close, read and seek alike.
  EXPECT_EQ(VantelSoundManager::fileClose(nullptr), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(VantelSoundManager::fileRead(nullptr, buffer, 1, &got), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(VantelSoundManager::fileSeek(nullptr, 0), snd::ERR_INVALID_PARAM);
  Vision::File.RemoveAllDataDirectories();
}

} // namespace
