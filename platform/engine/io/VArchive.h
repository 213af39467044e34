#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/VString.h"
#include "engine/math/VColorRef.h"
#include "engine/math/hkvVec3.h"

class IVFileInStream;
class IVFileOutStream;
class VTypedObject;
class VType;

// Binary archive over a stream, either loading or saving. Scalars are
// little-endian; strings are a 32-bit length and the bytes. Typed objects are
// written by type name with their own Serialize output, and recreated through
// the type system on load (the serialisation binder is asked first).
//
// Reading never runs past the data: a read beyond the end, a malformed object
// reference or an unknown class sets the error state, reports it once through
// the error object and makes every further read answer zero. Objects that
// want it get OnDeserializationCallback when a loading archive is closed
// without error.
class VArchive {
public:
  // Loading archive: reads the whole stream.
  explicit VArchive(IVFileInStream* in, const char* name = nullptr);
  // Saving archive: writes everything to `out` on Close.
  explicit VArchive(IVFileOutStream* out, const char* name = nullptr);
  // An archive that is not open yet (see Open).
  VArchive();
  ~VArchive();
  VArchive(const VArchive&) = delete;
  VArchive& operator=(const VArchive&) = delete;

  // Opens the archive anew, as the constructors do, for one archive that
  // serves many messages: nothing of its previous use (data, position,
  // objects, error) remains, but the storage of its buffers is kept. An
  // archive still open is closed first.
  void Open(IVFileInStream* in, const char* name = nullptr);
  void Open(IVFileOutStream* out, const char* name = nullptr);

  bool IsLoading() const { return m_loading; }
  bool IsSaving() const { return !m_loading; }
  bool hasError() const { return m_error; }
  const std::string& getErrorText() const { return m_errorText; }
  const char* getName() const { return m_name.c_str(); }

  // Saving: writes the buffered bytes to the stream. Loading: runs the
  // deserialisation callbacks (only when no error occurred). Returns false on
  // any error. Called by the destructor when not called before.
  bool Close();

  // Raw bytes. Read returns the number of bytes actually read.
  void Write(const void* data, std::size_t size);
  std::size_t Read(void* data, std::size_t size);
  // Skips bytes while loading.
  bool Skip(std::size_t size);
  // Bytes left to read in the current object (or archive).
  std::size_t Remaining() const;

  VArchive& operator<<(std::uint8_t v);
  VArchive& operator<<(std::int8_t v) { return *this << static_cast<std::uint8_t>(v); }
  VArchive& operator<<(char v) { return *this << static_cast<std::uint8_t>(v); }
  VArchive& operator<<(std::int32_t v);
  VArchive& operator<<(std::uint32_t v);
  VArchive& operator<<(std::int64_t v);
  VArchive& operator<<(std::uint64_t v);
  VArchive& operator<<(float v);
  VArchive& operator<<(double v);
  VArchive& operator<<(bool v); // stored as a 32-bit int
  VArchive& operator<<(const VString& v);
  VArchive& operator<<(const char* v);
  VArchive& operator<<(const hkvVec3& v) { return *this << v.x << v.y << v.z; }
  VArchive& operator<<(const VColorRef& c) { return *this << c.r << c.g << c.b << c.a; }
  VArchive& operator<<(const VTypedObject* obj) {
    WriteObject(obj);
    return *this;
  }

  VArchive& operator>>(std::uint8_t& v);
  VArchive& operator>>(std::int8_t& v);
  VArchive& operator>>(char& v);
  VArchive& operator>>(std::int32_t& v);
  VArchive& operator>>(std::uint32_t& v);
  VArchive& operator>>(std::int64_t& v);
  VArchive& operator>>(std::uint64_t& v);
  VArchive& operator>>(float& v);
  VArchive& operator>>(double& v);
  VArchive& operator>>(bool& v);
  VArchive& operator>>(VString& v);
  VArchive& operator>>(hkvVec3& v) { return *this >> v.x >> v.y >> v.z; }
  VArchive& operator>>(VColorRef& c) { return *this >> c.r >> c.g >> c.b >> c.a; }

  // Object references: null, a reference to an object already in this
  // archive, or a new object by type name.
  void WriteObject(const VTypedObject* obj);
  // Reads an object reference; with `expected` the object must be of that
  // type (or derived), otherwise the archive fails and null is returned.
  VTypedObject* ReadObject(const VType* expected = nullptr);
  template <class T> T* ReadObjectT() { return static_cast<T*>(ReadObject(T::GetClassTypeId())); }

  // Every object this archive created, in creation order (the loader owns
  // them; on error it decides what to dispose).
  const std::vector<VTypedObject*>& getCreatedObjects() const { return m_readObjects; }

  // Marks the archive as failed (used by Serialize implementations that find
  // bad data of their own).
  void fail(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

private:
  void reset(bool loading, const char* name, const char* streamName);
  void readAll(IVFileInStream* in);
  bool readBytes(void* dst, std::size_t size);
  template <class T> void writeLE(T v);
  template <class T> T readLE();

  bool m_loading;
  bool m_closed = false;
  bool m_error = false;
  std::string m_errorText;
  std::string m_name;
  IVFileOutStream* m_out = nullptr;

  std::vector<unsigned char> m_buffer; // saving: output; loading: whole input
  std::size_t m_pos = 0;
  std::vector<std::size_t> m_limits; // loading: end of the object being read

  std::unordered_map<const VTypedObject*, std::uint32_t> m_writtenObjects;
  std::vector<VTypedObject*> m_readObjects;
  std::vector<VTypedObject*> m_callbacks;
};
