// Reads a received byte string with a sequence of reads chosen by the input,
// as message handlers do, and checks that no read passes the end or changes
// anything when it fails.

#include "net/BitStream.h"
#include "net/RakString.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using RakNet::BitSize_t;
using RakNet::BitStream;
using RakNet::RakString;

// Traps instead of returning, so the fuzzer records any broken expectation as a crash.
void check(bool condition) {
  if (!condition) {
    __builtin_trap();
  }
}

// Read through the same template as the scalars, so a successful read must advance 96 bits.
struct Vec3 {
  float x, y, z;
};

// A failed read must leave the stream's position where it was.
template <class T> void readValue(BitStream& s) {
  // value and copy start from the same byte pattern. A failed read that wrote any byte of value is
  // caught, and a successful read must advance exactly sizeof(T) * 8 bits.
  const BitSize_t before = s.GetReadOffset();
  T value{};
  T copy{};
  std::memset(&value, 0x5A, sizeof(value));
  std::memset(&copy, 0x5A, sizeof(copy));
  if (!s.Read(value)) {
    check(s.GetReadOffset() == before);
    check(std::memcmp(&value, &copy, sizeof(T)) == 0);
  } else {
    check(s.GetReadOffset() == before + sizeof(T) * 8);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  // The first byte splits the rest into a program and the data it reads. With size 10 and data[0]
  // = 20, split is 1 + 20 % 9 = 3, so the program is data[1..2] and the stream reads data[3..9].
  // The stream always gets at least one byte.
  const std::size_t split = 1 + data[0] % (size - 1);
  const std::uint8_t* program = data + 1;
  const std::size_t programSize = split - 1;
  std::vector<unsigned char> bytes(data + split, data + size);
  BitStream s(bytes.data(), static_cast<unsigned>(bytes.size()), false);

  for (std::size_t pc = 0; pc < programSize; ++pc) {
    const std::uint8_t op = program[pc];
    // An op that takes an argument consumes the next program byte with ++pc; the last op in the
    // program gets 0.
    const unsigned arg = pc + 1 < programSize ? program[pc + 1] : 0;
    switch (op % 16) {
    case 0:
      readValue<std::uint8_t>(s);
      break;
    case 1:
      readValue<std::int16_t>(s);
      break;
    case 2:
      readValue<std::uint32_t>(s);
      break;
    case 3:
      readValue<std::uint64_t>(s);
      break;
    case 4:
      readValue<float>(s);
      break;
    case 5:
      readValue<Vec3>(s);
      break;
    case 6: {
      char name[17];
      const BitSize_t before = s.GetReadOffset();
      if (!s.Read(name)) {
        check(s.GetReadOffset() == before);
      }
      break;
    }
    case 7: {
      bool b = true;
      const bool ok = s.Read(b);
      // A failed bool read must leave the preset true untouched.
      check(ok || b);
      break;
    }
    case 8: {
      RakString text("kept");
      const BitSize_t before = s.GetReadOffset();
      if (!text.Deserialize(&s)) {
        check(text == "kept" && s.GetReadOffset() == before);
      }
      break;
    }
    case 9: {
      char file[104];
      std::strcpy(file, "kept");
      const BitSize_t before = s.GetReadOffset();
      // The static form writes into a caller's buffer; a success must still leave a terminated
      // string shorter than its 104 bytes.
      if (RakString::Deserialize(file, &s)) {
        check(std::strlen(file) < sizeof(file));
      } else {
        check(std::strcmp(file, "kept") == 0 && s.GetReadOffset() == before);
      }
      break;
    }
    case 10: {
      unsigned char out[40] = {};
      // arg % 321 keeps the bit count within the 320 bits of out. Bit 4 of the op chooses the
      // third ReadBits argument.
      const BitSize_t bits = arg % (sizeof(out) * 8 + 1);
      const BitSize_t before = s.GetReadOffset();
      if (!s.ReadBits(out, bits, (op & 0x10) != 0)) {
        check(s.GetReadOffset() == before);
      }
      ++pc;
      break;
    }
    case 11: {
      unsigned char out[256];
      const BitSize_t before = s.GetReadOffset();
      // arg is at most 255, so out can always hold the requested bytes.
      if (!s.ReadAlignedBytes(out, arg)) {
        check(s.GetReadOffset() == before);
      }
      ++pc;
      break;
    }
    case 12:
      s.IgnoreBits(arg);
      ++pc;
      break;
    case 13:
      s.AlignReadToByteBoundary();
      break;
    case 14:
      s.SetReadOffset(arg * 3);
      ++pc;
      break;
    case 15: {
      // What is left, copied bit for bit into a stream of our own, reads back the same.
      const BitSize_t start = s.GetReadOffset();
      const BitSize_t left = s.GetNumberOfUnreadBits();
      std::vector<unsigned char> rest((left + 7) / 8);
      check(s.ReadBits(rest.data(), left, false));
      BitStream copy;
      // The leading true bit puts the copy one bit off byte alignment, so WriteBits and ReadBits
      // are tested across unaligned boundaries.
      copy.Write(true);
      copy.WriteBits(rest.data(), left, false);
      bool first = false;
      check(copy.Read(first) && first);
      std::vector<unsigned char> again((left + 7) / 8);
      check(copy.ReadBits(again.data(), left, false));
      check(again == rest);
      // This round-trip check must not consume anything, so the original read offset is restored.
      s.SetReadOffset(start);
      break;
    }
    }
    // Checked after every op, including IgnoreBits, AlignReadToByteBoundary and SetReadOffset,
    // which have no check of their own.
    check(s.GetReadOffset() <= s.GetNumberOfBitsUsed());
  }
  return 0;
}
