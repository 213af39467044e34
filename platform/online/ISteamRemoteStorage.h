#pragma once
#include <cstdint>

namespace online {
class OnlineService;
}

// The user's remote storage: whole files under relative names of letters,
// digits, '_', '-', '.' and '/' (at most 255 bytes, no part beginning with
// '.'). Writes are atomic. All calls are synchronous.
class ISteamRemoteStorage {
public:
  bool FileWrite(const char* name, const void* data, std::int32_t size);
  // Copies up to `size` bytes; the number of bytes copied (0 when missing).
  std::int32_t FileRead(const char* name, void* data, std::int32_t size);
  // 0 when the file is missing.
  std::int32_t GetFileSize(const char* name);
  bool FileExists(const char* name);
  bool FileDelete(const char* name);

private:
  friend class online::OnlineService;
  explicit ISteamRemoteStorage(online::OnlineService& service) : m_service(service) {}
  online::OnlineService& m_service;
};
