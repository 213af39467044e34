#pragma once
#include <cstddef>
#include <memory>
#include <vector>

class VArchive;
class VMemoryOutStream;
namespace RakNet {
class BitStream;
}

// One message's use of the replication manager's shared archive: writing
// into its shared memory stream, or reading bytes the caller holds. Both are
// opened anew for the message, so nothing of an earlier message (its bytes,
// its objects, its error) remains, and they are given back at the end of the
// scope. A message begun while another one has them (something that builds
// or reads a message from inside a read) gets an archive and a stream of its
// own.
class VRakNetArchiveUse {
public:
  // Writing.
  explicit VRakNetArchiveUse(const char* name);
  // Reading `size` bytes at `data`.
  VRakNetArchiveUse(const void* data, std::size_t size, const char* name);
  // Reading a bit stream's bytes from its read position (rounded up to a
  // whole byte) to its end.
  VRakNetArchiveUse(RakNet::BitStream& stream, const char* name);
  ~VRakNetArchiveUse();
  VRakNetArchiveUse(const VRakNetArchiveUse&) = delete;
  VRakNetArchiveUse& operator=(const VRakNetArchiveUse&) = delete;

  VArchive& archive() { return *m_archive; }
  // Closes the archive; false when it failed (it reported why). A closed
  // writing archive's bytes are in written() (none after a failure).
  bool close();
  const std::vector<unsigned char>& written() const;

private:
  void take();

  VArchive* m_archive = nullptr;
  VMemoryOutStream* m_stream = nullptr;
  bool m_shared = false;
  std::unique_ptr<VArchive> m_ownArchive;
  std::unique_ptr<VMemoryOutStream> m_ownStream;
};
