/*
 * Tests how VantelBaseEntity and its components attach, start, stop, share compound interfaces and
 * serialize. The tests use a small PatternComponent that writes its start, stop and death events
 * into the shared g_log. Each test builds entities through the fixture's entity and component
 * helpers: they create the entity through Vision::Game and expect every AddComponent to succeed.
 * SetUp clears g_log, so a test reads only its own events, and MessageCapture collects the
 * warnings and fatal messages the assertions inspect. TearDown tears down the world and resets the
 * editor mode, the in-editor flag and the still-loading flag, so that state set by one test does
 * not reach the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/script/VScriptComponent.h"
#include "engine/script/VScriptManager.h"
#include "engine/testing/VArchiveRoundTrip.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEntityDestroyCallbackData.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelServices.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "players/VantelLevelInfoManager.h"
#include "scripting/VantelLUALevelCallbacks.h"

namespace {
// Every PatternComponent writes "<name> start", "<name> stop" or "<name> died" here. Tests compare
// it against exact sequences, so it is cleared in SetUp and again right before any step whose
// output is checked.
std::vector<std::string> g_log;

// A game component following the component pattern; it listens for the
// unit's deaths and logs its life.
class PatternComponent : public IVObjectComponent,
                         public VantelBaseComponent,
                         public IVisCallbackHandler_cl,
                         public VantelOnDieInterface {
  VTYPE_DECLARE(PatternComponent)
public:
  // Prefix of every log entry, so tests with several components can tell which one started,
  // stopped or died.
  std::string name = "c";
  // Handed to VantelBaseComponent::changeOwner together with the new owner in SetOwner; the tests
  // never read it themselves.
  VantelBaseEntity* ownerEntity = nullptr;
  // Set by attachToCompound and reset to null by detachFromCompound. Tests compare it with the
  // entity's getCompoundInterface() to see which compound the component currently belongs to.
  VantelCompoundInterface* compound = nullptr;

  // Delegates to the shared canAttachTo with this class's type id. AttachRules shows the result: a
  // plain VisBaseEntity_cl is refused, and so is a second PatternComponent on the same entity,
  // each with its own warning text.
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override {
    return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
  }
  // The Vantel owner hook runs first, then the engine's own owner bookkeeping.
  void SetOwner(VisTypedEngineObject_cl* owner) override {
    VantelBaseComponent::changeOwner(this, ownerEntity, owner);
    IVObjectComponent::SetOwner(owner);
  }
  void onStart() override { g_log.push_back(name + " start"); }
  void onStop() override { g_log.push_back(name + " stop"); }
  // AppendOnce keeps a repeated attach to the same compound from registering twice, so one
  // callOnDie still logs exactly one "died" line per component.
  void attachToCompound(VantelCompoundInterface* c) override {
    VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(c)->listeners.AppendOnce(
        this);
    compound = c;
  }
  // A null compound skips the listener removal, but the stored pointer is cleared in either case.
  void detachFromCompound(VantelCompoundInterface* c) override {
    if (c)
      VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(c)->listeners.Remove(
          this);
    compound = nullptr;
  }
  const char* getComponentTypeName() override { return GetTypeName(); }
  // Both arguments are ignored; each call through the compound's caller appends exactly one
  // "<name> died" entry.
  void onDie(int, int) override { g_log.push_back(name + " died"); }
  // Required by IVisCallbackHandler_cl and left empty; the component reacts only through the OnDie
  // interface.
  void OnHandleCallback(IVisCallbackDataObject_cl*) override {}
};

class EntityTest : public ::testing::Test {
protected:
  void SetUp() override { g_log.clear(); }
  // Tests switch editor modes 2 and 3 and the still-loading flag, so all of them are put back
  // here, after the world has been torn down.
  void TearDown() override {
    Vision::DeInitWorld();
    Vision::Editor.SetMode(0);
    Vision::Editor.SetInEditor(false);
    Vantel::setInEditorPlayingAndStillLoading(false);
  }

public:
  // With connect false the creation string sets mVantelConnectToParent=FALSE, so the entity keeps
  // its own compound; the empty string leaves the default TRUE. The parent is attached only after
  // creation and key assignment.
  VantelBaseEntity* entity(const char* key, VisObject3D_cl* parent = nullptr, bool connect = true) {
    auto* e = static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity(
        "VantelBaseEntity", hkvVec3(), connect ? "" : "mVantelConnectToParent=FALSE"));
    e->SetEntityKey(key);
    if (parent)
      e->AttachToParent(parent);
    return e;
  }
  // The component is created with a plain new and handed to the entity. The EXPECT_EQ against 1
  // makes any refused attach show up as a failure in the calling test.
  PatternComponent* component(VantelBaseEntity* e, const char* name) {
    auto* c = new PatternComponent();
    c->name = name;
    EXPECT_EQ(e->AddComponent(c), 1);
    return c;
  }

  // Collects the engine's warnings and fatal messages so tests can assert on their exact text.
  MessageCapture capture;
};
} // namespace

// Registers the class under gTorvalenModule with IVObjectComponent as base. Its type name is what
// appears in the attach warnings, e.g. "PatternComponent can only be attached to
// VantelBaseEntity".
VTYPE_IMPLEMENT(PatternComponent, IVObjectComponent, &gTorvalenModule)

TEST_F(EntityTest, EditorVariableAndType) {
  VantelBaseEntity* e = entity("e");
  EXPECT_TRUE(e->IsOfType(VisBaseEntity_cl::GetClassTypeId()));
  EXPECT_EQ(VantelBaseEntity::GetClassTypeId()->getModule(), &gTorvalenModule);
  // The variable is looked up by name on the instance and must be a BOOL whose default string is
  // "TRUE".
  VisVariable_cl* var = e->GetVariable("mVantelConnectToParent");
  ASSERT_NE(var, nullptr);
  EXPECT_EQ(var->GetType(), VisVariable_cl::TYPE_BOOL);
  EXPECT_STREQ(var->GetDefaultValue(), "TRUE");
  EXPECT_STREQ(var->GetDescription(),
               "Soll sich diese Entity mit ihren Komponenten, Interfaces, Properties (und "
               "der ihrer Children) bei seinem Parent anmelden?");
  EXPECT_EQ(e->mVantelConnectToParent, TRUE);
  // The creation string from entity(..., false) overrides that default to FALSE.
  EXPECT_EQ(entity("f", nullptr, false)->mVantelConnectToParent, FALSE);
}

TEST_F(EntityTest, AttachRules) {
  VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  // AddComponent returns 0 here, so the smart pointer is what keeps the refused component alive
  // and frees it later.
  VSmartPtr<PatternComponent> refused = new PatternComponent();
  EXPECT_EQ(plain->AddComponent(refused), 0);
  EXPECT_EQ(capture.warnings.back(), "PatternComponent can only be attached to VantelBaseEntity");

  VantelBaseEntity* e = entity("e");
  component(e, "first");
  VSmartPtr<PatternComponent> second = new PatternComponent();
  // The same rule, one per type, refuses the second instance even though the entity is a
  // VantelBaseEntity; the count stays at 1.
  EXPECT_EQ(e->AddComponent(second), 0);
  EXPECT_EQ(capture.warnings.back(), "Only one PatternComponent can be attached to a VantelBaseEntity");
  EXPECT_EQ(e->getComponentCount(), 1);

  VString error;
  // VantelLUALevelCallbacks applies the same base-class rule, checked here directly through
  // CanAttachToObject with its own error text.
  EXPECT_FALSE(VantelLUALevelCallbacks().CanAttachToObject(plain, error));
  EXPECT_STREQ(error.AsChar(), "VantelLUALevelCallbacks can only be attached to VantelBaseEntity");
}

TEST_F(EntityTest, StartAndStopFollowTheEntity) {
  // Created at run time: InitFunction starts the entity.
  VantelBaseEntity* e = entity("e");
  EXPECT_TRUE(e->isStarted());
  // Starting also switches the entity's trace accuracy to a box.
  EXPECT_EQ(e->GetTraceAccuracy(), VisBaseEntity_cl::TRACE_BOX);
  ASSERT_NE(e->getCompoundInterface(), nullptr);

  // A component added to a started entity joins the compound and starts at once.
  PatternComponent* c = component(e, "c");
  EXPECT_EQ(c->compound, e->getCompoundInterface());
  EXPECT_EQ(g_log, (std::vector<std::string>{"c start"}));
  // The caller fetched from the compound already holds c, because attachToCompound registered it
  // on join; so one callOnDie yields "c died".
  VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(e->getCompoundInterface())
      ->callOnDie(0, 2);
  EXPECT_EQ(g_log.back(), "c died");

  // Removing it from a started entity stops it and leaves the compound.
  VSmartPtr<PatternComponent> keep = c;
  // keep holds a reference, so c can still be inspected after RemoveComponent hands the component
  // back.
  e->RemoveComponent(c);
  EXPECT_EQ(g_log.back(), "c stop");
  EXPECT_EQ(c->compound, nullptr);
  EXPECT_EQ(e->getComponentCount(), 0);

  // Removal: the deferred step stops the entity, tells the listeners and
  // records it as stopped this frame.
  VantelLevelInfoManager levelInfo;
  // Points the global manager at this local instance so the deferred removal can record the
  // stopped entity. It is reset to null at the end, because levelInfo dies with the test.
  VantelLevelInfoManager::sGlobalManager = &levelInfo;
  struct Listener : IVisCallbackHandler_cl {
    VantelBaseEntity* seen = nullptr;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      seen = static_cast<VantelEntityDestroyCallbackData*>(data)->mEntity;
    }
  } listener;
  VantelBaseEntity::OnEntityDestroyed.RegisterCallback(&listener);
  component(e, "d");
  g_log.clear();
  // Remove only queues the removal: nothing is logged and the entity still counts as started until
  // the message queue is processed.
  e->Remove();
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(e->isStarted());
  // Kept only for pointer comparison after the removal has run.
  VantelBaseEntity* removed = e;
  Vision::Game.ProcessMessageQueue();
  // Only "d stop" appears, because c was already removed and the log was cleared after d started.
  EXPECT_EQ(g_log, (std::vector<std::string>{"d stop"}));
  EXPECT_EQ(listener.seen, removed);
  EXPECT_TRUE(levelInfo.isStoppedEntity(removed));
  // Deregistered before the stack-allocated listener goes out of scope.
  VantelBaseEntity::OnEntityDestroyed.DeregisterCallback(&listener);
  VantelLevelInfoManager::sGlobalManager = nullptr;
}

TEST_F(EntityTest, EditorModesAndTheStillLoadingFlag) {
  // While the editor is still loading the played scene nothing starts.
  Vantel::setInEditorPlayingAndStillLoading(true);
  EXPECT_FALSE(entity("loading")->isStarted());
  Vantel::setInEditorPlayingAndStillLoading(false);

  Vision::Editor.SetInEditor(true);
  Vision::Editor.SetMode(2); // play in editor: entities stay asleep
  VantelBaseEntity* inEditor = entity("a");
  EXPECT_FALSE(inEditor->isStarted());
  // An entity that never started has no compound yet.
  EXPECT_EQ(inEditor->getCompoundInterface(), nullptr);
  Vision::Editor.SetMode(3); // playing the game
  VantelBaseEntity* playing = entity("b");
  EXPECT_TRUE(playing->isStarted());

  // Leaving play (3 -> 0) removes the game's entities.
  Vision::Editor.SetMode(0);
  // Leaving play flags every game entity for removal, including the one created asleep in mode 2.
  EXPECT_TRUE(playing->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
  EXPECT_TRUE(inEditor->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED));
}

TEST_F(EntityTest, CompoundsAcrossParentChains) {
  struct Case {
    const char* what;
    // Fills the passed vector with the case's entities, in the order sharesWith refers to.
    std::function<void(EntityTest&, std::vector<VantelBaseEntity*>&)> build;
    // For each entity of the case, the index of the entity whose compound it shares.
    std::vector<int> sharesWith;
  };
  // sharesWith names, for each entity, the index whose compound it must share. For example, {0, 1}
  // means the trailer shares only with itself and never with the body.
  const Case cases[] = {
      {"buggy: body, turret and weapon share one compound",
       [](EntityTest& t, auto& e) {
         e.push_back(t.entity("body"));
         e.push_back(t.entity("turret", e[0]));
         e.push_back(t.entity("weapon", e[1]));
       },
       {0, 0, 0}},
      {"an unconnected child keeps its own compound",
       [](EntityTest& t, auto& e) {
         e.push_back(t.entity("body"));
         e.push_back(t.entity("trailer", e[0], false));
       },
       {0, 1}},
      {"an unconnected child passes the grandparent's compound to its connected children",
       [](EntityTest& t, auto& e) {
         // Built while the scene is still loading, then started top-down.
         Vantel::setInEditorPlayingAndStillLoading(true);
         // All three are created while loading, so none starts at creation. They are then started
         // top-down, which makes the child share the grandparent's compound (index 0) even though
         // its direct parent, middle, keeps its own.
         VantelBaseEntity* grandparent = t.entity("grandparent");
         VantelBaseEntity* middle = t.entity("middle", grandparent, false);
         VantelBaseEntity* child = t.entity("child", middle);
         Vantel::setInEditorPlayingAndStillLoading(false);
         e = {grandparent, middle, child};
         for (VantelBaseEntity* entity : e)
           entity->start();
       },
       {0, 1, 0}},
      {"a plain engine object between parent and child passes the compound through",
       [](EntityTest& t, auto& e) {
         VantelBaseEntity* body = t.entity("body");
         VisBaseEntity_cl* plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
         // The plain entity has no compound of its own; the lamp attached under it must still end
         // up in the body's compound.
         plain->AttachToParent(body);
         e = {body, t.entity("lamp", plain)};
       },
       {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<VantelBaseEntity*> entities;
    c.build(*this, entities);
    ASSERT_EQ(entities.size(), c.sharesWith.size()) << c.what;
    for (std::size_t i = 0; i < entities.size(); ++i) {
      // Every entity, connected or not, must own or share some compound.
      ASSERT_NE(entities[i]->getCompoundInterface(), nullptr) << c.what << " #" << i;
      EXPECT_EQ(entities[i]->getCompoundInterface(),
                entities[static_cast<std::size_t>(c.sharesWith[i])]->getCompoundInterface())
          << c.what << " #" << i;
    }
    // The converse check: entities in different groups must not share a compound, e.g. body
    // against trailer in the second case.
    for (std::size_t i = 0; i < entities.size(); ++i) {
      for (std::size_t j = 0; j < entities.size(); ++j) {
        if (c.sharesWith[i] != c.sharesWith[j]) {
          EXPECT_NE(entities[i]->getCompoundInterface(), entities[j]->getCompoundInterface()) << c.what;
        }
      }
    }
    // Each case reuses keys such as "body", so the world is torn down before the next case builds
    // its entities.
    Vision::DeInitWorld();
  }
}

TEST_F(EntityTest, ListenersOfAUnitMeetInOneCaller) {
  // A take-damage caller created from the turret is the one the body listens on.
  VantelBaseEntity* body = entity("body");
  VantelBaseEntity* turret = entity("turret", body);
  PatternComponent* bodyComponent = component(body, "body");
  // The caller is fetched through the turret's compound. The body's component was registered on
  // that same shared compound, so the call reaches it.
  auto* fromTurret = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelOnDieInterfaceCaller>(
      turret->getCompoundInterface());
  g_log.clear();
  // The turret has no component yet, so only the body's entry appears.
  fromTurret->callOnDie(1, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"body died"}));

  // Detaching the started turret gives it a fresh, empty compound and moves
  // its components over.
  PatternComponent* turretComponent = component(turret, "turret");
  VantelCompoundInterface* shared = body->getCompoundInterface();
  // The turret is detached while it is started, which moves it to a new compound.
  turret->DetachFromParent();
  ASSERT_NE(turret->getCompoundInterface(), nullptr);
  EXPECT_NE(turret->getCompoundInterface(), shared);
  EXPECT_EQ(turretComponent->compound, turret->getCompoundInterface());
  EXPECT_EQ(bodyComponent->compound, shared);
  g_log.clear();
  // fromTurret still belongs to the old shared compound, which now holds only the body's
  // component. The turret's component moved with it, so the log again shows only "body died".
  fromTurret->callOnDie(1, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"body died"}));
}

TEST_F(EntityTest, ScriptEventsRunAfterTheComponents) {
  TempFolder data;
  // OnInit appends "OnInit(<key>) " to a script global, OnLevelLoadingFinished appends "finished
  // ", and Log returns the accumulated text.
  writeTextFile(data.file("scripts/unit.lua"), R"(
function OnInit(self) log = (log or "") .. "OnInit(" .. self:GetKey() .. ") " end
function OnLevelLoadingFinished(self) log = (log or "") .. "finished " end
function Log() return log end
)");
  // Lets the script path "scripts/unit.lua" resolve inside the temporary folder.
  Vision::File.AddDataDirectory(data.path().c_str());
  VScriptManager scripts;
  ASSERT_TRUE(scripts.init());
  {
    // Script component first, game component second: OnInit comes after the
    // game component has started.
    Vantel::setInEditorPlayingAndStillLoading(true);
    // Created while the scene is still loading, so neither the script nor the game component runs
    // before start().
    VantelBaseEntity* e = entity("unit");
    auto* script = new VScriptComponent();
    script->ScriptFile = "scripts/unit.lua";
    ASSERT_EQ(e->AddComponent(script), 1);
    component(e, "c");
    Vantel::setInEditorPlayingAndStillLoading(false);
    // Explicit start after the loading flag is cleared; the game component logs "c start" while
    // the script runs OnInit.
    e->start();
    Vantel::fireWithoutData(Vantel::VantelLevelLoadingFinished);
    VString log;
    // The ">s" signature returns one string, here the accumulated log, into the VString.
    ASSERT_TRUE(scripts.GetScriptInstance(e)->CallFunction("Log", ">s", &log));
    EXPECT_STREQ(log.AsChar(), "OnInit(unit) finished ");
    // The game component started exactly once, and the script's calls did not touch g_log.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c start"}));
    // An entity without script starts silently.
    EXPECT_TRUE(entity("silent")->isStarted());
    // A second entity with no script component must start without any warning.
    EXPECT_TRUE(capture.warnings.empty());
    // The world is torn down while the script manager is still initialised, before deInit.
    Vision::DeInitWorld();
  }
  scripts.deInit();
  Vision::File.RemoveDataDirectory(data.path().c_str());
}

TEST_F(EntityTest, ArchivesRoundTripAndRefuseOtherVersions) {
  struct Case {
    const char* className;
    std::function<VSmartPtr<VisTypedEngineObject_cl>()> make;
    // Byte offset of the class's version byte in its archive.
    std::function<std::size_t(const std::vector<unsigned char>&)> versionAt;
    // Expected value of the version byte at that offset.
    std::uint8_t version;
    const char* fatal;
  };
  // Serializes a plain VantelLUALevelCallbacks through IVObjectComponent::Serialize only. The size
  // of that output is the offset where the class's own data, starting with its version byte,
  // begins. The bytes argument is not used.
  auto baseComponentSize = [](const std::vector<unsigned char>&) {
    VMemoryOutStream out;
    {
      VArchive ar(&out);
      VantelLUALevelCallbacks plain;
      plain.IVObjectComponent::Serialize(ar);
      ar.Close();
    }
    return out.GetSize();
  };
  const Case cases[] = {
      {"VantelBaseEntity",
       [] {
         auto* e = new VantelBaseEntity();
         e->mVantelConnectToParent = FALSE;
         e->SetObjectKey("stored");
         return VSmartPtr<VisTypedEngineObject_cl>(e);
       },
       [](const auto&) { return std::size_t{0}; }, 1,
       "Fehler beim laden einer VantelBaseEntity! Der Export wurde mit einer alten Version gemacht, es muss "
       "neu "
       "exportiert werden!"},
      {"VantelLUALevelCallbacks",
       [] { return VSmartPtr<VisTypedEngineObject_cl>(new VantelLUALevelCallbacks()); }, baseComponentSize, 0,
       "Fehler beim laden einer VantelLUALevelCallbacks Komponente! Der Export wurde mit einer alten Version "
       "gemacht, "
       "es muss neu exportiert werden!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    VSmartPtr<VisTypedEngineObject_cl> original = c.make();
    std::vector<unsigned char> bytes;
    // The object is written whole; the version byte is then located within these bytes.
    ASSERT_NO_FATAL_FAILURE(writeToArchive(*original, bytes));
    const std::size_t at = c.versionAt(bytes);
    // Guards the index used below against an offset outside the archive.
    ASSERT_LT(at, bytes.size());
    EXPECT_EQ(bytes[at], c.version);

    // Round trip.
    capture.clear();
    const VArchiveReadBack copy = readFromArchive(*original, bytes.data(), bytes.size());
    EXPECT_FALSE(copy.hasError);
    // remaining 0 means the read consumed exactly the bytes that were written.
    EXPECT_EQ(copy.remaining, 0u);
    EXPECT_TRUE(capture.fatals.empty());
    // Only the entity case has fields to compare after the copy.
    if (auto* e = dynamic_cast<VantelBaseEntity*>(copy.object.GetPtr())) {
      EXPECT_EQ(e->mVantelConnectToParent, FALSE);
      EXPECT_STREQ(e->GetObjectKey(), "stored");
    }

    // Another version byte is fatal with the class's text.
    for (int delta : {1, 255}) {
      std::vector<unsigned char> wrong = bytes;
      // Worked: for version 1 the bytes tried are 2 and (1 + 255) mod 256 = 0; for version 0 they
      // are 1 and 255. Each class is therefore tested with a value one above and one below its
      // version.
      wrong[at] = static_cast<unsigned char>(c.version + delta);
      capture.clear();
      EXPECT_TRUE(readFromArchive(*original, wrong.data(), wrong.size()).hasError);
      // Exactly one fatal per bad read, and its text must match the class's message word for word.
      ASSERT_EQ(capture.fatals.size(), 1u);
      EXPECT_EQ(capture.fatals[0], c.fatal);
    }
  }
}
