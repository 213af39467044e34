#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "KitFixture.h"

using KitMarks = KitWorld;

// Marks nest on one thread; another thread gets the world only once every
// mark is undone.
TEST_F(KitMarks, ReentrantOnOneThreadExclusiveAcrossThreads) {
  m_world->markForWrite();
  m_world->markForRead();
  m_world->markForWrite();
  step(); // the step marks the world too
  std::atomic<bool> got{false};
  std::thread other([&] {
    m_world->markForWrite();
    got = true;
    m_world->unmarkForWrite();
  });
  m_world->unmarkForWrite();
  m_world->unmarkForRead();
  EXPECT_FALSE(got.load());
  m_world->unmarkForWrite();
  other.join();
  EXPECT_TRUE(got.load());
}

// An explosion's damage may spawn another explosion inside the write mark.
TEST_F(KitMarks, NestedWritersFromCallbacks) {
  int depth = 0;
  std::function<void()> explode = [&] {
    m_world->markForWrite();
    if (++depth < 3)
      explode();
    m_world->unmarkForWrite();
  };
  explode();
  EXPECT_EQ(depth, 3);
  std::atomic<bool> got{false};
  std::thread other([&] {
    m_world->markForRead();
    got = true;
    m_world->unmarkForRead();
  });
  other.join();
  EXPECT_TRUE(got.load());
}

TEST_F(KitMarks, UnmatchedUnmarksAreReported) {
  WarningCounter warnings;
  m_world->unmarkForWrite();
  m_world->unmarkForRead();
  m_world->markForWrite();
  std::thread other([&] { m_world->unmarkForWrite(); }); // not its mark
  other.join();
  m_world->unmarkForWrite();
  EXPECT_EQ(warnings.count(), 3);
  step(); // still usable
}
