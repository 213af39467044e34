#pragma once
#include <memory>
#include <string>

#include "engine/io/IVFileOutStream.h"

// Writes a file on disk atomically: the bytes go to a temporary file beside
// the target, which replaces the target only when Close succeeds. A failed or
// abandoned write leaves the old file untouched.
class VDiskFileOutStream : public IVFileOutStream {
public:
  // Null when the temporary file cannot be created.
  static std::unique_ptr<VDiskFileOutStream> create(const char* path);
  ~VDiskFileOutStream() override;

  std::size_t Write(const void* data, std::size_t size) override;
  bool Flush() override;
  bool Close() override;
  const char* GetFileName() const override { return m_path.c_str(); }

private:
  VDiskFileOutStream(int fd, std::string path, std::string tempPath);
  int m_fd;
  std::string m_path;
  std::string m_tempPath;
  bool m_failed = false;
};
