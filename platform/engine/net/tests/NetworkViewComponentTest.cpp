/*
 * Tests network view components: a manager makes views, a view attached to an object collects the
 * object's synchronisation groups, and replication writes an object to an archive and rebuilds it
 * on the receiving side. Global counters track live views, tags and per-group data, so each test
 * can check that attaching, removing, ticking and failed reads leave nothing behind. TestView
 * records whether its last Serialize ran on a replication archive, TestTag carries a number that
 * must survive the trip, CountingGroup counts ticks in its per-instance data, and SyncEntity
 * offers its own group list or else the class-wide one. The fixture owns a manager and three
 * groups and tears the world down after each test.
 */
#include "engine/net/IVNetworkViewComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "engine/core/VModule.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/net/IVNetworkManager.h"
#include "engine/net/IVNetworkSynchronizationGroup.h"
#include "engine/net/IVNetworkSynchronizedObject.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"

namespace {
VModule g_testModule(0x0100, "NetViewTests", "", "network view tests", nullptr);
int g_liveViews = 0;
int g_liveTags = 0;
int g_liveGroupData = 0;
// Written by each TestView::Serialize; the replication test reads it right after ReplicateObject
// to confirm the view was serialised while the archive counted as a replication archive.
bool g_lastSerializeWasReplication = false;
} // namespace

// A concrete view as a network manager would supply it.
class TestView : public IVNetworkViewComponent {
  VTYPE_DECLARE(TestView)
public:
  explicit TestView(IVNetworkManager* manager = nullptr) : IVNetworkViewComponent(manager) { ++g_liveViews; }
  ~TestView() override { --g_liveViews; }
  void Serialize(VArchive& ar) override {
    g_lastSerializeWasReplication = IsReplicationArchive(ar);
    IVNetworkViewComponent::Serialize(ar);
  }
};
VTYPE_IMPLEMENT(TestView, IVNetworkViewComponent, &g_testModule)

// Some other component that must travel with a replicated object.
class TestTag : public IVObjectComponent {
  VTYPE_DECLARE(TestTag)
public:
  TestTag() { ++g_liveTags; }
  ~TestTag() override { --g_liveTags; }
  void Serialize(VArchive& ar) override {
    IVObjectComponent::Serialize(ar);
    // One method both writes and reads, so value must follow the base data in the same order
    // either way.
    if (ar.IsSaving())
      ar << value;
    else
      ar >> value;
  }
  std::int32_t value = 0;
};
VTYPE_IMPLEMENT(TestTag, IVObjectComponent, &g_testModule)

namespace {

// Counts what the views ask of it; its per-object data is a live counter.
class CountingGroup : public IVNetworkSynchronizationGroup {
public:
  const char* GetName() const override { return "Counting"; }
  void* CreatePerInstanceData() override {
    ++g_liveGroupData;
    // Each view gets its own counter for this group; TickFunction increments it, so its value is
    // the number of ticks that group saw for that view.
    return new int(0);
  }
  void DeletePerInstanceData(void* data) override {
    --g_liveGroupData;
    delete static_cast<int*>(data);
  }
  bool QuerySynchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                        VMessageSettings&) override {
    return false;
  }
  void Synchronize(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t&,
                   VArchive&) override {}
  void TickFunction(const VNetworkViewContext&, VNetworkSynchronizationGroupInstanceInfo_t& info,
                    float dt) override {
    ++*static_cast<int*>(info.m_pCustomData);
    lastDelta = dt;
    // onTick lets a test run code in the middle of a tick, such as removing a view.
    if (onTick)
      onTick();
  }
  float lastDelta = 0.0f;
  std::function<void()> onTick;
};

} // namespace

// An entity that offers the groups it is given, or else those of its class.
class SyncEntity : public VisBaseEntity_cl, public IVNetworkSynchronizedObject {
  VTYPE_DECLARE(SyncEntity)
public:
  int GetSynchronizationGroupList(const VNetworkViewContext&,
                                  VNetworkSynchronizationGroupInstanceInfo_t* list, int maxCount) override {
    int n = 0;
    // An empty per-instance list falls back to classGroups, which lets the replication test give
    // groups to an entity it does not construct itself.
    for (IVNetworkSynchronizationGroup* group : groups.empty() ? classGroups : groups) {
      // At most maxCount entries are filled; nullptr entries are handed on unchanged.
      if (n == maxCount)
        break;
      list[n++].m_pGroup = group;
    }
    return n;
  }
  // Counted so the replication test can check the received copy was initialised exactly once.
  void InitFunction() override { ++initCalls; }
  std::vector<IVNetworkSynchronizationGroup*> groups;
  static std::vector<IVNetworkSynchronizationGroup*> classGroups;
  int initCalls = 0;
};
VTYPE_IMPLEMENT(SyncEntity, VisBaseEntity_cl, &g_testModule)
std::vector<IVNetworkSynchronizationGroup*> SyncEntity::classGroups;

namespace {

class TestManager : public IVNetworkManager {
public:
  IVNetworkViewComponent* CreateNetworkViewComponent() override { return new TestView(this); }
};

class NetworkViewTest : public ::testing::Test {
protected:
  // Tears down the world after each test so entities of one test do not show up in the counts of
  // the next.
  ~NetworkViewTest() override { Vision::DeInitWorld(); }

  SyncEntity* spawn(std::vector<IVNetworkSynchronizationGroup*> groups = {}) {
    auto* entity = static_cast<SyncEntity*>(Vision::Game.CreateEntity("SyncEntity", hkvVec3(1, 2, 3)));
    entity->groups = std::move(groups);
    return entity;
  }
  IVNetworkViewComponent* attachView(VisTypedEngineObject_cl* owner) {
    IVNetworkViewComponent* view = manager.CreateNetworkViewComponent();
    // The tests read group counts right after this call, so attaching is where a view collects its
    // owner's groups.
    EXPECT_EQ(owner->AddComponent(view), 1);
    return view;
  }
  bool registered(IVNetworkViewComponent* view) const {
    const auto& views = manager.GetViewComponents();
    return std::find(views.begin(), views.end(), view) != views.end();
  }

  TestManager manager;
  CountingGroup a, b, c;
};

TEST_F(NetworkViewTest, TheOwnersGroupsComeAndGoWithTheOwner) {
  SyncEntity* entity = spawn({&a, &b, &c});
  VSmartPtr<IVNetworkViewComponent> view = attachView(entity);
  EXPECT_TRUE(registered(view));
  ASSERT_EQ(view->GetSynchronizationGroupCount(), 3);
  // One mask bit per collected group: three groups give 0b111.
  EXPECT_EQ(view->GetUpdateMask(), 0b111u);
  EXPECT_EQ(g_liveGroupData, 3);
  EXPECT_EQ(view->GetSynchronizationGroup(1)->m_pGroup, &b);
  EXPECT_EQ(view->GetSynchronizationGroup(1)->m_pInstance, entity);
  // Index 3 is past the three groups, so the view answers nullptr.
  EXPECT_EQ(view->GetSynchronizationGroup(3), nullptr);

  // Removing the view must unregister it and free each group's per-instance data, bringing
  // g_liveGroupData back to 0.
  entity->RemoveComponent(view);
  EXPECT_FALSE(registered(view));
  EXPECT_EQ(view->GetSynchronizationGroupCount(), 0);
  EXPECT_EQ(view->GetUpdateMask(), 0u);
  EXPECT_EQ(g_liveGroupData, 0);
}

TEST_F(NetworkViewTest, OwnersWithoutGroupsOrWithAGapGiveWhatTheyCan) {
  VSmartPtr<VisBaseEntity_cl> plain = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
  IVNetworkViewComponent* plainView = attachView(plain);
  EXPECT_TRUE(registered(plainView));
  EXPECT_EQ(plainView->GetSynchronizationGroupCount(), 0);
  EXPECT_EQ(plainView->GetUpdateMask(), 0u);

  MessageCatcher messages;
  // With nullptr at index 1 only group 0 is kept (mask 0b1) and a message names index 1, so
  // collection stops at the first gap instead of skipping it and taking c.
  SyncEntity* gap = spawn({&a, nullptr, &c});
  IVNetworkViewComponent* gapView = attachView(gap);
  EXPECT_EQ(gapView->GetSynchronizationGroupCount(), 1);
  EXPECT_EQ(gapView->GetUpdateMask(), 0b1u);
  EXPECT_TRUE(messages.saw("synchronisation group 1 of SyncEntity is missing"));
}

TEST_F(NetworkViewTest, TickReachesEveryGroupOfEveryRegisteredView) {
  SyncEntity* first = spawn({&a, &b});
  SyncEntity* second = spawn({&c});
  IVNetworkViewComponent* firstView = attachView(first);
  IVNetworkViewComponent* secondView = attachView(second);
  // One tick of 0.25 s must reach both groups of the first view and the one of the second, each
  // counter going from 0 to 1.
  manager.TickViewComponents(0.25f);
  EXPECT_EQ(*static_cast<int*>(firstView->GetSynchronizationGroup(0)->m_pCustomData), 1);
  EXPECT_EQ(*static_cast<int*>(firstView->GetSynchronizationGroup(1)->m_pCustomData), 1);
  EXPECT_EQ(*static_cast<int*>(secondView->GetSynchronizationGroup(0)->m_pCustomData), 1);
  EXPECT_FLOAT_EQ(c.lastDelta, 0.25f);

  // A view that leaves during the tick is not ticked any more, and the
  // registry is whole afterwards.
  a.onTick = [&] { second->RemoveComponent(secondView); };
  // Counter of the first view's group a after the first tick; removing the second view mid-tick
  // must not keep the first view from its second tick.
  const int cTicksBefore = 1;
  manager.TickViewComponents(0.25f);
  a.onTick = nullptr;
  // The removed view freed its one group's data, leaving the first view's two.
  EXPECT_EQ(g_liveGroupData, 2);
  EXPECT_EQ(manager.GetViewComponents().size(), 1u);
  EXPECT_EQ(*static_cast<int*>(firstView->GetSynchronizationGroup(0)->m_pCustomData), cTicksBefore + 1);
}

TEST_F(NetworkViewTest, ReplicatedObjectArrivesWithItsComponentsAndTheReceivingView) {
  // Set before spawning, so the entity and its received copy both offer groups a and b.
  SyncEntity::classGroups = {&a, &b};
  SyncEntity* original = spawn();
  original->SetEntityKey("original");
  auto* tag = new TestTag();
  tag->value = 42;
  original->AddComponent(tag);
  IVNetworkViewComponent* sent = attachView(original);

  VMemoryOutStream out;
  {
    VArchive ar(&out);
    ASSERT_TRUE(sent->ReplicateObject(ar));
    EXPECT_TRUE(g_lastSerializeWasReplication);
    ar.Close();
  }
  // Counted after sending, so the check below sees exactly the one entity the receiving side
  // creates.
  const int entitiesBefore = Vision::Game.CountEntities();

  VSmartPtr<IVNetworkViewComponent> received = manager.CreateNetworkViewComponent();
  VMemoryInStream in(out.GetData().data(), out.GetSize());
  VArchive ar(&in);
  // On a loading archive the same call reads: it builds the owner from the bytes and attaches
  // received to it.
  ASSERT_TRUE(received->ReplicateObject(ar));
  // Once the read is done the archive no longer counts as a replication archive.
  EXPECT_FALSE(IVNetworkViewComponent::IsReplicationArchive(ar));

  auto* copy = dynamic_cast<SyncEntity*>(received->GetOwner());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  EXPECT_EQ(Vision::Game.CountEntities(), entitiesBefore + 1);
  EXPECT_EQ(copy->initCalls, 1);
  EXPECT_STREQ(copy->GetEntityKey(), "original");
  EXPECT_TRUE(copy->GetPosition() == hkvVec3(1, 2, 3));
  auto* copiedTag = copy->Components().GetComponentOfType<TestTag>();
  ASSERT_NE(copiedTag, nullptr);
  EXPECT_EQ(copiedTag->value, 42);
  // The sender's view did not come along: the receiving view stands in its place.
  EXPECT_EQ(copy->Components().GetComponentOfBaseType<IVNetworkViewComponent>(), received.GetPtr());
  // Two live views, sent and received; the sender's view was not rebuilt as a third.
  EXPECT_EQ(g_liveViews, 2);
  EXPECT_TRUE(registered(received));
  EXPECT_EQ(received->GetSynchronizationGroupCount(), 2);
  // Resets the shared list so later tests see an empty classGroups again.
  SyncEntity::classGroups.clear();
}

TEST_F(NetworkViewTest, DataThatMakeNoEntityLeaveNothingBehind) {
  // An archive holding a lone component, one with a class nobody knows, and plain garbage.
  std::vector<std::vector<unsigned char>> inputs;
  {
    VMemoryOutStream out;
    VArchive ar(&out);
    VSmartPtr<TestTag> lone = new TestTag();
    ar.WriteObject(lone);
    ar.Close();
    inputs.push_back(out.GetData());
  }
  {
    SyncEntity* entity = spawn();
    entity->AddComponent(new TestTag());
    VMemoryOutStream out;
    VArchive ar(&out);
    ar.WriteObject(entity);
    ar.Close();
    std::vector<unsigned char> bytes = out.GetData();
    // Both names have seven characters, so the overwrite keeps every length and offset in the
    // archive and only the class name becomes unknown.
    const std::string from = "TestTag", to = "NoSuch1";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    std::copy(to.begin(), to.end(), at);
    inputs.push_back(bytes);
  }
  inputs.push_back({2, 0xFF, 0xFF, 0xFF, 0x7F});
  inputs.push_back({});

  // Taken once; every failed read must leave both counts unchanged, so anything built partway must
  // have been destroyed again.
  const int entities = Vision::Game.CountEntities();
  const int tags = g_liveTags;
  for (const auto& bytes : inputs) {
    MessageCatcher messages;
    VSmartPtr<IVNetworkViewComponent> view = manager.CreateNetworkViewComponent();
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    // Each input must fail, set the archive's error flag, leave the view without an owner and
    // report the same message.
    EXPECT_FALSE(view->ReplicateObject(ar)) << bytes.size() << " bytes";
    EXPECT_TRUE(ar.hasError());
    EXPECT_EQ(view->GetOwner(), nullptr);
    EXPECT_TRUE(messages.saw("the replicated object could not be created"));
    EXPECT_EQ(Vision::Game.CountEntities(), entities);
    EXPECT_EQ(g_liveTags, tags);
  }
}

// A manager set on the engine is reported back until it is destroyed; afterwards neither the
// engine nor a view it made reports a manager.
TEST(NetworkManager, IsTheEnginesUntilItGoes) {
  EXPECT_EQ(Vision::GetNetworkManager(), nullptr);
  VSmartPtr<IVNetworkViewComponent> survivor;
  {
    TestManager manager;
    Vision::SetNetworkManager(&manager);
    EXPECT_EQ(Vision::GetNetworkManager(), &manager);
    // A fresh manager has a 30 ms update interval and no net type.
    EXPECT_EQ(manager.GetViewContext().m_iUpdateIntervalMS, 30);
    EXPECT_EQ(manager.GetNetType(), VNT_None);

    VSmartPtr<VisBaseEntity_cl> owner = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3());
    survivor = manager.CreateNetworkViewComponent();
    owner->AddComponent(survivor);
  }
  // The view outlives its manager and its owner without touching either.
  EXPECT_EQ(Vision::GetNetworkManager(), nullptr);
  EXPECT_EQ(survivor->GetNetworkManager(), nullptr);
  // Tearing down the world destroys the owner; the view, still held by survivor, must then report
  // no owner.
  Vision::DeInitWorld();
  EXPECT_EQ(survivor->GetOwner(), nullptr);
}

} // namespace
