/*
 * Reads and writes a chunked binary file held entirely in memory: a 12-byte header (four magic
 * bytes, then a little-endian format version and kind word) followed by chunks, each an 8-byte id
 * and length prefix and then its payload. For loading, openForReading checks the header,
 * OpenNextChunk steps from chunk to chunk, and the Read calls take bytes only from the open chunk.
 * For saving, beginSaving writes the header, StartChunk reserves a chunk header, the Write calls
 * append to it and EndChunk fills in its length. m_loading selects the mode, and chunks never
 * nest.
 */
#include "engine/scene/VChunkFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "engine/Vision.h"

namespace {
constexpr unsigned char kMagic[4] = {'T', 'V', 'C', 'F'};
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;

std::uint32_t readLE32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
void putLE32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}
} // namespace

// Emits the id's bytes most significant first, and bytes outside printable ASCII stay '?'; for
// example 0x41424300 becomes "ABC?".
std::string VChunkFile::chunkIdText(ChunkId id) {
  std::string s(4, '?');
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(id >> (24 - 8 * i));
    if (c >= 32 && c < 127)
      s[static_cast<std::size_t>(i)] = static_cast<char>(c);
  }
  return s;
}

void VChunkFile::SetError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  VString text;
  text.FormatV(fmt, args);
  va_end(args);
  // Only the first error since the last openForReading, rewindForReading or beginSaving is logged;
  // later errors just replace m_lastError.
  bool first = !m_error;
  m_error = true;
  m_lastError = text.str();
  if (first)
    Vision::Error.Warning("'%s': %s", m_name.c_str(), m_lastError.c_str());
}

bool VChunkFile::openForReading(std::vector<unsigned char> bytes, const char* name) {
  m_loading = true;
  m_error = false;
  m_lastError.clear();
  m_name = name ? name : "";
  m_data = std::move(bytes);
  m_pos = 0;
  m_chunkOpen = false;
  m_kind = 0;
  // Too short a buffer and wrong magic bytes get the same message.
  if (m_data.size() < kHeaderSize || std::memcmp(m_data.data(), kMagic, 4) != 0) {
    SetError("not a scene or prefab file");
    return false;
  }
  std::uint32_t version = readLE32(m_data.data() + 4);
  if (version != FORMAT_VERSION) {
    SetError("unsupported file version %u (expected %u)", version, FORMAT_VERSION);
    return false;
  }
  m_kind = readLE32(m_data.data() + 8);
  m_pos = kHeaderSize;
  return true;
}

void VChunkFile::rewindForReading() {
  if (!m_loading)
    return;
  m_chunkOpen = false;
  m_error = false;
  // The min keeps m_pos inside the data when openForReading rejected a buffer shorter than the
  // header.
  m_pos = std::min(kHeaderSize, m_data.size());
}

bool VChunkFile::OpenNextChunk(ChunkId& id) {
  if (!m_loading)
    return false;
  // Skips whatever the caller left unread in the current chunk, so the next header is read on a
  // chunk boundary.
  CloseChunk();
  if (m_pos >= m_data.size())
    return false;
  if (m_data.size() - m_pos < kChunkHeaderSize) {
    SetError("truncated chunk header at byte %zu", m_pos);
    m_pos = m_data.size();
    return false;
  }
  id = readLE32(m_data.data() + m_pos);
  std::uint32_t length = readLE32(m_data.data() + m_pos + 4);
  m_pos += kChunkHeaderSize;
  // Compared against the remaining size rather than m_pos + length, so a huge length cannot
  // overflow; on failure m_pos jumps to the end so later calls return false without new errors.
  if (length > m_data.size() - m_pos) {
    SetError("chunk '%s' runs past the end of the file", chunkIdText(id).c_str());
    m_pos = m_data.size();
    return false;
  }
  m_chunkOpen = true;
  m_chunkId = id;
  m_chunkStart = m_pos;
  m_chunkEnd = m_pos + length;
  return true;
}

void VChunkFile::CloseChunk() {
  if (m_loading && m_chunkOpen) {
    m_pos = m_chunkEnd;
    m_chunkOpen = false;
  }
}

std::size_t VChunkFile::GetRemainingChunkBytes() const {
  return m_loading && m_chunkOpen && m_chunkEnd > m_pos ? m_chunkEnd - m_pos : 0;
}

const unsigned char* VChunkFile::GetChunkData() const {
  return m_chunkOpen ? m_data.data() + m_chunkStart : nullptr;
}

std::size_t VChunkFile::GetChunkSize() const {
  return m_chunkOpen ? m_chunkEnd - m_chunkStart : 0;
}

std::size_t VChunkFile::Read(void* buffer, std::size_t size) {
  // Unlike readExact, this silently returns a short count at the chunk end and sets no error.
  std::size_t n = std::min(size, GetRemainingChunkBytes());
  if (n)
    std::memcpy(buffer, m_data.data() + m_pos, n);
  m_pos += n;
  return n;
}

bool VChunkFile::readExact(void* buffer, std::size_t size) {
  if (!m_loading || !m_chunkOpen || size > GetRemainingChunkBytes()) {
    // Zero-fills the destination so a failed typed read still yields 0.
    std::memset(buffer, 0, size);
    SetError("read past the end of chunk '%s'", chunkIdText(m_chunkId).c_str());
    return false;
  }
  std::memcpy(buffer, m_data.data() + m_pos, size);
  m_pos += size;
  return true;
}

bool VChunkFile::ReadChar(std::uint8_t& v) {
  return readExact(&v, 1);
}

bool VChunkFile::ReadDWord(std::uint32_t& v) {
  unsigned char b[4];
  bool ok = readExact(b, 4);
  // v is set even on failure, to 0, from the zero-filled buffer.
  v = readLE32(b);
  return ok;
}

bool VChunkFile::ReadInt(std::int32_t& v) {
  std::uint32_t u;
  bool ok = ReadDWord(u);
  v = static_cast<std::int32_t>(u);
  return ok;
}

bool VChunkFile::ReadFloat(float& v) {
  std::uint32_t u;
  bool ok = ReadDWord(u);
  std::memcpy(&v, &u, 4);
  return ok;
}

bool VChunkFile::ReadString(VString& v) {
  std::uint32_t len = 0;
  v.Reset();
  if (!ReadDWord(len))
    return false;
  // On this failure the length prefix stays consumed and v stays empty.
  if (len > GetRemainingChunkBytes()) {
    SetError("string of %u bytes runs past the end of chunk '%s'", len, chunkIdText(m_chunkId).c_str());
    return false;
  }
  v = VString(reinterpret_cast<const char*>(m_data.data() + m_pos), len);
  m_pos += len;
  return true;
}

void VChunkFile::beginSaving(ChunkId kind, const char* name) {
  m_loading = false;
  m_error = false;
  m_lastError.clear();
  m_name = name ? name : "";
  m_data.assign(kMagic, kMagic + 4);
  m_data.resize(kHeaderSize);
  putLE32(m_data.data() + 4, FORMAT_VERSION);
  putLE32(m_data.data() + 8, kind);
  m_kind = kind;
  m_chunkOpen = false;
}

bool VChunkFile::StartChunk(ChunkId id) {
  if (m_loading) {
    SetError("cannot write chunk '%s' while loading", chunkIdText(id).c_str());
    return false;
  }
  if (m_chunkOpen) {
    SetError("chunk '%s' started inside chunk '%s'", chunkIdText(id).c_str(), chunkIdText(m_chunkId).c_str());
    return false;
  }
  std::size_t at = m_data.size();
  // The length half of the header is patched by EndChunk once the payload size is known.
  m_data.resize(at + kChunkHeaderSize);
  putLE32(m_data.data() + at, id);
  m_chunkOpen = true;
  m_chunkId = id;
  m_chunkStart = at;
  return true;
}

void VChunkFile::EndChunk() {
  if (m_loading) {
    CloseChunk();
    return;
  }
  if (!m_chunkOpen)
    return;
  // For example, a chunk started at byte 12 with data now 30 bytes long gets length 30 - 12 - 8 =
  // 10.
  std::size_t length = m_data.size() - m_chunkStart - kChunkHeaderSize;
  putLE32(m_data.data() + m_chunkStart + 4, static_cast<std::uint32_t>(length));
  m_chunkOpen = false;
}

std::size_t VChunkFile::DropChunks(std::size_t from, const std::vector<ChunkId>& ids) {
  if (m_loading || m_chunkOpen)
    return 0;
  std::size_t removed = 0;
  // The scan must begin on a chunk boundary. After an erase, at stays put because the following
  // chunk has moved down to it, and each chunk's end is clamped to the data size.
  std::size_t at = std::max(from, kHeaderSize);
  while (m_data.size() - at >= kChunkHeaderSize) {
    const ChunkId id = readLE32(m_data.data() + at);
    const std::size_t end = std::min(m_data.size(), at + kChunkHeaderSize + readLE32(m_data.data() + at + 4));
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
      m_data.erase(m_data.begin() + static_cast<std::ptrdiff_t>(at), m_data.begin() + static_cast<std::ptrdiff_t>(end));
      ++removed;
    } else {
      at = end;
    }
  }
  return removed;
}

void VChunkFile::Write(const void* data, std::size_t size) {
  // Empty writes are dropped before the open-chunk check, so they never set an error.
  if (m_loading || size == 0)
    return;
  if (!m_chunkOpen) {
    SetError("write outside a chunk");
    return;
  }
  const auto* p = static_cast<const unsigned char*>(data);
  m_data.insert(m_data.end(), p, p + size);
}

void VChunkFile::WriteDWord(std::uint32_t v) {
  unsigned char b[4];
  putLE32(b, v);
  Write(b, 4);
}

void VChunkFile::WriteInt(std::int32_t v) {
  WriteDWord(static_cast<std::uint32_t>(v));
}

void VChunkFile::WriteFloat(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  WriteDWord(u);
}

void VChunkFile::WriteString(const char* v) {
  // A null string is written as length 0; the bytes follow the length with no terminator, matching
  // what ReadString expects.
  std::size_t len = v ? std::strlen(v) : 0;
  WriteDWord(static_cast<std::uint32_t>(len));
  Write(v, len);
}
