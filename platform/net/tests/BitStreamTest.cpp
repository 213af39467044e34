/*
 * Pins down BitStream's wire format and how it fails. A table gives, for each write, the exact
 * bytes and bit count it must produce and a reader that must recover the values; one test writes
 * each case, compares the result and reads it back from a copy. The other tests cover values at
 * every bit offset, reads past the end, RakString lengths that exceed the data or the caller's
 * buffer, wrapping a caller's array, and rewriting after a reset.
 */
#include "net/BitStream.h"
#include "net/RakString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using RakNet::BitSize_t;
using RakNet::BitStream;
using RakNet::RakString;
using Bytes = std::vector<unsigned char>;

// Written whole; the table's case expects its floats in reverse member order.
struct Vec3 {
  float x, y, z;
};

// bits is the exact count written and may end mid-byte; bytes holds every used byte, with the last
// one padded by zero bits.
struct EncodingCase {
  std::string name;
  std::function<void(BitStream&)> write;
  Bytes bytes;
  BitSize_t bits;
  std::function<bool(BitStream&)> readBack; // true when the values come back
};

// Copies only the used bytes, so spare capacity in the stream's buffer never enters a comparison.
Bytes bytesOf(const BitStream& s) {
  return Bytes(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

std::vector<EncodingCase> encodingCases() {
  return {
      {"int32",
       [](BitStream& s) { s.Write(std::int32_t{0x01020304}); },
       {1, 2, 3, 4},
       32,
       [](BitStream& s) {
         std::int32_t v = 0;
         return s.Read(v) && v == 0x01020304;
       }},
      {"negative int32",
       [](BitStream& s) { s.Write(std::int32_t{-2}); },
       {0xFF, 0xFF, 0xFF, 0xFE},
       32,
       [](BitStream& s) {
         std::int32_t v = 0;
         return s.Read(v) && v == -2;
       }},
      {"uint64",
       [](BitStream& s) { s.Write(std::uint64_t{0x0102030405060708ull}); },
       {1, 2, 3, 4, 5, 6, 7, 8},
       64,
       [](BitStream& s) {
         std::uint64_t v = 0;
         return s.Read(v) && v == 0x0102030405060708ull;
       }},
      {"float",
       [](BitStream& s) { s.Write(1.0f); },
       {0x3F, 0x80, 0x00, 0x00},
       32,
       [](BitStream& s) {
         float v = 0;
         return s.Read(v) && v == 1.0f;
       }},
      {"bool run",
       [](BitStream& s) {
         // Bits fill each byte from the top: 1, 0, 1, 1 plus four zero pad bits gives 1011 0000 =
         // 0xB0.
         s.Write(true);
         s.Write(false);
         s.Write(true);
         s.Write(true);
       },
       {0xB0},
       4,
       [](BitStream& s) {
         bool a = false, b = true, c = false, d = false;
         return s.Read(a) && s.Read(b) && s.Read(c) && s.Read(d) && a && !b && c && d;
       }},
      {"float after 4 bits",
       [](BitStream& s) {
         // The bits 1010 come first, then 0x3F800000 shifted down four bits: 1010 0011 = 0xA3,
         // then 1111 1000 = 0xF8, then zero bytes, with 36 bits in all.
         s.Write(true);
         s.Write(false);
         s.Write(true);
         s.Write(false);
         s.Write(1.0f);
       },
       {0xA3, 0xF8, 0x00, 0x00, 0x00},
       36,
       [](BitStream& s) {
         bool b[4] = {};
         float v = 0;
         return s.Read(b[0]) && s.Read(b[1]) && s.Read(b[2]) && s.Read(b[3]) && s.Read(v) && b[0] && !b[1] &&
                b[2] && !b[3] && v == 1.0f;
       }},
      {"uint16 after 3 bits",
       [](BitStream& s) {
         // The bits 101 come first, then 0xABCD unaligned: 101 and 10101 make 0xB5, the next eight
         // bits 01111001 make 0x79, and the last three, 101, are padded to 0xA0, for 19 bits.
         s.Write(true);
         s.Write(false);
         s.Write(true);
         s.Write(std::uint16_t{0xABCD});
       },
       {0xB5, 0x79, 0xA0},
       19,
       [](BitStream& s) {
         bool b[3] = {};
         std::uint16_t v = 0;
         return s.Read(b[0]) && s.Read(b[1]) && s.Read(b[2]) && s.Read(v) && v == 0xABCD;
       }},
      {"vector (1,2,3) is z, y, x",
       [](BitStream& s) {
         // Expected as z, y, x, each float high byte first: 3.0f is 0x40400000, 2.0f is 0x40000000
         // and 1.0f is 0x3F800000.
         s.Write(Vec3{1.0f, 2.0f, 3.0f});
       },
       {0x40, 0x40, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00},
       96,
       [](BitStream& s) {
         Vec3 v{};
         return s.Read(v) && v.x == 1.0f && v.y == 2.0f && v.z == 3.0f;
       }},
      {"17-byte name block reversed",
       [](BitStream& s) {
         char name[17] = {};
         std::strcpy(name, "abc");
         // All 17 bytes go out, the terminator and zero tail included, in reverse order, so 'a',
         // 'b', 'c' come last as 'c', 'b', 'a'.
         s.Write(name);
       },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'c', 'b', 'a'},
       136,
       [](BitStream& s) {
         // The first byte starts non-zero, so the comparison passes only if the read overwrote it.
         char name[17] = {'x'};
         return s.Read(name) && std::string(name) == "abc";
       }},
      {"RakString",
       [](BitStream& s) { RakString("hi").Serialize(&s); },
       {0x00, 0x02, 'h', 'i'},
       32,
       [](BitStream& s) {
         RakString v;
         return v.Deserialize(&s) && v == "hi";
       }},
      {"RakString after one bit pads before its bytes",
       [](BitStream& s) {
         // First one bit, then the 16-bit length, unaligned in bits 1 to 16 (0x80, 0x01, then a
         // zero top bit), then padding up to bit 24 before 'h' and 'i', for 40 bits: the length is
         // not aligned, but the characters are.
         s.Write(true);
         RakString::Serialize("hi", &s);
       },
       {0x80, 0x01, 0x00, 'h', 'i'},
       40,
       [](BitStream& s) {
         bool b = false;
         char text[8] = {};
         return s.Read(b) && b && RakString::Deserialize(text, &s) && std::string(text) == "hi";
       }},
      {"raw bytes keep their order",
       [](BitStream& s) { s.Write("ab", 2); },
       {'a', 'b'},
       16,
       [](BitStream& s) {
         // Unlike the char-array case above, Write(const char*, n) keeps the bytes in order.
         char v[2] = {};
         return s.Read(v, 2) && v[0] == 'a' && v[1] == 'b';
       }},
      {"aligned bytes after a bit",
       [](BitStream& s) {
         // The single bit is padded out to a byte boundary, so the data starts at bit 8, for 24
         // bits.
         s.Write(true);
         const unsigned char raw[2] = {0x12, 0x34};
         s.WriteAlignedBytes(raw, 2);
       },
       {0x80, 0x12, 0x34},
       24,
       [](BitStream& s) {
         bool b = false;
         unsigned char raw[2] = {};
         return s.Read(b) && s.ReadAlignedBytes(raw, 2) && raw[0] == 0x12 && raw[1] == 0x34;
       }},
      {"right-aligned bits",
       [](BitStream& s) {
         const unsigned char v = 0x05; // 101
         // The low three bits of v are stored from the top of the output byte, so 101 becomes
         // 0xA0; ReadBits puts them back at the bottom.
         s.WriteBits(&v, 3);
       },
       {0xA0},
       3,
       [](BitStream& s) {
         unsigned char v = 0;
         return s.ReadBits(&v, 3) && v == 0x05;
       }},
  };
}

TEST(BitStream, EncodesAndDecodesTheGameValues) {
  for (const EncodingCase& c : encodingCases()) {
    SCOPED_TRACE(c.name);
    BitStream out;
    c.write(out);
    EXPECT_EQ(out.GetNumberOfBitsUsed(), c.bits);
    EXPECT_EQ(bytesOf(out), c.bytes);
    // The true argument copies the bytes.
    BitStream in(out.GetData(), out.GetNumberOfBytesUsed(), true);
    // The write offset is set to the exact bit count so the pad bits do not count as unread; the
    // last check then shows that readBack consumed every written bit and no more.
    in.SetWriteOffset(c.bits);
    EXPECT_TRUE(c.readBack(in));
    EXPECT_EQ(in.GetNumberOfUnreadBits(), 0u);
  }
}

TEST(BitStream, ValuesAtEveryBitOffsetRoundTrip) {
  for (unsigned offset = 0; offset < 8; ++offset) {
    SCOPED_TRACE(offset);
    BitStream s;
    for (unsigned i = 0; i < offset; ++i) {
      // Alternating bits push the following values to start at bit offsets 0 through 7 in turn.
      s.Write(i % 2 == 0);
    }
    s.Write(std::uint64_t{0x8877665544332211ull});
    s.Write(-1.5f);
    s.Write(std::int16_t{-300});
    // Reads from the same stream, whose read position is separate from its write position.
    for (unsigned i = 0; i < offset; ++i) {
      bool b = false;
      ASSERT_TRUE(s.Read(b));
      EXPECT_EQ(b, i % 2 == 0);
    }
    std::uint64_t a = 0;
    float f = 0;
    std::int16_t h = 0;
    ASSERT_TRUE(s.Read(a) && s.Read(f) && s.Read(h));
    EXPECT_EQ(a, 0x8877665544332211ull);
    EXPECT_EQ(f, -1.5f);
    EXPECT_EQ(h, -300);
  }
}

TEST(BitStream, ReadsPastTheEndFailAndLeaveTargetsUnchanged) {
  unsigned char three[3] = {1, 2, 3};
  // Only 24 bits are wrapped, so a 32-bit read cannot fit; the failed read must leave both the
  // target and the read offset untouched.
  BitStream s(three, 3, false);
  std::int32_t i = 77;
  EXPECT_FALSE(s.Read(i));
  EXPECT_EQ(i, 77);
  EXPECT_EQ(s.GetReadOffset(), 0u);

  char raw[4] = {'k', 'k', 'k', 'k'};
  EXPECT_FALSE(s.Read(raw, 4));
  EXPECT_EQ(raw[0], 'k');

  // This leaves exactly one bit: the next read takes it, and the one after finds nothing.
  s.IgnoreBits(23);
  bool last = false;
  EXPECT_TRUE(s.Read(last));
  bool beyond = true;
  EXPECT_FALSE(s.Read(beyond));
  EXPECT_TRUE(beyond);

  s.ResetReadPointer();
  s.IgnoreBytes(100); // stops at the end
  unsigned char byte = 9;
  EXPECT_FALSE(s.Read(byte));
  EXPECT_EQ(byte, 9);

  s.ResetReadPointer();
  // Aligning from bit 1 would skip to bit 8 and leave 16 bits for a 24-bit read; the failure must
  // not even keep that skip, so the offset stays 1.
  s.IgnoreBits(1);
  unsigned char aligned[3] = {};
  EXPECT_FALSE(s.ReadAlignedBytes(aligned, 3));
  EXPECT_EQ(s.GetReadOffset(), 1u);
}

TEST(BitStream, RakStringLongerThanTheStreamOrTheBufferIsNotRead) {
  BitStream s;
  // The length claims 200 bytes while only 3 follow.
  s.Write(std::uint16_t{200}); // claims 200 bytes
  s.Write("abc", 3);
  RakString text("unchanged");
  EXPECT_FALSE(text.Deserialize(&s));
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(s.GetReadOffset(), 0u);

  BitStream fits;
  RakString::Serialize("a prefab file name that is long", &fits);
  char small[8] = "keep";
  // The 31-character string needs 32 bytes with its terminator, more than the 8-byte buffer has.
  // The read offset staying at 0 lets the retry with 104 bytes read it from the start.
  EXPECT_FALSE(RakString::Deserialize(small, &fits));
  EXPECT_STREQ(small, "keep");
  EXPECT_EQ(fits.GetReadOffset(), 0u);
  char large[104] = {};
  EXPECT_TRUE(RakString::Deserialize(large, &fits));
  EXPECT_STREQ(large, "a prefab file name that is long");
}

TEST(BitStream, WrapsReceivedBytesWithoutCopyingAndCopiesOnWrite) {
  unsigned char data[4] = {0, 0, 0, 5};
  // Passing false wraps the caller's array, so GetData returns that same pointer.
  BitStream wrapped(data, 4, false);
  EXPECT_EQ(wrapped.GetData(), data);
  std::int32_t v = 0;
  ASSERT_TRUE(wrapped.Read(v));
  EXPECT_EQ(v, 5);

  // Writing moves the stream onto its own buffer, and the new byte is appended after the 4 wrapped
  // ones, as byte 4.
  wrapped.Write(std::uint8_t{9});
  EXPECT_NE(wrapped.GetData(), data);
  EXPECT_EQ(data[3], 5); // the caller's bytes are never written
  EXPECT_EQ(wrapped.GetNumberOfBytesUsed(), 5u);
  EXPECT_EQ(wrapped.GetData()[4], 9);

  BitStream copied(data, 4, true);
  EXPECT_NE(copied.GetData(), data);
}

TEST(BitStream, ResetAndRewriteLeavesNoStaleBits) {
  BitStream s;
  s.Write(std::uint32_t{0xFFFFFFFFu});
  // The 0xFF bits stay in the buffer after the reset; the checks below require the new writes to
  // replace them.
  s.ResetWritePointer();
  s.Write(true);
  s.Write(false);
  EXPECT_EQ(s.GetNumberOfBytesUsed(), 1u);
  EXPECT_EQ(s.GetData()[0], 0x80);
  // A uint8 written at bit 2 spans bits 2 to 9, so both the rest of byte 0 and the top of byte 1
  // must come out zero.
  s.Write(std::uint8_t{0});
  EXPECT_EQ(s.GetData()[0], 0x80);
  EXPECT_EQ(s.GetData()[1], 0x00);
}

} // namespace
