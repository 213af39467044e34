// What ProcessPackages does with the packets that arrive: the packet
// listener first, then object messages, data blocks and queued callbacks for
// their targets, and a clear message for every malformed packet.

#include "ManagerFixture.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/net/VMessageSettings.h"
#include "engine/net/VQueuedCallbackDataObject_cl.h"
#include "engine/net/tests/NetTestSupport.h"
#include "replication-plugin/DataBlockInfo.h"

namespace {

using namespace repltest;

TEST_F(ManagerTest, BlocksAndObjectMessagesReachTheirObject) {
  const std::uint64_t id = view->GetNetworkID();
  raw.send(dataBlock(id, 42, {1, 2, 3}));
  raw.send(dataBlock(id, 401, {}));
  raw.send(objectMessage(7, id, -1, 7));
  ASSERT_TRUE(frameUntil([&] { return entity->received.size() >= 3; }));
  ASSERT_EQ(entity->received.size(), 3u);

  const Received& block = entity->received[0];
  EXPECT_EQ(block.id, VRAKNET_MSG_DATABLOCK);
  EXPECT_EQ(block.paramB, 0);
  EXPECT_EQ(block.sender, raw.guid());
  EXPECT_EQ(block.blockID, 42u);
  EXPECT_EQ(block.bytes, (std::vector<unsigned char>{1, 2, 3}));

  EXPECT_EQ(entity->received[1].blockID, 401u);
  EXPECT_EQ(entity->received[1].size, 0u);

  const Received& message = entity->received[2];
  EXPECT_EQ(message.id, 7);
  EXPECT_EQ(message.paramA, -1);
  EXPECT_EQ(message.paramB, 7);
}

TEST_F(ManagerTest, MessagesForMissingTargetsAreDroppedQuietly) {
  MessageCatcher messages;
  // No object has this id; the other view has no owner any more.
  VSmartPtr<VRakNetNetworkViewComponent> orphan =
      static_cast<VRakNetNetworkViewComponent*>(manager.CreateNetworkViewComponent());
  raw.send(dataBlock(view->GetNetworkID() + 1000, 1, {5}));
  raw.send(objectMessage(3, orphan->GetNetworkID(), 1, 2));
  sendSentinel();
  ASSERT_TRUE(frameUntil([&] { return gotSentinel(); }));
  EXPECT_EQ(entity->received.size(), 1u);
  EXPECT_TRUE(messages.warnings.empty());
}

TEST_F(ManagerTest, TheListenerSeesEveryPacketFirst) {
  // It saw the connection being made.
  const RecordingListener::Seen* connected = listener.first(RakNet::ID_NEW_INCOMING_CONNECTION);
  ASSERT_NE(connected, nullptr);
  EXPECT_EQ(connected->sender, raw.guid());

  // A consumed block never reaches its object.
  listener.consume = {DataBlockMessage};
  const std::vector<unsigned char> block = dataBlock(view->GetNetworkID(), 5, {9});
  raw.send(block);
  ASSERT_TRUE(frameUntil([&] { return listener.first(DataBlockMessage) != nullptr; }));
  const RecordingListener::Seen* seen = listener.first(DataBlockMessage);
  EXPECT_EQ(seen->timeStamp, 0u);
  EXPECT_EQ(seen->payload, std::vector<unsigned char>(block.begin() + 1, block.end()));
  EXPECT_EQ(seen->sender, raw.guid());
  EXPECT_TRUE(entity->received.empty());

  // Declined, it does.
  listener.consume.clear();
  raw.send(block);
  ASSERT_TRUE(frameUntil([&] { return !entity->received.empty(); }));
  EXPECT_EQ(entity->received[0].blockID, 5u);

  // A time-stamped packet comes without its prefix, the time in this machine's clock.
  std::vector<unsigned char> stamped{RakNet::ID_TIMESTAMP};
  appendBE(stamped, raw->now(), 8);
  stamped.push_back(200);
  stamped.push_back(77);
  raw.send(stamped);
  ASSERT_TRUE(frameUntil([&] { return listener.first(200) != nullptr; }));
  const RecordingListener::Seen* user = listener.first(200);
  EXPECT_EQ(user->payload, std::vector<unsigned char>{77});
  const std::uint64_t now = manager.m_pRakPeer->now();
  EXPECT_LE(user->timeStamp, now);
  EXPECT_GT(user->timeStamp + 5000, now);
}

TEST_F(ManagerTest, MalformedPacketsAreDroppedWithAMessage) {
  const std::uint64_t id = view->GetNetworkID();
  std::vector<unsigned char> stampOnly{RakNet::ID_TIMESTAMP};
  appendBE(stampOnly, 1234, 8);
  std::vector<unsigned char> fakePointer = objectMessage(VRAKNET_MSG_DATABLOCK, id, 0x12345678, 0);
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    const char* warning;
  } cases[] = {
      {"block larger than its packet", dataBlock(id, 5, {1, 2, 3}, 10), "declares 10 bytes but carries 3"},
      {"block of 4 GB", dataBlock(id, 5, {1}, 0xFFFFFFFFu), "declares 4294967295 bytes but carries 1"},
      {"block header cut short", {DataBlockMessage, 0, 0, 0, 0, 1}, "data block message of 5 bytes"},
      {"object message as a data block", fakePointer, "carries the data-block message 65538"},
      {"object message cut short", {ObjectMessage, 0, 0, 0, 7}, "object message of 4 bytes"},
      {"server time cut short", {ServerTimeMessage, 1, 2}, "server time message of 2 bytes"},
      {"callback queue of stray bytes", {CallbackQueueMessage, 1, 2, 3}, "3 stray bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageCatcher messages;
    entity->received.clear();
    raw.send(c.bytes);
    sendSentinel();
    ASSERT_TRUE(frameUntil([&] { return gotSentinel(); }));
    EXPECT_EQ(entity->received.size(), 1u); // the sentinel only
    EXPECT_TRUE(messages.saw(c.warning));
  }

  // The transport itself drops a time stamp with no message behind it; the
  // manager reports one that reaches it all the same.
  MessageCatcher messages;
  manager.dispatchPacket(nullptr, 0, raw.guid());
  EXPECT_TRUE(messages.saw("packet of 0 bytes"));
  manager.dispatchPacket(stampOnly.data(), static_cast<unsigned>(stampOnly.size()), raw.guid());
  EXPECT_TRUE(messages.saw("packet of 9 bytes"));
}

TEST_F(ManagerTest, QueuedCallbacksFireOnTheOtherMachine) {
  struct Recorder : IVisCallbackHandler_cl {
    std::vector<std::pair<std::int32_t, bool>> firings;
    void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
      auto* queued = static_cast<VQueuedCallbackDataObject_cl*>(data);
      firings.emplace_back(queued->m_iValue, queued->m_bRemote);
    }
  } recorder;
  VisCallback_cl callback;
  callback.RegisterCallback(&recorder);
  VCallbackSenderQueue& queue = manager.GetCallbackSenderQueue();
  queue.RegisterCallback(3, &callback);

  // Queued here: fires here at once and goes out with the next frame, once.
  queue.QueueCallback(3, 99);
  EXPECT_EQ(recorder.firings, (std::vector<std::pair<std::int32_t, bool>>{{99, false}}));
  runFrame();
  runFrame();
  VMessageSettings sameChannel(VMessageSettings::PRIORITY_HIGH, VMessageSettings::RELIABLE_ORDERED, 0);
  manager.SendDataBlockMessage(entity, kSentinelBlock, nullptr, 0, 0, false, &sameChannel);
  ASSERT_TRUE(frameUntil([&] { return raw.count(DataBlockMessage) == 1; }));
  const auto sent = raw.withId(CallbackQueueMessage);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::vector<unsigned char>{CallbackQueueMessage, 3, 0, 0, 0, 99, 0, 0, 0}));

  // Queued there: fires here.
  raw.send({CallbackQueueMessage, 3, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(frameUntil([&] { return recorder.firings.size() == 2; }));
  EXPECT_EQ(recorder.firings[1], std::make_pair(std::int32_t{-5}, true));
  queue.DeregisterCallback(3);
}

// A message of queued callbacks is bounded and costs one warning: a peer that
// sends a megabyte of them stalls nobody and fills no log.
TEST_F(ManagerTest, CallbackQueueMessagesAreBoundedAndWarnOnce) {
  struct Case {
    const char* what;
    std::size_t firings;
    const char* warning;
  };
  const Case cases[] = {
      {"4096 unknown firings", 4096, "4096 received callback(s) are not registered here"},
      {"a megabyte", (1u << 20) / 8, "larger than the 32768 a message carries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> message{CallbackQueueMessage};
    for (std::size_t i = 0; i < c.firings; ++i)
      message.insert(message.end(), {0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0});
    MessageCatcher messages;
    entity->received.clear();
    raw.send(message);
    sendSentinel();
    ASSERT_TRUE(frameUntil([&] { return gotSentinel(); }));
    EXPECT_EQ(messages.warnings.size(), 1u);
    EXPECT_TRUE(messages.saw(c.warning));
  }
}

// A client takes the session's messages from its server only: another
// connection can neither send it blocks or object messages nor fire its
// callbacks. The same messages from its server arrive.
TEST_F(ManagerTest, AClientTakesSessionMessagesFromItsServerOnly) {
  struct Recorder : IVisCallbackHandler_cl {
    int fired = 0;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { ++fired; }
  } recorder;
  VisCallback_cl callback;
  callback.RegisterCallback(&recorder);
  manager.GetCallbackSenderQueue().RegisterCallback(3, &callback);
  manager.SetTypeClient();
  manager.m_iServerGUID = raw.guid();
  manager.m_pPacketListener = nullptr;
  const std::uint64_t id = view->GetNetworkID();
  for (std::uint64_t sender : {raw.guid() ^ 0x5555, raw.guid()}) {
    const bool fromServer = sender == raw.guid();
    SCOPED_TRACE(fromServer ? "its server" : "another machine");
    MessageCatcher messages;
    entity->received.clear();
    recorder.fired = 0;
    for (std::vector<unsigned char> bytes : {dataBlock(id, 401, {}), objectMessage(7, id, 1, 2),
                                            std::vector<unsigned char>{CallbackQueueMessage, 3, 0, 0, 0, 1, 0, 0, 0}})
      manager.dispatchPacket(bytes.data(), static_cast<unsigned>(bytes.size()), sender);
    EXPECT_EQ(entity->received.size(), fromServer ? 2u : 0u);
    EXPECT_EQ(recorder.fired, fromServer ? 1 : 0);
    EXPECT_EQ(messages.saw("not this client's server"), !fromServer);
  }
  manager.GetCallbackSenderQueue().DeregisterCallback(3);
}

} // namespace
