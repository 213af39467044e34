#include "online/internal/P2PDatagram.h"
#include <cstring>

namespace online {
namespace {
constexpr unsigned char kMagic[4] = {'T', 'V', 'P', '2'};
constexpr unsigned char kLinkMagic[4] = {'T', 'V', 'P', 'L'};
constexpr unsigned char kVersion = 1;

std::optional<P2PDatagram::View> reject(std::string* why, const char* reason) {
  if (why)
    *why = reason;
  return std::nullopt;
}
} // namespace

std::vector<unsigned char> P2PDatagram::encode(int channel, const void* payload, std::size_t size) {
  std::vector<unsigned char> out(kHeaderSize + size);
  std::memcpy(out.data(), kMagic, 4);
  out[4] = kVersion;
  out[5] = static_cast<unsigned char>(channel);
  out[6] = static_cast<unsigned char>(size & 0xff);
  out[7] = static_cast<unsigned char>(size >> 8);
  if (size > 0)
    std::memcpy(out.data() + kHeaderSize, payload, size);
  return out;
}

std::optional<P2PDatagram::View> P2PDatagram::decode(const unsigned char* data, std::size_t size,
                                                     std::string* why) {
  if (!data || size < kHeaderSize)
    return reject(why, "shorter than a packet header");
  if (std::memcmp(data, kMagic, 4) != 0)
    return reject(why, "not a peer-to-peer packet");
  if (data[4] != kVersion)
    return reject(why, "a packet of another version");
  std::size_t length = static_cast<std::size_t>(data[6]) | (static_cast<std::size_t>(data[7]) << 8);
  if (length > kMaxPayload)
    return reject(why, "a payload longer than 1200 bytes");
  if (length != size - kHeaderSize)
    return reject(why, "a payload length that does not match the packet");
  return View{data[5], data + kHeaderSize, length};
}

std::vector<unsigned char> P2PDatagram::encodeLink(const std::string& name) {
  std::vector<unsigned char> out(kLinkMagic, kLinkMagic + 4);
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

bool P2PDatagram::isLink(const unsigned char* data, std::size_t size) {
  return data && size >= 4 && std::memcmp(data, kLinkMagic, 4) == 0;
}

std::optional<std::string> P2PDatagram::decodeLink(const unsigned char* data, std::size_t size) {
  if (!isLink(data, size) || size != 4 + kLinkNameSize)
    return std::nullopt;
  std::string name(reinterpret_cast<const char*>(data) + 4, kLinkNameSize);
  for (const char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return std::nullopt;
  return name;
}

} // namespace online
