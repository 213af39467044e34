#pragma once
// A bit-packed message buffer.
//
// Bits are packed most significant bit first: the first bit written is bit 7
// of byte 0. Values of any type go at any bit offset. A value written with the
// templated Write is stored as its bytes in reverse memory order on a
// little-endian host, as one block of its own size: integers and floats come
// out big-endian, a struct of three floats comes out z, y, x (each big-endian),
// a char[17] comes out reversed. bool is a single bit. Reads mirror writes; a
// read past the end fails, returns false and leaves its target unchanged.

#include "net/NetTypes.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <vector>

namespace RakNet {

class RakString;

class BitStream {
public:
  BitStream();
  explicit BitStream(unsigned int initialBytesToAllocate);
  // Reads data; with copyData false the bytes are wrapped without copying and
  // must outlive the stream (a later write copies them first).
  BitStream(unsigned char* data, unsigned int lengthInBytes, bool copyData);
  BitStream(const BitStream&) = delete;
  BitStream& operator=(const BitStream&) = delete;
  ~BitStream() = default;

  void Reset(); // empty, both offsets 0
  void ResetReadPointer() { readOffset_ = 0; }
  void ResetWritePointer() { bitsUsed_ = 0; }

  template <class T> void Write(const T& value);
  void Write(const bool& value) { writeBit(value); }
  void Write(const RakString& value);
  // Raw bytes at the current bit offset, in their order (no reversal).
  void Write(const char* input, unsigned int numberOfBytes);
  void Write(const unsigned char* input, unsigned int numberOfBytes) {
    Write(reinterpret_cast<const char*>(input), numberOfBytes);
  }
  // The low (right-aligned) or high bits of the last partial byte are written.
  void WriteBits(const unsigned char* input, BitSize_t numberOfBitsToWrite, bool rightAlignedBits = true);
  // Pads to a byte boundary, then copies the bytes.
  void WriteAlignedBytes(const unsigned char* input, unsigned int numberOfBytes);
  void AlignWriteToByteBoundary();

  template <class T> bool Read(T& value);
  bool Read(bool& value);
  bool Read(RakString& value);
  bool Read(char* output, unsigned int numberOfBytes);
  bool Read(unsigned char* output, unsigned int numberOfBytes) {
    return Read(reinterpret_cast<char*>(output), numberOfBytes);
  }
  bool ReadBits(unsigned char* output, BitSize_t numberOfBitsToRead, bool alignBitsToRight = true);
  // Skips to a byte boundary, then copies the bytes.
  bool ReadAlignedBytes(unsigned char* output, unsigned int numberOfBytes);
  void AlignReadToByteBoundary();
  // Skipping past the end stops at the end.
  void IgnoreBits(BitSize_t numberOfBits);
  void IgnoreBytes(unsigned int numberOfBytes) { IgnoreBits(static_cast<BitSize_t>(numberOfBytes) * 8); }

  unsigned char* GetData() const { return data_; }
  BitSize_t GetNumberOfBitsUsed() const { return bitsUsed_; }
  BitSize_t GetWriteOffset() const { return bitsUsed_; }
  unsigned int GetNumberOfBytesUsed() const { return (bitsUsed_ + 7) / 8; }
  BitSize_t GetReadOffset() const { return readOffset_; }
  void SetReadOffset(BitSize_t offset) { readOffset_ = offset > bitsUsed_ ? bitsUsed_ : offset; }
  // Truncates or extends the written part (new bits read as zero).
  void SetWriteOffset(BitSize_t offset);
  BitSize_t GetNumberOfUnreadBits() const { return bitsUsed_ - readOffset_; }

private:
  void writeBit(bool bit);
  bool reserveBits(BitSize_t extraBits); // false when the stream would pass its size cap
  void makeOwned();
  void writeBitsMsbFirst(const unsigned char* bytes, BitSize_t bits); // bits left-aligned in bytes
  void readBitsMsbFirst(unsigned char* bytes, BitSize_t bits);        // unchecked

  template <class T> static void toWireOrder(unsigned char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
      for (std::size_t i = 0, j = sizeof(T) - 1; i < j; ++i, --j) {
        const unsigned char t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
      }
    }
  }

  std::vector<unsigned char> owned_;
  unsigned char* data_ = nullptr; // owned_.data() or wrapped bytes
  bool wrapped_ = false;
  BitSize_t bitsUsed_ = 0;
  BitSize_t readOffset_ = 0;
};

template <class T> void BitStream::Write(const T& value) {
  static_assert(!std::is_pointer_v<T>, "BitStream writes values, not pointers");
  static_assert(std::is_trivially_copyable_v<T>, "BitStream writes plain values only");
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  toWireOrder<T>(bytes);
  writeBitsMsbFirst(bytes, static_cast<BitSize_t>(sizeof(T) * 8));
}

template <class T> bool BitStream::Read(T& value) {
  static_assert(!std::is_pointer_v<T>, "BitStream reads values, not pointers");
  static_assert(std::is_trivially_copyable_v<T>, "BitStream reads plain values only");
  if (GetNumberOfUnreadBits() < sizeof(T) * 8) {
    return false;
  }
  unsigned char bytes[sizeof(T)];
  readBitsMsbFirst(bytes, static_cast<BitSize_t>(sizeof(T) * 8));
  toWireOrder<T>(bytes);
  std::memcpy(&value, bytes, sizeof(T));
  return true;
}

} // namespace RakNet
