/*
 * Implements a binary archive over one in-memory buffer. Saving appends every value to the buffer
 * and hands it to the stream on Close; loading reads the whole input stream up front and then
 * reads from it by position. Every read is bounded by Remaining, which follows a stack of object
 * end offsets pushed by ReadObject, so a nested Serialize cannot read into the next object. The
 * first failure is recorded through fail, after which reads yield zeros or empty values. Objects
 * are numbered in write and read order so repeated pointers become back-references, and loaded
 * objects that ask for it are called back at Close.
 */
#include "engine/io/VArchive.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstring>

#include "engine/Vision.h"
#include "engine/core/VType.h"
#include "engine/core/VTypeManager.h"
#include "engine/core/VTypedObject.h"
#include "engine/io/IVFileInStream.h"
#include "engine/io/IVFileOutStream.h"

namespace {
// Object reference tags.
constexpr std::uint8_t kNullObject = 0;
constexpr std::uint8_t kObjectRef = 1;
constexpr std::uint8_t kNewObject = 2;
// Longest class name accepted from an archive.
constexpr std::uint32_t kMaxClassName = 256;
// Deepest nesting of objects inside objects.
constexpr std::size_t kMaxDepth = 256;
} // namespace

VArchive::VArchive(IVFileInStream* in, const char* name) : m_loading(true) {
  reset(true, name, in ? in->GetFileName() : "");
  readAll(in);
}

VArchive::VArchive(IVFileOutStream* out, const char* name) : m_loading(false) {
  reset(false, name, out ? out->GetFileName() : "");
  m_out = out;
  if (!out)
    fail("no output stream");
}

// Starts closed, so neither the destructor nor Open calls Close on an archive that was never
// opened.
VArchive::VArchive() : m_loading(true), m_closed(true) {}

VArchive::~VArchive() {
  if (!m_closed)
    Close();
}

void VArchive::Open(IVFileInStream* in, const char* name) {
  if (!m_closed)
    Close();
  reset(true, name, in ? in->GetFileName() : "");
  readAll(in);
}

void VArchive::Open(IVFileOutStream* out, const char* name) {
  if (!m_closed)
    Close();
  reset(false, name, out ? out->GetFileName() : "");
  m_out = out;
  if (!out)
    fail("no output stream");
}

// clear() keeps each container's capacity, which is what makes reusing one archive through Open
// cheap. m_name falls back to the stream's file name when no name is given.
void VArchive::reset(bool loading, const char* name, const char* streamName) {
  m_loading = loading;
  m_closed = false;
  m_error = false;
  m_errorText.clear();
  m_name = name ? name : streamName;
  m_out = nullptr;
  m_buffer.clear();
  m_pos = 0;
  m_limits.clear();
  m_writtenObjects.clear();
  m_readObjects.clear();
  m_callbacks.clear();
}

void VArchive::readAll(IVFileInStream* in) {
  if (!in) {
    fail("no input stream");
    return;
  }
  // Reserves only the bytes between the current position and the end, because reading starts
  // wherever the stream is. A stream whose size is wrong still reads until Read returns 0; it only
  // loses the reservation.
  std::int64_t size = in->GetSize() - in->GetPos();
  if (size > 0)
    m_buffer.reserve(static_cast<std::size_t>(size));
  unsigned char chunk[16384];
  std::size_t n;
  while ((n = in->Read(chunk, sizeof chunk)) > 0)
    m_buffer.insert(m_buffer.end(), chunk, chunk + n);
}

// Only the first failure is kept and reported, so the text names the root cause rather than a
// follow-on read past the end.
void VArchive::fail(const char* fmt, ...) {
  if (m_error)
    return;
  va_list args;
  va_start(args, fmt);
  VString s;
  s.FormatV(fmt, args);
  va_end(args);
  m_error = true;
  m_errorText = s.str();
  Vision::Error.Warning("Archive '%s': %s", m_name.c_str(), m_errorText.c_str());
}

bool VArchive::Close() {
  // A second Close only reports the stored error state and repeats no work.
  if (m_closed)
    return !m_error;
  m_closed = true;
  if (m_loading) {
    if (!m_error) {
      // Callbacks may read nothing further; copy in case one adds objects.
      std::vector<VTypedObject*> callbacks;
      // Swapping leaves m_callbacks empty before the loop, so anything appended during a callback
      // is not run here.
      callbacks.swap(m_callbacks);
      for (VTypedObject* obj : callbacks)
        obj->OnDeserializationCallback();
    }
    return !m_error;
  }
  // A saving archive with an earlier error writes nothing, so the stream never receives a partial
  // buffer.
  if (m_error || !m_out)
    return false;
  if (m_out->Write(m_buffer.data(), m_buffer.size()) != m_buffer.size()) {
    fail("write failed");
    return false;
  }
  // Only Flush is called here; closing the stream is left to its owner. For an atomic disk stream,
  // that is where the file is actually replaced.
  if (!m_out->Flush()) {
    fail("write failed");
    return false;
  }
  return true;
}

// Inside ReadObject the end is the innermost object's limit. For example, a 100-byte buffer with
// limit 40 and m_pos 30 gives 10. A saving archive always answers 0.
std::size_t VArchive::Remaining() const {
  if (!m_loading)
    return 0;
  std::size_t end = m_limits.empty() ? m_buffer.size() : m_limits.back();
  return end > m_pos ? end - m_pos : 0;
}

// Ignored while loading or after an error, so a Serialize that keeps writing after a failure adds
// nothing.
void VArchive::Write(const void* data, std::size_t size) {
  if (m_loading || m_error || size == 0)
    return;
  const auto* p = static_cast<const unsigned char*>(data);
  m_buffer.insert(m_buffer.end(), p, p + size);
}

// Zero-fills the destination on every failure, so callers that ignore the result still get a
// defined value.
bool VArchive::readBytes(void* dst, std::size_t size) {
  if (!m_loading || m_error) {
    std::memset(dst, 0, size);
    return false;
  }
  if (size > Remaining()) {
    std::memset(dst, 0, size);
    fail("read of %zu bytes past the end of the data", size);
    return false;
  }
  std::memcpy(dst, m_buffer.data() + m_pos, size);
  m_pos += size;
  return true;
}

// Unlike readBytes, a short read is not an error. Asking for 10 bytes with 4 remaining copies 4,
// returns 4 and leaves the archive healthy.
std::size_t VArchive::Read(void* data, std::size_t size) {
  if (!m_loading || m_error)
    return 0;
  std::size_t n = std::min(size, Remaining());
  std::memcpy(data, m_buffer.data() + m_pos, n);
  m_pos += n;
  return n;
}

bool VArchive::Skip(std::size_t size) {
  if (!m_loading || m_error)
    return false;
  if (size > Remaining()) {
    fail("skip past the end of the data");
    return false;
  }
  m_pos += size;
  return true;
}

// Reverses the bytes on big-endian hosts so archives are always stored little-endian; on
// little-endian hosts the swap is compiled out.
template <class T> void VArchive::writeLE(T v) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
      std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  Write(bytes, sizeof(T));
}

// Because readBytes zero-fills on failure, a read past the data returns 0, and callers check
// m_error rather than the value.
template <class T> T VArchive::readLE() {
  unsigned char bytes[sizeof(T)];
  readBytes(bytes, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
      std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  T v;
  std::memcpy(&v, bytes, sizeof(T));
  return v;
}

VArchive& VArchive::operator<<(std::uint8_t v) {
  writeLE(v);
  return *this;
}
VArchive& VArchive::operator<<(std::int32_t v) {
  writeLE(v);
  return *this;
}
VArchive& VArchive::operator<<(std::uint32_t v) {
  writeLE(v);
  return *this;
}
VArchive& VArchive::operator<<(std::int64_t v) {
  writeLE(v);
  return *this;
}
VArchive& VArchive::operator<<(std::uint64_t v) {
  writeLE(v);
  return *this;
}
VArchive& VArchive::operator<<(float v) {
  writeLE(v);
  return *this;
}
VArchive& VArchive::operator<<(double v) {
  writeLE(v);
  return *this;
}
// Widened to a 32-bit 0 or 1; operator>> treats any non-zero value as true.
VArchive& VArchive::operator<<(bool v) { return *this << static_cast<std::int32_t>(v ? 1 : 0); }

// A 32-bit length followed by the raw characters, with no terminator.
VArchive& VArchive::operator<<(const VString& v) {
  *this << static_cast<std::uint32_t>(v.GetLength());
  Write(v.AsChar(), static_cast<std::size_t>(v.GetLength()));
  return *this;
}

VArchive& VArchive::operator<<(const char* v) { return *this << VString(v); }

VArchive& VArchive::operator>>(std::uint8_t& v) {
  v = readLE<std::uint8_t>();
  return *this;
}
VArchive& VArchive::operator>>(std::int8_t& v) {
  v = static_cast<std::int8_t>(readLE<std::uint8_t>());
  return *this;
}
VArchive& VArchive::operator>>(char& v) {
  v = static_cast<char>(readLE<std::uint8_t>());
  return *this;
}
VArchive& VArchive::operator>>(std::int32_t& v) {
  v = readLE<std::int32_t>();
  return *this;
}
VArchive& VArchive::operator>>(std::uint32_t& v) {
  v = readLE<std::uint32_t>();
  return *this;
}
VArchive& VArchive::operator>>(std::int64_t& v) {
  v = readLE<std::int64_t>();
  return *this;
}
VArchive& VArchive::operator>>(std::uint64_t& v) {
  v = readLE<std::uint64_t>();
  return *this;
}
VArchive& VArchive::operator>>(float& v) {
  v = readLE<float>();
  return *this;
}
VArchive& VArchive::operator>>(double& v) {
  v = readLE<double>();
  return *this;
}
VArchive& VArchive::operator>>(bool& v) {
  v = readLE<std::int32_t>() != 0;
  return *this;
}

VArchive& VArchive::operator>>(VString& v) {
  std::uint32_t len = readLE<std::uint32_t>();
  if (m_error) {
    v = VString();
    return *this;
  }
  // The length is checked against Remaining before anything is built, so a corrupt length such as
  // 1000 with 12 bytes left fails instead of allocating.
  if (len > Remaining()) {
    fail("string of %u bytes runs past the end of the data", len);
    v = VString();
    return *this;
  }
  v = VString(reinterpret_cast<const char*>(m_buffer.data() + m_pos), len);
  m_pos += len;
  return *this;
}

void VArchive::WriteObject(const VTypedObject* obj) {
  if (m_loading || m_error)
    return;
  if (!obj) {
    *this << kNullObject;
    return;
  }
  auto it = m_writtenObjects.find(obj);
  if (it != m_writtenObjects.end()) {
    *this << kObjectRef << it->second;
    return;
  }
  // The new index equals the map size at insertion, taken before Serialize. This matches
  // ReadObject pushing to m_readObjects before Serialize, so an index means the same object on
  // both sides, even for an object that refers to itself.
  m_writtenObjects.emplace(obj, static_cast<std::uint32_t>(m_writtenObjects.size()));
  *this << kNewObject << VString(obj->GetTypeName());
  // Reserves a 4-byte length slot and serializes the object after it. The slot is then patched
  // with the size of the object's own bytes; for example, 12 bytes of payload patch 0C 00 00 00.
  std::size_t lengthPos = m_buffer.size();
  *this << static_cast<std::uint32_t>(0);
  std::size_t start = m_buffer.size();
  const_cast<VTypedObject*>(obj)->Serialize(*this);
  auto length = static_cast<std::uint32_t>(m_buffer.size() - start);
  unsigned char bytes[4] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                            static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24)};
  // The slot is addressed by offset rather than by pointer because Serialize may have grown and
  // reallocated m_buffer.
  std::memcpy(m_buffer.data() + lengthPos, bytes, 4);
}

// Reads a tag byte, then either returns null, resolves a back-reference, or creates and
// deserializes a new object inside a length limit.
VTypedObject* VArchive::ReadObject(const VType* expected) {
  if (!m_loading || m_error)
    return nullptr;
  std::uint8_t tag = readLE<std::uint8_t>();
  if (m_error)
    return nullptr;
  VTypedObject* obj = nullptr;
  switch (tag) {
  case kNullObject:
    return nullptr;
  case kObjectRef: {
    std::uint32_t index = readLE<std::uint32_t>();
    if (m_error)
      return nullptr;
    // An index is valid only for an object already created earlier in this archive, including an
    // enclosing object that is still being read.
    if (index >= m_readObjects.size() || !m_readObjects[index]) {
      fail("reference to unknown object %u", index);
      return nullptr;
    }
    obj = m_readObjects[index];
    break;
  }
  case kNewObject: {
    std::uint32_t nameLen = readLE<std::uint32_t>();
    if (m_error)
      return nullptr;
    // Rejects empty names, names longer than kMaxClassName and names that run past the data, all
    // before copying.
    if (nameLen == 0 || nameLen > kMaxClassName || nameLen > Remaining()) {
      fail("malformed class name");
      return nullptr;
    }
    std::string className(reinterpret_cast<const char*>(m_buffer.data() + m_pos), nameLen);
    m_pos += nameLen;
    std::uint32_t length = readLE<std::uint32_t>();
    if (m_error)
      return nullptr;
    // Remaining here is the enclosing object's limit, so a child cannot claim bytes beyond its
    // parent.
    if (length > Remaining()) {
      fail("object '%s' runs past the end of the data", className.c_str());
      return nullptr;
    }
    if (m_limits.size() >= kMaxDepth) {
      fail("objects nested too deeply");
      return nullptr;
    }
    VType* type = Vision::GetTypeManager()->resolveArchiveType(className.c_str());
    if (!type) {
      fail("unknown class '%s'", className.c_str());
      return nullptr;
    }
    obj = type->CreateObject();
    if (!obj) {
      fail("class '%s' cannot be created", className.c_str());
      return nullptr;
    }
    // Registered before Serialize, so the object's own children can refer back to it by index.
    m_readObjects.push_back(obj);
    std::size_t end = m_pos + length;
    m_limits.push_back(end);
    obj->Serialize(*this);
    m_limits.pop_back();
    if (m_error)
      return nullptr;
    // Serialize must consume exactly its length. For example, a length of 20 with 16 bytes read
    // reports "read 16 of its 20 bytes".
    if (m_pos != end) {
      fail("object '%s' read %zu of its %u bytes", className.c_str(), m_pos - (end - length), length);
      return nullptr;
    }
    // Queued only after a complete, exact read, so Close never calls back an object that failed
    // partway.
    if (obj->WantsDeserializationCallback())
      m_callbacks.push_back(obj);
    break;
  }
  default:
    fail("bad object tag %u", tag);
    return nullptr;
  }
  // The type check applies to back-references too. On a mismatch the object stays in m_readObjects
  // and is not freed here.
  if (expected && !obj->IsOfType(expected)) {
    fail("object of class '%s' where '%s' was expected", obj->GetTypeName(), expected->getName());
    return nullptr;
  }
  return obj;
}
