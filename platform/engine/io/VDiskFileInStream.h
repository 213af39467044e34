#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/IVFileInStream.h"

// Reads a file on disk.
class VDiskFileInStream : public IVFileInStream {
public:
  // Null when the file cannot be opened. What is read is added to
  // `bytesRead` when given.
  static std::unique_ptr<VDiskFileInStream> open(const char* path,
                                                 std::atomic<std::int64_t>* bytesRead = nullptr);
  ~VDiskFileInStream() override;

  std::size_t Read(void* buffer, std::size_t size) override;
  bool SetPos(std::int64_t pos) override;
  std::int64_t GetPos() const override;
  std::int64_t GetSize() const override { return m_size; }
  const char* GetFileName() const override { return m_path.c_str(); }
  void Close() override;

private:
  VDiskFileInStream(std::FILE* f, std::string path, std::int64_t size, std::atomic<std::int64_t>* bytesRead);
  std::FILE* m_file;
  std::string m_path;
  std::int64_t m_size;
  std::atomic<std::int64_t>* m_bytesRead;
};
