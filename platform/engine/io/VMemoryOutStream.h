#pragma once
#include <vector>

#include "engine/io/IVFileOutStream.h"

// Collects written bytes in memory.
class VMemoryOutStream : public IVFileOutStream {
public:
  std::size_t Write(const void* data, std::size_t size) override;
  const std::vector<unsigned char>& GetData() const { return m_data; }
  std::vector<unsigned char> TakeData() { return std::move(m_data); }
  std::size_t GetSize() const { return m_data.size(); }
  // Empties the stream and frees its bytes.
  void Reset() { std::vector<unsigned char>().swap(m_data); }

private:
  std::vector<unsigned char> m_data;
};
