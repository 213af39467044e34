#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/VString.h"

// A file of tagged chunks, as scenes and prefabs are stored. Layout (numbers
// little-endian):
//
//   header: "TVCF", u32 format version (1), u32 kind (a chunk id)
//   chunks: u32 id, u32 payload length, payload
//
// Chunk ids are four-character codes: MakeChunkID("SECM") is 0x5345434D.
// While a chunk is open for reading, reads are bounded by its payload: a read
// past its end fails, sets the error state (reported once as a warning) and
// gives zeroes. Writers open a chunk with StartChunk and close it with
// EndChunk; chunks do not nest.
class VChunkFile {
public:
  using ChunkId = std::uint32_t;
  static constexpr ChunkId MakeChunkID(const char (&code)[5]) {
    return (ChunkId(std::uint8_t(code[0])) << 24) | (ChunkId(std::uint8_t(code[1])) << 16) |
           (ChunkId(std::uint8_t(code[2])) << 8) | ChunkId(std::uint8_t(code[3]));
  }
  // "SECM" for 0x5345434D; unprintable bytes become '?'.
  static std::string chunkIdText(ChunkId id);

  static constexpr std::uint32_t FORMAT_VERSION = 1;

  VChunkFile() = default;
  virtual ~VChunkFile() = default;
  VChunkFile(const VChunkFile&) = delete;
  VChunkFile& operator=(const VChunkFile&) = delete;

  bool IsLoading() const { return m_loading; }
  bool IsSaving() const { return !m_loading; }

  // Error state: set by a failed read or write, or by the owner (SetError).
  bool HasError() const { return m_error; }
  const char* GetLastError() const { return m_lastError.c_str(); }
  void SetError(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void ClearError() { m_error = false; }

  // --- reading ---------------------------------------------------------
  // Takes the file's bytes and checks the header; false (with the error set)
  // when the header is wrong.
  bool openForReading(std::vector<unsigned char> bytes, const char* name);
  ChunkId getKind() const { return m_kind; }
  // Back to the first chunk (error state cleared).
  void rewindForReading();
  // Opens the next chunk (closing the current one); false at the end of the
  // file or when the next chunk is damaged (error set).
  bool OpenNextChunk(ChunkId& id);
  // Skips the rest of the open chunk.
  void CloseChunk();
  ChunkId GetCurrentChunkID() const { return m_chunkId; }
  // Bytes left in the open chunk.
  std::size_t GetRemainingChunkBytes() const;
  // The open chunk's whole payload.
  const unsigned char* GetChunkData() const;
  std::size_t GetChunkSize() const;
  std::size_t GetFileSize() const { return m_data.size(); }
  std::size_t GetFilePosition() const { return m_pos; }

  // Reads up to `size` bytes of the open chunk; returns the number read.
  std::size_t Read(void* buffer, std::size_t size);
  bool ReadChar(std::uint8_t& v);
  bool ReadInt(std::int32_t& v);
  bool ReadDWord(std::uint32_t& v);
  bool ReadFloat(float& v);
  // u32 length, then the bytes.
  bool ReadString(VString& v);

  // --- writing ---------------------------------------------------------
  void beginSaving(ChunkId kind, const char* name);
  bool StartChunk(ChunkId id);
  void EndChunk();
  bool IsChunkOpen() const { return m_chunkOpen; }
  void Write(const void* data, std::size_t size);
  void WriteChar(std::uint8_t v) { Write(&v, 1); }
  void WriteInt(std::int32_t v);
  void WriteDWord(std::uint32_t v);
  void WriteFloat(float v);
  void WriteString(const char* v);
  // Saving, no chunk open: removes the chunks written at or after byte
  // `from` (a chunk boundary, e.g. GetFileSize() taken between chunks) whose
  // id is in `ids`; returns how many were removed.
  std::size_t DropChunks(std::size_t from, const std::vector<ChunkId>& ids);
  // The finished file (no chunk may be open).
  const std::vector<unsigned char>& getBytes() const { return m_data; }

  const char* getName() const { return m_name.c_str(); }
  void setName(const char* name) { m_name = name ? name : ""; }

private:
  bool readExact(void* buffer, std::size_t size);

  bool m_loading = true;
  bool m_error = false;
  std::string m_lastError;
  std::string m_name;
  std::vector<unsigned char> m_data;
  std::size_t m_pos = 0;
  ChunkId m_kind = 0;
  // Open chunk: reading bounds or writing start.
  bool m_chunkOpen = false;
  ChunkId m_chunkId = 0;
  std::size_t m_chunkStart = 0;
  std::size_t m_chunkEnd = 0;
};
