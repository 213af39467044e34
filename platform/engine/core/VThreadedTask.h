#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/VTypedObject.h"

// A piece of work that runs on a worker thread of its own: Schedule starts
// it, WaitUntilFinished joins it. A task runs once per Schedule; scheduling
// a task that has not finished yet does nothing. The owner keeps the task
// alive until it has finished (the destructor waits for it).
class VThreadedTask : public VTypedObject {
public:
  enum class State { Idle, Running, Finished };

  static VType ClassType;
  static VType* GetClassTypeId() { return &ClassType; }
  VType* GetTypeId() const override { return &ClassType; }

  VThreadedTask() = default;
  ~VThreadedTask() override;
  VThreadedTask(const VThreadedTask&) = delete;
  VThreadedTask& operator=(const VThreadedTask&) = delete;

  // Starts Run on a worker thread; false when the task is still running.
  bool Schedule();
  // Blocks until the scheduled run has returned (at once when none runs).
  void WaitUntilFinished();
  State GetState() const;

protected:
  // The work; runs on the worker thread.
  virtual void Run() = 0;

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_finished;
  State m_state = State::Idle;
  std::thread m_thread;
};
