/*
 * Implements bit-packed writing and reading over one buffer, which is either an owned vector or
 * caller bytes wrapped without copying. Every write passes through reserveBits. That call checks
 * the size cap, copies wrapped bytes into the vector on the first write and grows it zero-filled;
 * writeBitsMsbFirst or writeBit then packs bits from bitsUsed_ on. Public reads check the unread
 * bit count before calling the unchecked readBitsMsbFirst, which copies from readOffset_. The
 * align, skip and truncate paths clamp readOffset_ to bitsUsed_.
 */
#include "net/BitStream.h"

#include "net/NetLog.h"
#include "net/RakString.h"

#include <algorithm>

namespace RakNet {

namespace {
// A stream never grows past 256 MiB; larger writes are dropped with a message.
constexpr BitSize_t kMaxBits = BitSize_t{1} << 31;
} // namespace

BitStream::BitStream() = default;

// Only capacity is reserved; no bits count as written, and writes resize the vector as they need.
BitStream::BitStream(unsigned int initialBytesToAllocate) {
  owned_.reserve(initialBytesToAllocate);
  data_ = owned_.data();
}

BitStream::BitStream(unsigned char* data, unsigned int lengthInBytes, bool copyData) {
  if (data == nullptr) {
    lengthInBytes = 0;
  }
  // Widened to 64 bits because lengthInBytes * 8 overflows 32 bits at 536,870,912 bytes or more.
  if (static_cast<std::uint64_t>(lengthInBytes) * 8 >= kMaxBits) {
    netLog("BitStream: %u bytes exceed the stream size limit; stream left empty", lengthInBytes);
    return;
  }
  // An empty stream is always owned, so a null or empty source is never wrapped.
  if (copyData || lengthInBytes == 0) {
    owned_.assign(data, data + lengthInBytes);
    data_ = owned_.data();
  } else {
    data_ = data;
    wrapped_ = true;
  }
  bitsUsed_ = lengthInBytes * 8;
}

// Wrapped bytes are dropped rather than copied, so the stream no longer refers to them.
void BitStream::Reset() {
  owned_.clear();
  data_ = owned_.data();
  wrapped_ = false;
  bitsUsed_ = 0;
  readOffset_ = 0;
}

// Copies the used bytes of a wrapped source once; data_ is refreshed in every case because the
// vector may have moved.
void BitStream::makeOwned() {
  if (wrapped_) {
    owned_.assign(data_, data_ + GetNumberOfBytesUsed());
    wrapped_ = false;
  }
  data_ = owned_.data();
}

bool BitStream::reserveBits(BitSize_t extraBits) {
  // Written as a subtraction so that bitsUsed_ + extraBits is never formed and cannot overflow.
  if (extraBits >= kMaxBits - bitsUsed_) {
    netLog("BitStream: write of %u bits would pass the stream size limit; dropped", extraBits);
    return false;
  }
  makeOwned();
  // Rounds up to whole bytes: 10 bits used plus 7 more is 17 bits, so 3 bytes.
  const std::size_t neededBytes = (static_cast<std::size_t>(bitsUsed_) + extraBits + 7) / 8;
  if (owned_.size() < neededBytes) {
    if (owned_.capacity() < neededBytes) {
      // Doubling the capacity keeps repeated small writes from reallocating each time.
      owned_.reserve(std::max(neededBytes, owned_.capacity() * 2));
    }
    owned_.resize(neededBytes, 0);
  }
  data_ = owned_.data();
  return true;
}

void BitStream::writeBit(bool bit) {
  if (!reserveBits(1)) {
    return;
  }
  const BitSize_t byte = bitsUsed_ >> 3;
  const unsigned position = bitsUsed_ & 7;
  // Keeps the bits already written above this position and clears the stale ones below it; at
  // position 3 the mask keeps bits 7 to 5 and a set bit adds 0x10.
  const unsigned kept = data_[byte] & (0xFF00u >> position);
  data_[byte] = static_cast<unsigned char>(kept | (bit ? 0x80u >> position : 0u));
  ++bitsUsed_;
}

void BitStream::writeBitsMsbFirst(const unsigned char* bytes, BitSize_t bits) {
  if (bits == 0 || !reserveBits(bits)) {
    return;
  }
  const unsigned shift = bitsUsed_ & 7;
  unsigned char* out = data_ + (bitsUsed_ >> 3);
  // Byte-aligned case: whole bytes are copied, and the final partial byte keeps only its leading
  // bits.
  if (shift == 0) {
    const BitSize_t whole = bits / 8;
    std::memcpy(out, bytes, whole);
    if (bits & 7) {
      const unsigned keep = bits & 7;
      const unsigned char mask = static_cast<unsigned char>(0xFF00u >> keep);
      out[whole] = static_cast<unsigned char>(bytes[whole] & mask);
    }
  } else {
    // Each source byte lands across two destination bytes; the first keeps
    // its leading bits and loses any stale trailing ones.
    BitSize_t left = bits;
    const unsigned char* in = bytes;
    *out = static_cast<unsigned char>(*out & (0xFF00u >> shift));
    while (left > 0) {
      const unsigned take = left >= 8 ? 8 : left;
      const unsigned char value = static_cast<unsigned char>(*in & (0xFF00u >> take));
      *out = static_cast<unsigned char>(*out | (value >> shift));
      // A full byte at shift 3 spills its last 3 bits into the next byte, and assigning instead of
      // or-ing clears any stale bits that byte held; 4 bits at shift 3 fill only 7 bit positions,
      // so nothing spills.
      if (take + shift > 8) {
        out[1] = static_cast<unsigned char>(value << (8 - shift));
      }
      ++out;
      ++in;
      left -= take;
    }
  }
  bitsUsed_ += bits;
}

// Callers check the unread bit count first; the bits land in whole output bytes, with the unread
// trailing bits zeroed.
void BitStream::readBitsMsbFirst(unsigned char* bytes, BitSize_t bits) {
  const unsigned shift = readOffset_ & 7;
  const unsigned char* in = data_ + (readOffset_ >> 3);
  const BitSize_t whole = (bits + 7) / 8;
  if (shift == 0) {
    std::memcpy(bytes, in, whole);
  } else {
    for (BitSize_t i = 0; i < whole; ++i) {
      // Each output byte is the rest of in[i] shifted up, joined with the head of in[i + 1]; at
      // shift 5 reading 3 bits, 0 + 3 < 3 fails, so in[1] is not touched.
      unsigned value = static_cast<unsigned>(in[i] << shift) & 0xFFu;
      // The next byte exists whenever its bits are part of the read.
      if ((i * 8) + (8 - shift) < bits) {
        value |= in[i + 1] >> (8 - shift);
      }
      bytes[i] = static_cast<unsigned char>(value);
    }
  }
  if (bits & 7) {
    // Clears the bits past the end of the read in the last output byte.
    bytes[whole - 1] = static_cast<unsigned char>(bytes[whole - 1] & (0xFF00u >> (bits & 7)));
  }
  readOffset_ += bits;
}

void BitStream::Write(const RakString& value) {
  value.Serialize(this);
}

void BitStream::Write(const char* input, unsigned int numberOfBytes) {
  if (input == nullptr || numberOfBytes == 0) {
    return;
  }
  // A 64-bit product, for the same overflow reason as in the constructor.
  if (static_cast<std::uint64_t>(numberOfBytes) * 8 >= kMaxBits) {
    netLog("BitStream: write of %u bytes passes the stream size limit; dropped", numberOfBytes);
    return;
  }
  writeBitsMsbFirst(reinterpret_cast<const unsigned char*>(input), numberOfBytes * 8);
}

void BitStream::WriteBits(const unsigned char* input, BitSize_t numberOfBitsToWrite, bool rightAlignedBits) {
  if (input == nullptr || numberOfBitsToWrite == 0) {
    return;
  }
  const unsigned partial = numberOfBitsToWrite & 7;
  if (!rightAlignedBits || partial == 0) {
    writeBitsMsbFirst(input, numberOfBitsToWrite);
    return;
  }
  // With 10 bits right-aligned, one whole byte is written, then the low 2 bits of the second byte
  // are shifted up by 6 so that they lead.
  const BitSize_t whole = numberOfBitsToWrite / 8;
  writeBitsMsbFirst(input, whole * 8);
  const unsigned char last = static_cast<unsigned char>(input[whole] << (8 - partial));
  writeBitsMsbFirst(&last, partial);
}

void BitStream::WriteAlignedBytes(const unsigned char* input, unsigned int numberOfBytes) {
  AlignWriteToByteBoundary();
  Write(reinterpret_cast<const char*>(input), numberOfBytes);
}

void BitStream::AlignWriteToByteBoundary() {
  // 13 bits used leaves 5 bits in the partial byte, so the pad is 3 and the stream ends at 16; an
  // aligned offset gives a pad of 0.
  const unsigned pad = (8 - (bitsUsed_ & 7)) & 7;
  if (pad != 0 && reserveBits(pad)) {
    // The padding bits of the partial byte are zero.
    data_[bitsUsed_ >> 3] = static_cast<unsigned char>(data_[bitsUsed_ >> 3] & (0xFF00u >> (bitsUsed_ & 7)));
    bitsUsed_ += pad;
  }
}

void BitStream::SetWriteOffset(BitSize_t offset) {
  if (offset > bitsUsed_) {
    const BitSize_t extra = offset - bitsUsed_;
    // Reserving the whole extension first means an offset that is too large changes nothing,
    // instead of writing part of the extension.
    if (!reserveBits(extra)) {
      return;
    }
    for (BitSize_t i = 0; i < extra; ++i) {
      writeBit(false);
    }
    return;
  }
  // Copied before bitsUsed_ shrinks, so all the wrapped content is kept and later writes cannot
  // change the caller's bytes.
  if (wrapped_) {
    makeOwned();
  }
  bitsUsed_ = offset;
  // Keeps the read offset inside the truncated data.
  if (readOffset_ > bitsUsed_) {
    readOffset_ = bitsUsed_;
  }
}

bool BitStream::Read(bool& value) {
  if (GetNumberOfUnreadBits() < 1) {
    return false;
  }
  value = (data_[readOffset_ >> 3] & (0x80u >> (readOffset_ & 7))) != 0;
  ++readOffset_;
  return true;
}

bool BitStream::Read(RakString& value) {
  return value.Deserialize(this);
}

// Zero bytes succeed even with a null output; otherwise all requested bytes must be unread, or
// nothing is read.
bool BitStream::Read(char* output, unsigned int numberOfBytes) {
  if (numberOfBytes == 0) {
    return true;
  }
  if (output == nullptr || GetNumberOfUnreadBits() / 8 < numberOfBytes) {
    return false;
  }
  readBitsMsbFirst(reinterpret_cast<unsigned char*>(output), numberOfBytes * 8);
  return true;
}

bool BitStream::ReadBits(unsigned char* output, BitSize_t numberOfBitsToRead, bool alignBitsToRight) {
  if (numberOfBitsToRead == 0) {
    return true;
  }
  if (output == nullptr || GetNumberOfUnreadBits() < numberOfBitsToRead) {
    return false;
  }
  readBitsMsbFirst(output, numberOfBitsToRead);
  const unsigned partial = numberOfBitsToRead & 7;
  if (alignBitsToRight && partial != 0) {
    // Moves the partial bits to the low end: 3 bits read as 101 followed by zeros become 0b101.
    unsigned char& last = output[numberOfBitsToRead / 8];
    last = static_cast<unsigned char>(last >> (8 - partial));
  }
  return true;
}

bool BitStream::ReadAlignedBytes(unsigned char* output, unsigned int numberOfBytes) {
  // Restoring the saved offset on failure also undoes the alignment skip.
  const BitSize_t saved = readOffset_;
  AlignReadToByteBoundary();
  if (!Read(reinterpret_cast<char*>(output), numberOfBytes)) {
    readOffset_ = saved;
    return false;
  }
  return true;
}

void BitStream::AlignReadToByteBoundary() {
  const BitSize_t aligned = (readOffset_ + 7) & ~BitSize_t{7};
  // Clamped so that a stream ending mid-byte leaves readOffset_ at the end rather than past it.
  readOffset_ = aligned > bitsUsed_ ? bitsUsed_ : aligned;
}

void BitStream::IgnoreBits(BitSize_t numberOfBits) {
  // Compared with the unread count, so readOffset_ + numberOfBits is only formed when it stays in
  // range.
  readOffset_ = numberOfBits > GetNumberOfUnreadBits() ? bitsUsed_ : readOffset_ + numberOfBits;
}

} // namespace RakNet
