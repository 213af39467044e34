/*
 * Tests the component collection of engine objects with a recording component. CtComponent logs
 * each SetOwner call and each id-1 message into g_log, counts destructions in g_destroyed, and
 * refuses owners that are not CtOwner or that already hold a CtComponent; CtSpecial lifts both
 * rules. The fixture clears the log and the counter before each test, and each test gets a fresh
 * CtOwner. The cases cover attach refusals, reference counts on removal, removal during a message,
 * lookups by type and name, and components leaving with their owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "engine/core/VModule.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisBaseEntity_cl.h"

namespace {
// The test types are registered in this module by the VTYPE_IMPLEMENT lines below.
VModule gComponentTestModule(0x10100, "ComponentTestModule", "tests", "", nullptr);

// Shared by all tests; ComponentFixture::SetUp empties it and g_destroyed.
std::vector<std::string> g_log;
int g_destroyed = 0;

class CtOwner : public VisBaseEntity_cl {
  VTYPE_DECLARE(CtOwner)
};

// Records SetOwner and messages; refuses owners that are not CtOwner, and a
// second one of its kind on the same owner.
class CtComponent : public IVObjectComponent {
  VTYPE_DECLARE(CtComponent)
public:
  std::string tag;
  // What to do when a message arrives.
  std::vector<IVObjectComponent*> removeOnMessage;
  // Counts only messages with id 1.
  int messages = 0;

  explicit CtComponent(const char* t = "") : tag(t) {}
  ~CtComponent() override { ++g_destroyed; }
  void SetOwner(VisTypedEngineObject_cl* owner) override {
    g_log.push_back(tag + (owner ? ":owner" : ":none"));
    IVObjectComponent::SetOwner(owner);
  }
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override {
    if (!object->IsOfType(CtOwner::GetClassTypeId())) {
      error = "CtComponent can only be attached to CtOwner";
      return FALSE;
    }
    if (object->Components().GetComponentOfType<CtComponent>()) {
      error = "Only one CtComponent can be attached to a CtOwner";
      return FALSE;
    }
    return TRUE;
  }
  void MessageFunction(int id, intptr_t, intptr_t) override {
    if (id != 1)
      return;
    ++messages;
    g_log.push_back(tag + ":msg");
    auto* owner = GetOwner();
    for (IVObjectComponent* c : removeOnMessage)
      owner->RemoveComponent(c);
  }
};

// A derived kind that may sit beside a CtComponent.
class CtSpecial : public CtComponent {
  VTYPE_DECLARE(CtSpecial)
public:
  explicit CtSpecial(const char* t = "") : CtComponent(t) {}
  // Accepts any object and any count, so several CtSpecial can sit on one owner, and they need not
  // be CtOwner.
  BOOL CanAttachToObject(VisTypedEngineObject_cl*, VString&) override { return TRUE; }
};

struct ComponentFixture : ::testing::Test {
  // Held through VSmartPtr, so setting it to nullptr in a test releases the owner and, with it,
  // its components.
  VSmartPtr<CtOwner> owner{new CtOwner()};
  void SetUp() override {
    g_log.clear();
    g_destroyed = 0;
  }
};
} // namespace

VTYPE_IMPLEMENT(CtOwner, VisBaseEntity_cl, &gComponentTestModule)
VTYPE_IMPLEMENT(CtComponent, IVObjectComponent, &gComponentTestModule)
VTYPE_IMPLEMENT(CtSpecial, CtComponent, &gComponentTestModule)

TEST_F(ComponentFixture, AttachRulesRefuseWithTheComponentsReason) {
  WarningCatcher warnings;
  VSmartPtr<VisObject3D_cl> plain(new VisObject3D_cl());
  VSmartPtr<CtComponent> a(new CtComponent("a")), b(new CtComponent("b"));

  // The reason from CanAttachToObject shows up as a warning. A refused component never gets
  // SetOwner, so the log holds only "a:owner" at the end.
  EXPECT_EQ(plain->AddComponent(a), 0);
  EXPECT_EQ(a->GetOwner(), nullptr);
  EXPECT_TRUE(warnings.saw("CtComponent can only be attached to CtOwner"));

  EXPECT_EQ(owner->AddComponent(a), 1);
  EXPECT_EQ(a->GetOwner(), owner.GetPtr());
  // One reference from the local smart pointer and one from the collection.
  EXPECT_EQ(a->GetRefCount(), 2) << "the collection holds one reference";

  EXPECT_EQ(owner->AddComponent(b), 0);
  EXPECT_TRUE(warnings.saw("Only one CtComponent can be attached to a CtOwner"));
  EXPECT_EQ(owner->AddComponent(a), 0) << "a component has one owner";
  EXPECT_EQ(owner->Components().CountValid(), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:owner"}));
}

TEST_F(ComponentFixture, RemovalTellsTheComponentAndReleasesTheReference) {
  // Raw new, so the collection holds the only reference and removal frees it. The slot stays in
  // place as null.
  auto* a = new CtComponent("a");
  ASSERT_EQ(owner->AddComponent(a), 1);
  EXPECT_EQ(owner->RemoveComponent(a), 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:owner", "a:none"}));
  EXPECT_EQ(g_destroyed, 1) << "the collection's reference was the last one";
  EXPECT_EQ(owner->Components().GetAt(0), nullptr);

  VSmartPtr<CtComponent> kept(new CtComponent("k"));
  owner->AddComponent(kept);
  EXPECT_EQ(owner->Components().Count(), 1) << "the empty slot is taken again";
  EXPECT_EQ(owner->RemoveComponent(kept), 1);
  // Removing a component that is no longer in the collection returns 0 and sends no second
  // SetOwner.
  EXPECT_EQ(owner->RemoveComponent(kept), 0);
  EXPECT_EQ(kept->GetOwner(), nullptr);
  EXPECT_EQ(g_destroyed, 1) << "still referenced from outside";
}

TEST_F(ComponentFixture, RemovingComponentsWhileAMessageTravelsIsSafe) {
  auto* a = new CtComponent("a");
  auto* b = new CtSpecial("b");
  auto* c = new CtSpecial("c");
  auto* d = new CtSpecial("d");
  owner->AddComponent(a);
  owner->AddComponent(b);
  owner->AddComponent(c);
  owner->AddComponent(d);
  // b removes itself and the one after it; the walk goes on with d.
  b->removeOnMessage = {b, c};
  g_log.clear();
  owner->MessageFunction(1, 0, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:msg", "b:msg", "b:none", "c:none", "d:msg"}));
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(owner->Components().Count(), 4);
  EXPECT_EQ(owner->Components().CountValid(), 2);
}

TEST_F(ComponentFixture, LookupsByTypeBaseTypeAndName) {
  auto* plainOne = new CtComponent("plain");
  auto* special = new CtSpecial("special");
  special->SetComponentName("Turret");
  owner->AddComponent(special);
  owner->AddComponent(plainOne);
  const VObjectComponentCollection& comps = owner->Components();

  // special was added first, so it comes first in slot order; the exact-type lookup skips it and
  // finds plainOne.
  EXPECT_EQ(comps.GetComponentOfType<CtComponent>(), plainOne) << "exact type only";
  EXPECT_EQ(comps.GetComponentOfBaseType<CtComponent>(), special) << "derived types count, slot order";
  EXPECT_EQ(comps.GetComponentOfType("CtSpecial"), special);
  EXPECT_EQ(comps.GetComponentOfBaseType("IVObjectComponent"), special);
  EXPECT_EQ(comps.GetComponentOfTypeAndName("CtSpecial", "Turret"), special);
  EXPECT_EQ(comps.GetComponentOfTypeAndName("CtSpecial", "Other"), nullptr);
  EXPECT_EQ(comps.GetComponentOfBaseTypeAndName(CtComponent::GetClassTypeId(), "Turret"), special);
  EXPECT_EQ(comps.GetComponentOfType("NoSuchType"), nullptr);

  EXPECT_STREQ(special->GetComponentName(), "Turret");
  // The component ID is the string ID registered for its name, and GetIDString maps it back. An
  // unnamed component has a null name.
  EXPECT_EQ(special->GetComponentID(), IVObjectComponent::RegisterStringID("Turret"));
  EXPECT_STREQ(IVObjectComponent::GetIDString(special->GetComponentID()), "Turret");
  EXPECT_EQ(plainOne->GetComponentName(), nullptr);
}

TEST_F(ComponentFixture, AnOwnerThatGoesTakesItsComponentsAlong) {
  owner->AddComponent(new CtComponent("a"));
  owner->AddComponent(new CtSpecial("b"));
  // Dropping the last reference to the owner sends SetOwner(nullptr) to its components in slot
  // order, and then both are freed.
  owner = nullptr;
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:owner", "b:owner", "a:none", "b:none"}));
  EXPECT_EQ(g_destroyed, 2);
}

TEST_F(ComponentFixture, DisposingAComponentRemovesItFromItsOwner) {
  auto* a = new CtComponent("a");
  owner->AddComponent(a);
  // The collection held the only reference, so disposing detaches the component and frees it.
  a->DisposeObject();
  EXPECT_EQ(owner->Components().CountValid(), 0);
  EXPECT_EQ(g_destroyed, 1);
}
