/*
 * Each constructor first calls take. It hands out the manager's shared archive and stream when
 * they are free, or a private pair while they are in use. The destructor closes the archive and,
 * only for the shared pair, marks it free again.
 */
#include "replication-plugin/VRakNetArchiveUse.h"

#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "net/BitStream.h"
#include "replication-plugin/VRakNetManager.h"

VRakNetArchiveUse::VRakNetArchiveUse(const char* name) {
  take();
  m_stream->Reset();
  m_archive->Open(m_stream, name);
}

VRakNetArchiveUse::VRakNetArchiveUse(const void* data, std::size_t size, const char* name) {
  take();
  // The archive reads the bytes in when it opens.
  VMemoryInStream in(data, size);
  m_archive->Open(&in, name);
}

VRakNetArchiveUse::VRakNetArchiveUse(RakNet::BitStream& stream, const char* name) {
  take();
  // Example: a read offset of 13 bits is rounded up to 16, so start is byte 2. With 10 bytes used,
  // 8 bytes are read; when start reaches the end, none are read.
  stream.AlignReadToByteBoundary();
  const unsigned int start = stream.GetReadOffset() / 8;
  const unsigned int end = stream.GetNumberOfBytesUsed();
  VMemoryInStream in(end > start ? stream.GetData() + start : nullptr, end > start ? end - start : 0);
  m_archive->Open(&in, name);
}

VRakNetArchiveUse::~VRakNetArchiveUse() {
  m_archive->Close();
  if (m_shared)
    VRakNetManager::GlobalManager().m_bSharedArchiveInUse = false;
}

void VRakNetArchiveUse::take() {
  VRakNetManager& manager = VRakNetManager::GlobalManager();
  if (manager.m_bSharedArchiveInUse) {
    m_ownArchive = std::make_unique<VArchive>();
    m_ownStream = std::make_unique<VMemoryOutStream>();
    m_archive = m_ownArchive.get();
    m_stream = m_ownStream.get();
    return;
  }
  // The shared pair is made here on first use and is kept across uses until OneTimeDeInit resets
  // it.
  if (!manager.m_pSharedArchive) {
    manager.m_pSharedArchive = std::make_unique<VArchive>();
    manager.m_spSharedStream = std::make_unique<VMemoryOutStream>();
  }
  manager.m_bSharedArchiveInUse = true;
  m_shared = true;
  m_archive = manager.m_pSharedArchive.get();
  m_stream = manager.m_spSharedStream.get();
}

bool VRakNetArchiveUse::close() {
  return m_archive->Close();
}

const std::vector<unsigned char>& VRakNetArchiveUse::written() const {
  return m_stream->GetData();
}
