/*
 * Tests the callback sender queue against recorded firings: local firing when a callback is
 * queued, the exact bytes in the output buffer, replay on a second queue as remote firings, and
 * the warnings for unknown ids and stray bytes. One recorder handles both test callbacks, so the
 * order of its entries is the firing order across both callbacks.
 */
#include "engine/net/VCallbackSenderQueue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "NetTestSupport.h"
#include "engine/core/VisCallback_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/net/VQueuedCallbackDataObject_cl.h"

namespace {

// Records each firing's sender, id, value and remote flag. The static_cast holds because every
// firing in these tests comes from a VCallbackSenderQueue.
struct Recorder : IVisCallbackHandler_cl {
  struct Firing {
    VisCallback_cl* sender;
    std::uint32_t id;
    std::int32_t value;
    bool remote;
  };
  std::vector<Firing> firings;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override {
    auto* queued = static_cast<VQueuedCallbackDataObject_cl*>(data);
    firings.push_back({queued->m_pSender, queued->m_iCallbackID, queued->m_iValue, queued->m_bRemote});
  }
};

class CallbackSenderQueueTest : public ::testing::Test {
protected:
  CallbackSenderQueueTest() {
    first.RegisterCallback(&recorder);
    second.RegisterCallback(&recorder);
  }
  // Wraps raw bytes in a loading archive and returns the number of callbacks the queue fired from
  // them.
  int process(VCallbackSenderQueue& queue, const std::vector<unsigned char>& bytes) {
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    return queue.ProcessQueue(ar);
  }

  VisCallback_cl first;
  VisCallback_cl second;
  Recorder recorder;
};

TEST_F(CallbackSenderQueueTest, QueuedFiringsFireHereAndTravelAsIdAndValue) {
  VCallbackSenderQueue sender(true);
  sender.RegisterCallback(7, &first);
  sender.RegisterCallback(9, &second);
  sender.QueueCallback(7, -2);
  sender.QueueCallback(9, 300);
  ASSERT_EQ(recorder.firings.size(), 2u);
  EXPECT_EQ(recorder.firings[0].sender, &first);
  EXPECT_FALSE(recorder.firings[0].remote);
  // Each firing is the id, then the value, both little-endian: -2 is FE FF FF FF, and 300 is
  // 0x012C, written 2C 01 00 00.
  EXPECT_EQ(sender.GetOutputBuffer(), (std::vector<unsigned char>{7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, //
                                                                  9, 0, 0, 0, 0x2C, 0x01, 0, 0}));

  // Another machine with the same registrations fires them in order, as remote firings.
  recorder.firings.clear();
  // A fresh queue stands for the other machine. It registers the same callbacks, so the same
  // recorder sees the replayed firings.
  VCallbackSenderQueue receiver(true);
  receiver.RegisterCallback(7, &first);
  receiver.RegisterCallback(9, &second);
  EXPECT_EQ(process(receiver, sender.GetOutputBuffer()), 2);
  ASSERT_EQ(recorder.firings.size(), 2u);
  EXPECT_EQ(recorder.firings[0].sender, &first);
  EXPECT_EQ(recorder.firings[0].value, -2);
  EXPECT_TRUE(recorder.firings[0].remote);
  EXPECT_EQ(recorder.firings[1].sender, &second);
  EXPECT_EQ(recorder.firings[1].id, 9u);
  EXPECT_EQ(recorder.firings[1].value, 300);

  sender.Reset();
  EXPECT_TRUE(sender.GetOutputBuffer().empty());
}

TEST_F(CallbackSenderQueueTest, WithoutLocalFiringOnlyTheBufferGrows) {
  VCallbackSenderQueue queue(false);
  queue.RegisterCallback(1, &first);
  queue.QueueCallback(1, 5);
  EXPECT_TRUE(recorder.firings.empty());
  EXPECT_EQ(queue.GetOutputBuffer().size(), 8u);
}

TEST_F(CallbackSenderQueueTest, UnknownIdsAndStrayBytesAreReportedAndSkipped) {
  MessageCatcher messages;
  VCallbackSenderQueue queue(true);
  queue.RegisterCallback(1, &first);
  queue.QueueCallback(2, 5);
  // Queuing an unregistered id neither fires the callback nor writes bytes; it only warns.
  EXPECT_TRUE(queue.GetOutputBuffer().empty());
  EXPECT_TRUE(messages.saw("no callback is registered under id 2"));

  // An unknown id between two known ones, then three stray bytes.
  const std::vector<unsigned char> bytes = {1, 0, 0, 0, 10, 0, 0, 0, //
                                            4, 0, 0, 0, 11, 0, 0, 0, //
                                            1, 0, 0, 0, 12, 0, 0, 0, //
                                            1, 2, 3};
  // The firings with values 10 and 12 fire, and id 4 is counted once as unknown. The last 3 bytes
  // are fewer than the 8 of a firing, so the loop ends before them.
  EXPECT_EQ(process(queue, bytes), 2);
  ASSERT_EQ(recorder.firings.size(), 2u);
  EXPECT_EQ(recorder.firings[0].value, 10);
  EXPECT_EQ(recorder.firings[1].value, 12);
  EXPECT_TRUE(messages.saw("1 received callback(s) are not registered here (the first id 4)"));
  EXPECT_TRUE(messages.saw("3 stray bytes"));
}

} // namespace
