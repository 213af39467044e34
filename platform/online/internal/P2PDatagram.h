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
};

} // namespace online
