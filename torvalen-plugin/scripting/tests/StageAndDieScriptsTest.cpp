// The stage-script and on-die script components against the real script
// manager.
#include <functional>

#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/script/VScriptComponent.h"
#include "engine/testing/VMessageCapture.h"
#include "engine/script/VScriptResource.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelCompoundInterface.h"
#include "multiplayer/NetworkDataBlock.h"
#include "replication-plugin/DataBlockInfo.h"
#include "replication-plugin/VRakNetManager.h"
#include "scripting/VantelStageScripts.h"
#include "scripting/VantelTriggerOnDieScriptComponent.h"
#include "scripting/tests/ScriptModuleFixture.h"

namespace {

// Fixture for stage and on-die script tests, built on ScriptModuleFixture's script files, eval and
// run helpers.
class StageScriptsTest : public ScriptModuleFixture {
protected:
  // Each stage script appends the stage number it receives to one shared global, so entered()
  // shows both which stages ran and their order. For example, entering 0 and then 2 yields "02".
  void SetUp() override {
    ScriptModuleFixture::SetUp();
    // Every stage script records its entry in a global shared by all.
    for (int i = 0; i < VantelStageScripts::STAGE_COUNT; ++i)
      writeScript("stage" + std::to_string(i) + ".lua",
                  "function OnEnterStage(self, stage) _G.entered = (_G.entered or '') .. stage end\n");
    // The entity's own script defines only OnInit, so it never touches the global and only serves
    // to check that it remains the entity's script instance.
    writeScript("entity.lua", "function OnInit(self) end\n");
  }

  // A started entity with its own script and the stage component; `names`
  // gives the script of each stage ("" none).
  VantelStageScripts* stagedEntity(std::initializer_list<const char*> names) {
    // The entity is kept in e because scriptComponents() and the tests read it later.
    e = entity("boss");
    auto* own = new VScriptComponent();
    own->ScriptFile = "scripts/entity.lua";
    // AddComponent returns 1 when the component is accepted; the on-die test shows 0 for a refused
    // one.
    EXPECT_EQ(e->AddComponent(own), 1);
    auto* stages = new VantelStageScripts();
    int i = 0;
    for (const char* n : names)
      stages->SetVariable(("mStage" + std::to_string(i++) + "ScriptName").c_str(), n);
    EXPECT_EQ(e->AddComponent(stages), 1);
    // Starting comes after both components are added, because starting is what attaches one script
    // component per named stage.
    e->start();
    return stages;
  }

  // One trigger of VantelCallback1 stands for one frame; pending stage switches are applied here,
  // not at activateStage.
  void nextFrame() {
    IVisCallbackDataObject_cl data(&Vantel::VantelCallback1);
    Vantel::VantelCallback1.TriggerCallbacks(&data);
  }

  // The "or ''" makes the result an empty string before any stage has been entered.
  std::string entered() { return eval("entered or ''"); }

  // Counts script components, skipping empty slots: the entity's own one plus one for each stage
  // script still attached.
  int scriptComponents() const {
    int n = 0;
    for (int i = 0; i < e->Components().Count(); ++i)
      n += e->Components().GetAt(i) && e->Components().GetAt(i)->IsOfType(VScriptComponent::GetClassTypeId());
    return n;
  }

  VantelBaseEntity* e = nullptr;
};

} // namespace

// The entity gets three script components: its own plus one for each named stage, while the empty
// second slot adds none. It also keeps its own script as its script instance.
TEST_F(StageScriptsTest, StageScriptsRunBesideTheEntitysOwnScript) {
  VantelStageScripts* stages = stagedEntity({"scripts/stage0.lua", "", "scripts/stage2.lua"});
  EXPECT_EQ(scriptComponents(), 3);
  EXPECT_TRUE(scripts.GetScriptInstance(e) != nullptr);
  EXPECT_STREQ(scripts.GetScriptInstance(e)->GetResource()->GetFilename(), "scripts/entity.lua");

  // Activation only records stage 0 as pending, so nothing is entered until nextFrame.
  ASSERT_TRUE(stages->activateStage(0));
  EXPECT_EQ(entered(), ""); // on the next frame
  nextFrame();
  EXPECT_EQ(entered(), "0");
  EXPECT_EQ(stages->getCurrentStage(), 0);

  // Stage 1 has no script: stage 0's goes, no stage is current.
  stages->activateStage(1);
  // Switching to scriptless stage 1 detaches stage 0's script, so the count drops from 3 to 2 and
  // no stage is current.
  nextFrame();
  EXPECT_EQ(stages->getCurrentStage(), -1);
  EXPECT_EQ(stages->getStageScript(0), nullptr);
  EXPECT_EQ(scriptComponents(), 2);

  stages->activateStage(2);
  nextFrame();
  EXPECT_EQ(entered(), "02");
  // A stage left cannot be entered again.
  stages->activateStage(0);
  nextFrame();
  EXPECT_EQ(entered(), "02");
  EXPECT_EQ(stages->getCurrentStage(), -1);
}

TEST_F(StageScriptsTest, TwoActivationsInOneFrameEnterTheLaterStage) {
  VantelStageScripts* stages = stagedEntity({"", "scripts/stage1.lua", "scripts/stage2.lua"});
  stages->activateStage(1);
  // A second, different activation in the same frame replaces the pending stage and logs a
  // warning.
  stages->activateStage(2);
  EXPECT_TRUE(sawWarning("wurde im selben Frame zweimal eine andere Stage gesetzt"));
  nextFrame();
  EXPECT_EQ(entered(), "2");
  // Only stage 2 is entered, yet the skipped stage 1 keeps its attached script.
  EXPECT_NE(stages->getStageScript(1), nullptr); // stage 1's script stays attached
  // The pending switch is cleared once applied, so a second frame enters nothing.
  nextFrame(); // nothing pending any more
  EXPECT_EQ(entered(), "2");
}

TEST_F(StageScriptsTest, StageNumbersOutsideTheSlotsAreRefused) {
  VantelStageScripts* stages = stagedEntity({"scripts/stage0.lua"});
  setGlobal("s", stages);
  // Valid stages are 0 to 5, matching STAGE_COUNT slots; 6 and -1 are refused and nothing becomes
  // pending.
  EXPECT_FALSE(stages->activateStage(6));
  EXPECT_FALSE(stages->activateStage(-1));
  EXPECT_EQ(stages->getPendingStage(), -1);
  EXPECT_NE(run("s:activateStage(6)").find("activateStage: stage 6 is out of range (0 to 5)"), std::string::npos);
  // The call passes only self, which counts as one of the two required arguments.
  EXPECT_NE(run("s:activateStage()").find("Error in activateStage expected 2..2 args, got 1"), std::string::npos);
  // The script method with the current stage does nothing.
  EXPECT_EQ(run("s:activateStage(0)"), "");
  nextFrame();
  EXPECT_EQ(entered(), "0");
  EXPECT_EQ(run("s:activateStage(0)"), "");
  EXPECT_EQ(stages->getPendingStage(), -1);
}

TEST_F(StageScriptsTest, StoppingRemovesTheStageScripts) {
  VantelStageScripts* stages = stagedEntity({"scripts/stage0.lua", "scripts/stage1.lua"});
  stages->activateStage(0);
  // Stopping removes the stage script components and drops the pending switch to stage 0.
  e->stop();
  EXPECT_EQ(scriptComponents(), 1); // only the entity's own
  EXPECT_EQ(stages->getPendingStage(), -1);
  nextFrame(); // the pending switch went with the stop
  EXPECT_EQ(entered(), "");
  // A restart attaches the two stage scripts once more, giving 3 components rather than 5.
  e->start(); // starting again attaches them anew, once
  EXPECT_EQ(scriptComponents(), 3);
}

TEST_F(StageScriptsTest, ReceivedStageIndexNeedsItsExactSizeAndRange) {
  VantelStageScripts* stages = stagedEntity({"scripts/stage0.lua", "scripts/stage1.lua"});
  struct Block {
    std::vector<unsigned char> bytes;
    int pending;
  };
  // The payload is read as a 4-byte big-endian int. {0,0,0,1} gives 1 and is accepted. The other
  // blocks are rejected: wrong sizes, 9 is outside 0 to 5, and {0xFF,0xFF,0xFF,0xFF} gives -1.
  const Block blocks[] = {
      {{0, 0, 0, 1}, 1},       // accepted
      {{0, 0, 1}, -1},         // too short
      {{0, 0, 0, 1, 0}, -1},   // too long
      {{0, 0, 0, 9}, -1},      // no such stage
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1}, // -1
  };
  for (const Block& b : blocks) {
    std::vector<unsigned char> copy = b.bytes;
    DataBlockInfo info;
    info.m_iBlockID = NetworkDataBlock::StageIndex;
    info.m_pData = copy.data();
    info.m_iSize = static_cast<std::uint32_t>(copy.size());
    // The address of the block info travels in the message's intptr_t parameter.
    e->MessageFunction(VRAKNET_MSG_DATABLOCK, reinterpret_cast<intptr_t>(&info), 0);
    EXPECT_EQ(stages->getPendingStage(), b.pending) << b.bytes.size() << " bytes";
    // A frame after each block applies any pending stage, so only the single accepted block adds
    // to entered(), leaving "1".
    nextFrame();
  }
  EXPECT_EQ(entered(), "1");
}

TEST_F(StageScriptsTest, ArchiveKeepsTheStageNames) {
  auto* saved = new VantelStageScripts();
  saved->mStage3ScriptName = "scripts/stage3.lua";
  // The smart pointer holds the component that is never added to an entity, so it is released at
  // the end of the test.
  VSmartPtr<VantelStageScripts> keep = saved;
  VMemoryOutStream out;
  {
    VArchive ar(&out);
    saved->Serialize(ar);
    ASSERT_TRUE(ar.Close());
  }
  VSmartPtr<VantelStageScripts> loaded = new VantelStageScripts();
  {
    VMemoryInStream in(out.GetData().data(), out.GetData().size());
    VArchive ar(&in);
    loaded->Serialize(ar);
    EXPECT_FALSE(ar.hasError());
    // Nothing may be left over after loading, proving that load reads exactly what save wrote.
    EXPECT_EQ(ar.Remaining(), 0u);
  }
  EXPECT_STREQ(loaded->getStageScriptName(3), "scripts/stage3.lua");
  EXPECT_STREQ(loaded->getStageScriptName(0), "");
}

// A scene exported with another version byte of either component stops
// loading with the component's own message.
TEST_F(StageScriptsTest, OtherArchiveVersionsAreFatal) {
  VMessageCapture capture(true);
  struct Case {
    const char* className;
    std::function<IVObjectComponent*()> make;
    std::uint8_t version;
  };
  const Case cases[] = {
      {"VantelStageScripts", [] { return new VantelStageScripts(); }, 2},
      {"VantelTriggerOnDieScriptComponent", [] { return new VantelTriggerOnDieScriptComponent(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    VSmartPtr<IVObjectComponent> saved = c.make();
    VMemoryOutStream base, full;
    {
      VArchive ar(&base);
      // Serializing only the base part gives the offset of the first byte the derived Serialize
      // writes, which must be the version byte: 2 for stage scripts, 0 for on-die.
      saved->IVObjectComponent::Serialize(ar);
      ASSERT_TRUE(ar.Close());
    }
    {
      VArchive ar(&full);
      saved->Serialize(ar);
      ASSERT_TRUE(ar.Close());
    }
    std::vector<unsigned char> bytes = full.GetData();
    ASSERT_GT(bytes.size(), base.GetData().size());
    EXPECT_EQ(bytes[base.GetData().size()], c.version);
    // Each case replaces the version byte with version+1 and version+7, and loading must fail with
    // a fatal message naming the class.
    for (std::uint8_t other : {std::uint8_t(c.version + 1), std::uint8_t(c.version + 7)}) {
      bytes[base.GetData().size()] = other;
      // Fatals are cleared for each attempt so one case's message cannot satisfy another.
      capture.fatals.clear();
      VSmartPtr<IVObjectComponent> loaded = c.make();
      VMemoryInStream in(bytes.data(), bytes.size());
      VArchive ar(&in);
      loaded->Serialize(ar);
      EXPECT_TRUE(ar.hasError());
      EXPECT_TRUE(capture.sawFatal(std::string("Fehler beim laden einer ") + c.className +
                                   " Komponente! Der Export wurde mit einer alten Version gemacht, es muss neu "
                                   "exportiert werden!"))
          << int(other);
    }
  }
}

TEST_F(StageScriptsTest, OnDieIsRaisedOnceWithTheDieType) {
  // OnDie appends the kind and tostring(source) to the global, so the string records each call and
  // what arrived as source.
  writeScript("dies.lua", "_G.deaths = '' function OnDie(self, kind, source) _G.deaths = _G.deaths .. kind .. tostring(source) end\n");
  e = entity("victim");
  auto* own = new VScriptComponent();
  own->ScriptFile = "scripts/dies.lua";
  ASSERT_EQ(e->AddComponent(own), 1);
  auto* onDie = new VantelTriggerOnDieScriptComponent();
  ASSERT_EQ(e->AddComponent(onDie), 1);
  e->start();
  auto* caller = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
      VantelBaseEntity::findOrCreateCompoundInterface(e));
  // The second call is ignored once the component has fired. The first arrives as kind 3 with
  // source nil, giving "3nil".
  caller->callOnDie(3, 1);
  caller->callOnDie(5, 2);
  EXPECT_EQ(eval("deaths"), "3nil"); // the die type, never the source; once
  EXPECT_TRUE(onDie->hasFired());
  // Only one per entity.
  auto* second = new VantelTriggerOnDieScriptComponent();
  VSmartPtr<VantelTriggerOnDieScriptComponent> keep = second;
  // A second on-die component on the same entity is refused with 0, and the smart pointer above
  // keeps it owned.
  EXPECT_EQ(e->AddComponent(second), 0);
}

TEST_F(StageScriptsTest, OnDieWithoutScriptStillCountsAsFired) {
  e = entity("plain");
  auto* onDie = new VantelTriggerOnDieScriptComponent();
  ASSERT_EQ(e->AddComponent(onDie), 1);
  e->start();
  // Even with no entity script to call, onDie still marks the component as fired.
  onDie->onDie(1, 0);
  EXPECT_TRUE(onDie->hasFired());
}
