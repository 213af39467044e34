// What SendMessageA and SendDataBlockMessage put on the wire, and what they
// deliver on this machine.

#include "ManagerFixture.h"
#include "engine/net/VMessageSettings.h"
#include "engine/net/tests/NetTestSupport.h"
#include "replication-plugin/DataBlockInfo.h"

namespace {

using namespace repltest;

// A network id as its 8 big-endian bytes, the form it takes inside the wire packets below.
std::vector<unsigned char> idBytes(std::uint64_t id) {
  std::vector<unsigned char> bytes;
  appendBE(bytes, id, 8);
  return bytes;
}

TEST_F(ManagerTest, SentMessagesHaveTheirWireForm) {
  // Sends two data blocks, the second with immediate priority to the raw peer's GUID, and one
  // object message. The test then waits until the raw peer has logged all three.
  const std::vector<unsigned char> id = idBytes(view->GetNetworkID());
  unsigned char data[] = {9, 8, 7};
  manager.SendDataBlockMessage(entity, 42, data, 3, 0, false, nullptr);
  VMessageSettings immediate(VMessageSettings::PRIORITY_IMMEDIATE, VMessageSettings::RELIABLE_ORDERED, 2);
  manager.SendDataBlockMessage(entity, 401, nullptr, 0, raw.guid(), false, &immediate);
  manager.SendMessageA(entity, 7, -1, 7, 0, false, nullptr);
  ASSERT_TRUE(frameUntil([&] { return raw.count(DataBlockMessage) == 2 && raw.count(ObjectMessage) == 1; }));

  // Data block layout: message id, 8-byte network id, 4-byte block id 42, 4-byte size 3, then the
  // three data bytes.
  std::vector<unsigned char> block{DataBlockMessage};
  block.insert(block.end(), id.begin(), id.end());
  block.insert(block.end(), {0, 0, 0, 42, 0, 0, 0, 3, 9, 8, 7});
  std::vector<unsigned char> empty{DataBlockMessage};
  empty.insert(empty.end(), id.begin(), id.end());
  // Block 401 is 0x0191, and its size is zero, so no data bytes follow.
  empty.insert(empty.end(), {0, 0, 0x01, 0x91, 0, 0, 0, 0});
  // Object message layout: 4-byte message id 7, the network id, then both parameters as 8 bytes
  // each; -1 becomes eight 0xFF bytes.
  std::vector<unsigned char> message{ObjectMessage, 0, 0, 0, 7};
  message.insert(message.end(), id.begin(), id.end());
  message.insert(message.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 7});

  // The two blocks share ordering channel 2, so they arrive in order.
  EXPECT_EQ(raw.withId(DataBlockMessage), (std::vector<std::vector<unsigned char>>{block, empty}));
  // 1 id byte + 8 network id bytes + 4 block id bytes + 4 size bytes = 17.
  EXPECT_EQ(empty.size(), 17u);
  EXPECT_EQ(raw.withId(ObjectMessage)[0], message);
}

TEST_F(ManagerTest, LocalDeliveryStaysOnThisMachine) {
  unsigned char data[] = {4, 5};
  manager.SendDataBlockMessage(entity, 12, data, 2, 0, true, nullptr);
  manager.SendMessageA(entity, 8, -3, 4, 0, true, nullptr);
  // Local delivery happens inside the send calls themselves, so no frame runs before this check.
  ASSERT_EQ(entity->received.size(), 2u);
  const Received& block = entity->received[0];
  EXPECT_EQ(block.id, VRAKNET_MSG_DATABLOCK);
  EXPECT_EQ(block.sender, manager.m_pRakPeer->GetMyGUID().g);
  EXPECT_EQ(block.sender, manager.m_Context.m_iOwnGUID);
  // The block that arrives is the caller's own buffer, not a copy.
  EXPECT_EQ(block.data, data);
  EXPECT_EQ(block.size, 2u);
  EXPECT_EQ(block.blockID, 12u);
  EXPECT_EQ(entity->received[1].id, 8);
  EXPECT_EQ(entity->received[1].paramA, -3);
  EXPECT_EQ(entity->received[1].paramB, 4);

  // Nothing went out: what the other machine gets first is the next block.
  manager.SendDataBlockMessage(entity, kSentinelBlock, nullptr, 0, 0, false, nullptr);
  ASSERT_TRUE(frameUntil([&] { return raw.count(DataBlockMessage) == 1; }));
  EXPECT_EQ(raw.count(ObjectMessage), 0u);
  // Index 12 is the last of the four block id bytes (1 + 8 + 3), which is the low byte of the
  // sentinel's id.
  EXPECT_EQ(raw.withId(DataBlockMessage)[0][12], kSentinelBlock & 0xFF);
}

TEST_F(ManagerTest, NothingHappensForObjectsWithoutAViewOrForTheDataBlockMessage) {
  MessageCatcher messages;
  ReplicaTestEntity* plain = spawnEntity();
  unsigned char data[] = {1};
  // Every call below is tried both locally and over the wire. Each must be dropped: the entity
  // without a view, the null entity, the reserved id, and a size without data.
  for (bool local : {true, false}) {
    manager.SendDataBlockMessage(plain, 1, data, 1, 0, local, nullptr);
    manager.SendMessageA(plain, 2, 0, 0, 0, local, nullptr);
    manager.SendDataBlockMessage(nullptr, 1, data, 1, 0, local, nullptr);
    manager.SendMessageA(nullptr, 2, 0, 0, 0, local, nullptr);
    // A number that would be taken for the address of a DataBlockInfo.
    manager.SendMessageA(entity, VRAKNET_MSG_DATABLOCK, 0x1234, 0, 0, local, nullptr);
    // Bytes promised but none given.
    manager.SendDataBlockMessage(entity, 3, nullptr, 4, 0, local, nullptr);
  }
  EXPECT_TRUE(plain->received.empty());
  EXPECT_TRUE(entity->received.empty());
  // The rejection of the reserved id and of the missing bytes is reported in the log.
  EXPECT_TRUE(messages.saw("message 65538 is reserved for data blocks"));
  EXPECT_TRUE(messages.saw("block 3 has 4 bytes but no data"));

  // The sentinel is the first block the other machine receives, which shows that none of the
  // dropped sends went out.
  manager.SendDataBlockMessage(entity, kSentinelBlock, nullptr, 0, 0, false, nullptr);
  ASSERT_TRUE(frameUntil([&] { return raw.count(DataBlockMessage) == 1; }));
  EXPECT_EQ(raw.count(ObjectMessage), 0u);
}

} // namespace
