#pragma once
// The 64-bit identity of a peer instance, random per instance and stable
// for its lifetime. Default-constructed it equals UNASSIGNED_RAKNET_GUID.

#include <cstddef>
#include <cstdint>

namespace RakNet {

struct RakNetGUID {
  RakNetGUID() = default;
  explicit RakNetGUID(std::uint64_t value) : g(value) {}

  static std::uint64_t ToUint64(const RakNetGUID& guid) { return guid.g; }
  // Decimal text; valid until the calling thread has made eight more calls.
  const char* ToString() const;
  bool FromString(const char* text);

  bool operator==(const RakNetGUID& other) const { return g == other.g; }
  bool operator!=(const RakNetGUID& other) const { return g != other.g; }
  bool operator<(const RakNetGUID& other) const { return g < other.g; }

  std::uint64_t g = ~std::uint64_t{0};
};

extern const RakNetGUID UNASSIGNED_RAKNET_GUID;

} // namespace RakNet
