#pragma once
#include <cstdint>

namespace online {
class OnlineService;
}

// The user's remote storage: whole files under relative names of letters,
// digits, '_', '-', '.' and '/' (at most 255 bytes, no part beginning with
// '.'). Writes are atomic. All calls are synchronous. Files larger than a
// write may make (100 MiB) read as missing, and what is not a plain file
// under a name (a link, a pipe) is never read, replaced or moved.
class ISteamRemoteStorage {
public:
  bool FileWrite(const char* name, const void* data, std::int32_t size);
  // Copies up to `size` bytes; the number of bytes copied (0 when missing).
  std::int32_t FileRead(const char* name, void* data, std::int32_t size);
  // 0 when the file is missing.
  std::int32_t GetFileSize(const char* name);
  bool FileExists(const char* name);
  bool FileDelete(const char* name);
  // Moves a file to another name (replacing a file there); false when it is
  // missing or not a plain file. Not part of the online services' own
  // interface: the game keeps damaged saves aside with it.
  bool FileRename(const char* from, const char* to);

private:
  friend class online::OnlineService;
  explicit ISteamRemoteStorage(online::OnlineService& service) : m_service(service) {}
  online::OnlineService& m_service;
};
