#pragma once
#include <string>
#include <vector>

#include "engine/io/IVFileInStream.h"

// Reads from a block of memory, either borrowed or owned.
class VMemoryInStream : public IVFileInStream {
public:
  // Borrows the bytes; they must outlive the stream.
  VMemoryInStream(const void* data, std::size_t size, const char* name = "");
  // Owns a copy of the bytes.
  explicit VMemoryInStream(std::vector<unsigned char> bytes, const char* name = "");

  std::size_t Read(void* buffer, std::size_t size) override;
  bool SetPos(std::int64_t pos) override;
  std::int64_t GetPos() const override { return static_cast<std::int64_t>(m_pos); }
  std::int64_t GetSize() const override { return static_cast<std::int64_t>(m_size); }
  const char* GetFileName() const override { return m_name.c_str(); }

private:
  std::vector<unsigned char> m_owned;
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  std::string m_name;
};
