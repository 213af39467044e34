#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/SoundTypes.h"

namespace snd {

// One open file behind the sound system, read through the installed file
// callbacks (or the C library when none are installed) in blocks of the
// block alignment.
class FileStream {
public:
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::uint64_t size() const { return m_size; }
  std::uint64_t tell() const { return m_position; }
  // Reads up to `bytes`; the number read (0 at the end or on a failure).
  std::size_t read(void* buffer, std::size_t bytes);
  // false (position unchanged) when the position lies beyond the end or the
  // file cannot be positioned.
  bool seek(std::uint64_t position);

private:
  friend class FileAccess;
  FileStream() = default;
  bool fill();

  const class FileAccess* m_access = nullptr;
  void* m_handle = nullptr;
  std::uint64_t m_size = 0;
  std::uint64_t m_position = 0;     // what the reader sees
  std::uint64_t m_filePosition = 0; // where the underlying file stands
  std::vector<std::uint8_t> m_block;
  std::uint64_t m_blockStart = 0;
  std::size_t m_blockLength = 0;
};

class FileAccess {
public:
  // All four callbacks, or none (null) for the C library. A block alignment
  // of 0 keeps the current one.
  Result setCallbacks(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                      FileSeekCallback seek, int blockAlign);
  int blockAlign() const { return m_blockAlign; }

  // Null with the callback's result (ERR_FILE_NOT_FOUND and so on) when the
  // file cannot be opened.
  std::unique_ptr<FileStream> open(const std::string& name, Result& result) const;
  // The whole file. A file above maxBytes is refused (ERR_BAD_FORMAT, with
  // the reason in `error`) before any of it is read.
  Result readAll(const std::string& name, std::vector<std::uint8_t>& bytes, std::uint64_t maxBytes,
                 std::string& error) const;

private:
  friend class FileStream;
  Result callOpen(const char* name, unsigned int* size, void** handle) const;
  Result callClose(void* handle) const;
  Result callRead(void* handle, void* buffer, unsigned int bytes, unsigned int* read) const;
  Result callSeek(void* handle, unsigned int position) const;

  FileOpenCallback m_open = nullptr;
  FileCloseCallback m_close = nullptr;
  FileReadCallback m_read = nullptr;
  FileSeekCallback m_seek = nullptr;
  int m_blockAlign = 2048;
};

} // namespace snd
