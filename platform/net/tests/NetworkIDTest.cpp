/*
 * Tests how NetworkIDManager and NetworkIDObject track each other. The fixture owns one manager,
 * and each test attaches Thing objects to it. It then checks findObject and trackedCount as ids
 * are handed out, changed, or untracked, and as objects or managers are destroyed.
 */
#include "net/NetworkIDManager.h"
#include "net/NetworkIDObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using namespace RakNet;

struct Thing : NetworkIDObject {};

class NetworkIDs : public ::testing::Test {
protected:
  // The deleter routes cleanup through DestroyInstance. Because this is a fixture member, it
  // outlives every local of the test body, so Things die before their manager.
  std::unique_ptr<NetworkIDManager, void (*)(NetworkIDManager*)> manager{NetworkIDManager::GetInstance(),
                                                                         &NetworkIDManager::DestroyInstance};
};

TEST_F(NetworkIDs, FreshIdsAreUniqueAndUsable) {
  std::set<NetworkID> seen;
  std::vector<std::unique_ptr<Thing>> things;
  for (int i = 0; i < 1000; ++i) {
    things.push_back(std::make_unique<Thing>());
    things.back()->SetNetworkIDManager(manager.get());
    const NetworkID id = things.back()->GetNetworkID();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, UNASSIGNED_NETWORK_ID);
    // insert's second is false on a repeat, so any duplicate among the 1000 ids fails here.
    EXPECT_TRUE(seen.insert(id).second);
    EXPECT_EQ(manager->findObject(id), things.back().get());
  }
  // A second manager of the same process never hands out the same ids.
  std::unique_ptr<NetworkIDManager> other(NetworkIDManager::GetInstance());
  // Declared after other, so it is destroyed while its manager still exists.
  Thing elsewhere;
  elsewhere.SetNetworkIDManager(other.get());
  EXPECT_EQ(seen.count(elsewhere.GetNetworkID()), 0u);
}

TEST_F(NetworkIDs, SetNetworkIDRekeysAndDestructionUntracks) {
  auto thing = std::make_unique<Thing>();
  thing->SetNetworkIDManager(manager.get());
  const NetworkID fresh = thing->GetNetworkID();
  // The test expects re-keying: the lookup moves from the fresh id to 5.
  thing->SetNetworkID(5);
  EXPECT_EQ(manager->findObject(5), thing.get());
  EXPECT_EQ(manager->findObject(fresh), nullptr);
  thing.reset();
  EXPECT_EQ(manager->findObject(5), nullptr);
  EXPECT_EQ(manager->trackedCount(), 0u);
}

TEST_F(NetworkIDs, StopTrackingKeepsTheIdButHidesTheObject) {
  Thing thing;
  thing.SetNetworkIDManager(manager.get());
  thing.SetNetworkID(42);
  manager->StopTrackingNetworkIDObject(&thing);
  EXPECT_EQ(thing.GetNetworkID(), 42u);
  EXPECT_EQ(manager->findObject(42), nullptr);
}

TEST_F(NetworkIDs, ASecondObjectWithTheSameIdWinsAndSurvivesTheFirst) {
  auto first = std::make_unique<Thing>();
  Thing second;
  first->SetNetworkIDManager(manager.get());
  second.SetNetworkIDManager(manager.get());
  first->SetNetworkID(9);
  // Both objects claim id 9; lookup must return the latest, and destroying first must leave
  // second's entry in place.
  second.SetNetworkID(9);
  EXPECT_EQ(manager->findObject(9), &second);
  first.reset();
  EXPECT_EQ(manager->findObject(9), &second);
}

TEST_F(NetworkIDs, ParentIsKeptAndADestroyedManagerIsForgotten) {
  int owner = 0;
  Thing thing;
  thing.SetParent(&owner);
  EXPECT_EQ(thing.GetParent(), &owner);
  {
    // The manager dies while thing lives on, so thing must drop its pointer to it.
    NetworkIDManager local;
    thing.SetNetworkIDManager(&local);
  }
  EXPECT_EQ(thing.GetNetworkIDManager(), nullptr); // no dangling manager
}

} // namespace
