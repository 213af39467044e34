/*
 * Keeps a map from id to callback and an output byte buffer. QueueCallback appends one 8-byte
 * firing per call and, when the queue was built with fireLocally, fires the callback at once.
 * ProcessQueue reads firings from another machine's bytes and fires those whose id is registered
 * here.
 */
#include "engine/net/VCallbackSenderQueue.h"

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/net/VQueuedCallbackDataObject_cl.h"

VCallbackSenderQueue::VCallbackSenderQueue(bool fireLocally) : m_bFireLocally(fireLocally) {}

void VCallbackSenderQueue::RegisterCallback(std::uint32_t id, VisCallback_cl* callback) {
  // Registering null under an id removes that id, the same as DeregisterCallback.
  if (callback)
    m_callbacks[id] = callback;
  else
    m_callbacks.erase(id);
}

void VCallbackSenderQueue::DeregisterCallback(std::uint32_t id) {
  m_callbacks.erase(id);
}

void VCallbackSenderQueue::QueueCallback(std::uint32_t id, std::int32_t value) {
  auto it = m_callbacks.find(id);
  if (it == m_callbacks.end()) {
    Vision::Error.Warning("Callback sender queue: no callback is registered under id %u", id);
    return;
  }
  // Each firing is written through its own archive and then copied out, so the buffer grows by
  // exactly 8 bytes: id 7 with value -2 adds 07 00 00 00 FE FF FF FF.
  VMemoryOutStream out;
  {
    VArchive ar(&out, "callback sender queue");
    ar << id << value;
    ar.Close();
  }
  m_output.insert(m_output.end(), out.GetData().begin(), out.GetData().end());
  if (m_bFireLocally) {
    VQueuedCallbackDataObject_cl data(it->second, id, value, false);
    it->second->TriggerCallbacks(&data);
  }
}

int VCallbackSenderQueue::ProcessQueue(VArchive& ar) {
  int fired = 0;
  std::size_t unknown = 0;
  std::uint32_t firstUnknown = 0;
  // Stops at the first archive error or when fewer than 8 bytes remain; those leftover bytes are
  // reported below instead of being read.
  while (!ar.hasError() && ar.Remaining() >= kEntrySize) {
    std::uint32_t id = 0;
    std::int32_t value = 0;
    ar >> id >> value;
    auto it = m_callbacks.find(id);
    if (it == m_callbacks.end()) {
      if (unknown++ == 0)
        firstUnknown = id;
      continue;
    }
    VQueuedCallbackDataObject_cl data(it->second, id, value, true);
    it->second->TriggerCallbacks(&data);
    ++fired;
  }
  // One warning per message, however many firings it names.
  if (unknown > 0)
    Vision::Error.Warning("Callback sender queue: %zu received callback(s) are not registered here (the first "
                          "id %u); skipped",
                          unknown, firstUnknown);
  if (!ar.hasError() && ar.Remaining() > 0)
    Vision::Error.Warning("Callback sender queue: %zu stray bytes after the last callback; ignored",
                          ar.Remaining());
  return fired;
}
