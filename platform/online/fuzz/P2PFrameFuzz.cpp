#include "online/internal/P2PAddress.h"
#include "online/internal/P2PDatagram.h"
#include "online/internal/RemoteFileName.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using online::P2PDatagram;

  // A frame that decodes must encode back to the same bytes.
  std::string why;
  if (auto view = P2PDatagram::decode(data, size, &why)) {
    if (view->size > P2PDatagram::kMaxPayload || view->channel > P2PDatagram::kMaxChannel)
      std::abort();
    auto again = P2PDatagram::encode(view->channel, view->payload, view->size);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
      std::abort();
  } else if (why.empty()) {
    std::abort();
  }

  // A link's name decodes only from a whole word, and encodes back to it.
  if (auto name = P2PDatagram::decodeLink(data, size)) {
    auto again = P2PDatagram::encodeLink(*name);
    if (name->size() != P2PDatagram::kLinkNameSize || again.size() != size ||
        std::memcmp(again.data(), data, size) != 0)
      std::abort();
  }

  // A sender name parses only when it is exactly the name of that id.
  const std::string hub = "fuzz-hub";
  if (auto user = online::P2PAddress::parse(hub, reinterpret_cast<const char*>(data), size))
    if (online::P2PAddress::name(hub, *user) != std::string_view(reinterpret_cast<const char*>(data), size))
      std::abort();

  // A valid remote file name never leaves its folder.
  std::string_view name(reinterpret_cast<const char*>(data), size);
  if (online::RemoteFileName::isValid(name)) {
    if (name.front() == '/' || name.find('\0') != std::string_view::npos)
      std::abort();
    for (std::size_t start = 0;;) {
      std::size_t slash = name.find('/', start);
      std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
      if (part.empty() || part == "." || part == "..")
        std::abort();
      if (slash == std::string_view::npos)
        break;
      start = slash + 1;
    }
  }
  return 0;
}
