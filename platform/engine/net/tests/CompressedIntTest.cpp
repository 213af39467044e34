/*
 * Checks the compressed integer encoding byte for byte at the one-, two-, three- and five-byte
 * sizes and reads each value back. It also checks that truncated or oversized input fails the
 * archive and leaves the output variable untouched.
 */
#include "engine/net/VCompressedInt.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"

namespace {

std::vector<unsigned char> encode(std::uint32_t value) {
  VMemoryOutStream out;
  VArchive ar(&out);
  WriteCompressedInt(ar, value);
  ar.Close();
  return out.GetData();
}

TEST(CompressedInt, EncodesSevenBitsPerByteAndReadsBack) {
  const struct {
    std::uint32_t value;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {0, {0x00}},
      {4, {0x04}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x80, 0x80, 0x01}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> bytes = encode(c.value);
    EXPECT_EQ(bytes, c.bytes) << c.value;
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    // Starts at 1, so the case for value 0 passes only if the read really stores the value.
    std::uint32_t read = 1;
    EXPECT_TRUE(ReadCompressedInt(ar, read)) << c.value;
    EXPECT_EQ(read, c.value);
    EXPECT_EQ(ar.Remaining(), 0u);
  }
}

TEST(CompressedInt, MalformedBytesFailTheArchive) {
  // The expected failures would print errors, so echoing to stderr is switched off for this test
  // and back on at its end.
  Vision::Error.setEchoToStderr(false);
  const std::vector<std::vector<unsigned char>> cases = {
      {},                                   // nothing there
      {0x80},                               // a continuation that never comes
      {0xFF, 0xFF, 0xFF, 0xFF, 0x10},       // more than 32 bits
      {0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x00}, // a sixth byte
  };
  for (const auto& bytes : cases) {
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    std::uint32_t value = 7;
    EXPECT_FALSE(ReadCompressedInt(ar, value)) << bytes.size() << " bytes";
    // The value is stored only on success, so it keeps 7. The sixth-byte case already fails at the
    // fifth byte, because its continuation bit 0x80 lies outside the four allowed bits.
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(ar.hasError());
  }
  Vision::Error.setEchoToStderr(true);
}

} // namespace
