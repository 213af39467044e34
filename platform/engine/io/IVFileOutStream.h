#pragma once
#include <cstddef>

// A writable byte stream.
class IVFileOutStream {
public:
  virtual ~IVFileOutStream() = default;
  // Writes all bytes; returns the number written (less on failure).
  virtual std::size_t Write(const void* data, std::size_t size) = 0;
  virtual bool Flush() { return true; }
  // Finishes the stream; false when anything written was lost.
  virtual bool Close() { return Flush(); }
  virtual const char* GetFileName() const { return ""; }
};
