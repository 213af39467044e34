#pragma once
#include <cstdint>

// Engine message id under which a data block reaches its object's
// MessageFunction: the first parameter is the address of a DataBlockInfo,
// the second 0.
constexpr int VRAKNET_MSG_DATABLOCK = 0x10002;

// One received (or locally delivered) data block. Valid only during the
// MessageFunction call; a receiver that needs the bytes later copies them.
struct DataBlockInfo {
  // The machine that sent the block (for a local delivery: this machine).
  std::uint64_t m_iSenderGUID = 0;
  void* m_pData = nullptr;
  std::uint32_t m_iSize = 0;
  std::uint32_t m_iBlockID = 0;
};
