/*
 * Runs a task's Run on its own std::thread, one run at a time. The state is guarded by a mutex,
 * and a condition variable signals the end of each run.
 */
#include "engine/core/VThreadedTask.h"

#include "engine/core/VModule.h"
#include "engine/core/VType.h"

VType VThreadedTask::ClassType("VThreadedTask", &VTypedObject::ClassType, &gEngineModule, nullptr, sizeof(VThreadedTask));

// Waits so that the thread, which captures this, never outlives the object.
VThreadedTask::~VThreadedTask() {
  WaitUntilFinished();
}

bool VThreadedTask::Schedule() {
  std::unique_lock lock(m_mutex);
  if (m_state == State::Running)
    return false;
  // The thread of an earlier run has returned from Run; let it go.
  if (m_thread.joinable()) {
    // The join runs without the mutex, since the exiting thread takes it to mark itself finished.
    lock.unlock();
    m_thread.join();
    lock.lock();
  }
  m_state = State::Running;
  m_thread = std::thread([this] {
    Run();
    std::lock_guard done(m_mutex);
    m_state = State::Finished;
    m_finished.notify_all();
  });
  return true;
}

void VThreadedTask::WaitUntilFinished() {
  std::unique_lock lock(m_mutex);
  m_finished.wait(lock, [this] { return m_state != State::Running; });
  if (m_thread.joinable()) {
    lock.unlock();
    m_thread.join();
  }
}

VThreadedTask::State VThreadedTask::GetState() const {
  std::lock_guard lock(m_mutex);
  return m_state;
}
