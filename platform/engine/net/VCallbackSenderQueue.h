#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class VArchive;
class VisCallback_cl;

// Engine callbacks that fire on every machine of a session. A callback takes
// part under an id that every machine registers for it. Queued firings
// collect in the output buffer, which the network manager sends to the other
// machines once per frame and then resets; there ProcessQueue fires them.
//
// Output format: per firing a 32-bit id and a 32-bit value, little-endian,
// as a saving VArchive writes them.
class VCallbackSenderQueue {
public:
  // The bytes of one firing.
  static constexpr std::size_t kEntrySize = 8;

  // fireLocally: QueueCallback also fires the callback on this machine at once.
  explicit VCallbackSenderQueue(bool fireLocally);
  VCallbackSenderQueue(const VCallbackSenderQueue&) = delete;
  VCallbackSenderQueue& operator=(const VCallbackSenderQueue&) = delete;

  // A second registration of an id replaces the first.
  void RegisterCallback(std::uint32_t id, VisCallback_cl* callback);
  void DeregisterCallback(std::uint32_t id);

  // Queues a firing of a registered callback; an unknown id is a warning.
  void QueueCallback(std::uint32_t id, std::int32_t value);

  const std::vector<unsigned char>& GetOutputBuffer() const { return m_output; }
  void Reset() { m_output.clear(); }

  // Fires every callback that a loading archive from another machine names,
  // in order. Unknown ids are skipped with one warning for the whole
  // archive; an incomplete firing at the end is a warning. Returns the number
  // of callbacks fired.
  int ProcessQueue(VArchive& ar);

private:
  bool m_bFireLocally;
  std::map<std::uint32_t, VisCallback_cl*> m_callbacks;
  std::vector<unsigned char> m_output;
};
