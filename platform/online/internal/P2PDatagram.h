#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace online {

// The frame of one peer-to-peer packet on the local socket: the bytes "TVP2",
// a version byte (1), the channel byte and the payload length (16 bits,
// little-endian), then the payload of at most 1200 bytes.
class P2PDatagram {
public:
  static constexpr std::size_t kHeaderSize = 8;
  static constexpr std::size_t kMaxPayload = 1200;
  static constexpr std::size_t kMaxSize = kHeaderSize + kMaxPayload;
  static constexpr int kMaxChannel = 255;

  struct View {
    int channel = 0;
    const unsigned char* payload = nullptr;
    std::size_t size = 0;
  };

  // The payload must be at most kMaxPayload bytes and the channel 0..kMaxChannel.
  static std::vector<unsigned char> encode(int channel, const void* payload, std::size_t size);
  // A view into `data`; nullopt (and the reason in `why`) for anything that is not a whole, valid frame.
  static std::optional<View> decode(const unsigned char* data, std::size_t size, std::string* why = nullptr);

  // The transport's own word to a user it has a session with: the name of
  // its socket for that user's packets (an abstract name the system gave it,
  // five hexadecimal digits): the bytes "TVPL", then the name. No packet.
  static constexpr std::size_t kLinkNameSize = 5;
  static std::vector<unsigned char> encodeLink(const std::string& name);
  // Whether the bytes are such a word at all (whole or not).
  static bool isLink(const unsigned char* data, std::size_t size);
  // The name, or nullopt when the word is not whole and valid.
  static std::optional<std::string> decodeLink(const unsigned char* data, std::size_t size);
};

} // namespace online
