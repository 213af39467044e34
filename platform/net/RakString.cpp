/*
 * Writes and reads length-prefixed texts in bit streams for RakString, both from its own
 * std::string and from caller C strings or buffers. Both writers go through serializeBytes. Both
 * readers go through readHeader, which checks the announced length against what the stream still
 * holds before any byte is taken.
 */
#include "net/RakString.h"

#include "net/BitStream.h"
#include "net/NetLog.h"

#include <cstdint>
#include <cstring>

namespace RakNet {

namespace {

void serializeBytes(const char* text, std::size_t length, BitStream* stream) {
  // The length goes out as 16 bits, so a longer text is clamped: a 70000-byte text sends only its
  // first 65535 bytes.
  if (length > 0xFFFF) {
    netLog("RakString: text of %zu bytes cut to 65535", length);
    length = 0xFFFF;
  }
  stream->Write(static_cast<std::uint16_t>(length));
  stream->WriteAlignedBytes(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned>(length));
}

// Reads the length and positions the stream on the bytes; restores on failure.
bool readHeader(BitStream* stream, std::uint16_t& length, BitSize_t& saved) {
  saved = stream->GetReadOffset();
  if (!stream->Read(length)) {
    return false;
  }
  stream->AlignReadToByteBoundary();
  // Compares whole unread bytes after alignment, so a truncated stream fails here instead of
  // reading past its end.
  if (stream->GetNumberOfUnreadBits() / 8 < length) {
    stream->SetReadOffset(saved);
    return false;
  }
  return true;
}

} // namespace

void RakString::Serialize(BitStream* stream) const {
  if (stream != nullptr) {
    serializeBytes(text_.data(), text_.size(), stream);
  }
}

void RakString::Serialize(const char* text, BitStream* stream) {
  if (stream != nullptr) {
    serializeBytes(text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0, stream);
  }
}

bool RakString::Deserialize(BitStream* stream) {
  std::uint16_t length = 0;
  BitSize_t saved = 0;
  if (stream == nullptr || !readHeader(stream, length, saved)) {
    return false;
  }
  std::string text(length, '\0');
  stream->Read(text.data(), length);
  text_ = std::move(text);
  return true;
}

bool RakString::Deserialize(char* out, std::size_t capacity, BitStream* stream) {
  std::uint16_t length = 0;
  BitSize_t saved = 0;
  if (stream == nullptr || out == nullptr || !readHeader(stream, length, saved)) {
    return false;
  }
  // Room for the terminator is needed: length 10 with capacity 10 fails, and capacity 0 fails for
  // every text.
  if (static_cast<std::size_t>(length) + 1 > capacity) {
    netLog("RakString: text of %u bytes does not fit a buffer of %zu; not read", length, capacity);
    stream->SetReadOffset(saved);
    return false;
  }
  stream->Read(out, length);
  out[length] = '\0';
  return true;
}

} // namespace RakNet
