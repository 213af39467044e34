#pragma once
#include <cstddef>
#include <cstdint>

// A readable byte stream (file on disk, memory block, archive member).
class IVFileInStream {
public:
  virtual ~IVFileInStream() = default;
  // Reads up to `size` bytes; returns the number read (0 at the end).
  virtual std::size_t Read(void* buffer, std::size_t size) = 0;
  virtual bool SetPos(std::int64_t pos) = 0;
  virtual std::int64_t GetPos() const = 0;
  virtual std::int64_t GetSize() const = 0;
  bool IsEOF() const { return GetPos() >= GetSize(); }
  virtual const char* GetFileName() const { return ""; }
  virtual void Close() {}
};
