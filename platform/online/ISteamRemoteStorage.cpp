/*
 * Passes whole-file calls to the service's storage folder after refusing a null file name. A
 * refused call logs a line and answers 0 for reads and sizes, and false for the other calls.
 */
#include "online/ISteamRemoteStorage.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/OnlineService.h"
#include "online/internal/RemoteStorageFolder.h"

namespace {
// Only null is refused here; an empty or otherwise unusual name is passed on.
bool named(const char* name) {
  if (name)
    return true;
  online::OnlineLog::write("remote storage: a call without a file name was refused");
  return false;
}
} // namespace

bool ISteamRemoteStorage::FileWrite(const char* name, const void* data, std::int32_t size) {
  return named(name) && m_service.storage().write(name, data, size);
}

std::int32_t ISteamRemoteStorage::FileRead(const char* name, void* data, std::int32_t size) {
  return named(name) ? m_service.storage().read(name, data, size) : 0;
}

std::int32_t ISteamRemoteStorage::GetFileSize(const char* name) {
  return named(name) ? m_service.storage().size(name) : 0;
}

bool ISteamRemoteStorage::FileExists(const char* name) {
  return named(name) && m_service.storage().exists(name);
}

bool ISteamRemoteStorage::FileDelete(const char* name) {
  return named(name) && m_service.storage().remove(name);
}

// The names are checked in order, so a null `from` logs one refusal and `to` is never examined.
bool ISteamRemoteStorage::FileRename(const char* from, const char* to) {
  return named(from) && named(to) && m_service.storage().rename(from, to);
}
