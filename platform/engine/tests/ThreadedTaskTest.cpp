#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/VThreadedTask.h"

namespace {
// A task that waits in Run until the test lets it go, so that the test sees
// it running.
class GatedTask : public VThreadedTask {
public:
  ~GatedTask() override {
    open();
    WaitUntilFinished();
  }
  void open() {
    std::lock_guard lock(mutex);
    gate = true;
    changed.notify_all();
  }
  void waitUntilStarted() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return started; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool gate = false, started = false;
  int runs = 0;
  std::thread::id ranOn;

protected:
  void Run() override {
    std::unique_lock lock(mutex);
    ++runs;
    ranOn = std::this_thread::get_id();
    started = true;
    changed.notify_all();
    changed.wait(lock, [this] { return gate; });
  }
};
} // namespace

TEST(ThreadedTask, RunsOnceOnAWorkerPerScheduleAndCanBeScheduledAgain) {
  GatedTask task;
  EXPECT_EQ(task.GetState(), VThreadedTask::State::Idle);
  task.WaitUntilFinished(); // nothing scheduled: returns at once
  ASSERT_TRUE(task.Schedule());
  task.waitUntilStarted();
  EXPECT_EQ(task.GetState(), VThreadedTask::State::Running);
  EXPECT_FALSE(task.Schedule()) << "a running task is not started twice";
  task.open();
  task.WaitUntilFinished();
  EXPECT_EQ(task.GetState(), VThreadedTask::State::Finished);
  EXPECT_EQ(task.runs, 1);
  EXPECT_NE(task.ranOn, std::this_thread::get_id());
  // A finished task runs again when scheduled again.
  ASSERT_TRUE(task.Schedule());
  task.WaitUntilFinished();
  EXPECT_EQ(task.runs, 2);
  EXPECT_TRUE(task.IsOfType(VThreadedTask::GetClassTypeId()));
}
