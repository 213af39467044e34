#pragma once
// A text as the game sends it in bit streams: a 16-bit big-endian length,
// then, from the next byte boundary, that many bytes, no terminator.

#include <cstddef>
#include <string>

namespace RakNet {

class BitStream;

class RakString {
public:
  RakString() = default;
  RakString(const char* text) : text_(text != nullptr ? text : "") {}

  const char* C_String() const { return text_.c_str(); }
  std::size_t GetLength() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }
  bool operator==(const RakString& other) const { return text_ == other.text_; }
  bool operator==(const char* other) const { return other != nullptr && text_ == other; }

  // Texts longer than 65535 bytes are cut to that length.
  void Serialize(BitStream* stream) const;
  static void Serialize(const char* text, BitStream* stream);
  // False when the stream holds too few bytes; the string and the stream's
  // read position are then unchanged.
  bool Deserialize(BitStream* stream);
  // Into a caller's buffer of capacity bytes, terminated. A text that does not
  // fit with its terminator fails like a short stream: nothing is written.
  static bool Deserialize(char* out, std::size_t capacity, BitStream* stream);
  template <std::size_t N> static bool Deserialize(char (&out)[N], BitStream* stream) {
    return Deserialize(out, N, stream);
  }

private:
  std::string text_;
};

} // namespace RakNet
