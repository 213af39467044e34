// Remote-storage file contents as the game receives them: the input is put
// into the user's storage folder directly (as another machine's upload or a
// damaged disk leaves it) and read back through the service. Sizes and
// reads agree with the file, a read never goes past the space it was given,
// and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzHub.h"
#include "online/SteamApi.h"

namespace {

constexpr std::uint64_t kSelf = 1;
std::filesystem::path gStorage;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string folder = startFuzzHub("remote-storage-fuzz", kSelf);
  // The service makes the folder on its first write.
  if (!SteamRemoteStorage()->FileWrite("seed.sav", "x", 1))
    std::abort();
  gStorage = std::filesystem::path(folder) / "storage" / std::to_string(kSelf);
  if (!std::filesystem::is_directory(gStorage))
    std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const names[] = {"global.sav", "saves/slot0_SP.sav", "saves/deep/a.b"};
  if (size == 0)
    return 0;
  const char* name = names[data[0] % 3];
  const std::vector<char> contents(data + 1, data + size);
  std::error_code ec;
  std::filesystem::create_directories((gStorage / name).parent_path(), ec);
  {
    std::ofstream out(gStorage / name, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  const std::int32_t fileSize = storage->GetFileSize(name);
  if (fileSize != static_cast<std::int32_t>(contents.size()) || storage->FileExists(name) != true)
    std::abort();
  for (std::int32_t capacity : {fileSize, fileSize / 2, 0, fileSize + 7}) {
    std::vector<char> buffer(static_cast<std::size_t>(capacity) + 16, '\x5a');
    const std::int32_t got = storage->FileRead(name, buffer.data(), capacity);
    if (got < 0 || got > capacity || got != std::min(capacity, fileSize))
      std::abort();
    if (got > 0 && std::memcmp(buffer.data(), contents.data(), static_cast<std::size_t>(got)) != 0)
      std::abort();
    for (std::size_t i = static_cast<std::size_t>(capacity); i < buffer.size(); ++i)
      if (buffer[i] != '\x5a')
        std::abort();
  }
  // What the game writes back reads back the same.
  if (!storage->FileWrite(name, contents.data(), static_cast<std::int32_t>(contents.size())))
    std::abort();
  std::vector<char> again(contents.size() + 1);
  if (storage->FileRead(name, again.data(), static_cast<std::int32_t>(again.size())) !=
          static_cast<std::int32_t>(contents.size()) ||
      (!contents.empty() && std::memcmp(again.data(), contents.data(), contents.size()) != 0))
    std::abort();
  storage->FileDelete(name);
  return 0;
}
