/*
 * Moves save files between memory and the user's Steam remote storage. A write only collects bytes
 * in a CloudOutStream; closeCloudOutStream checks that the storage exists and that the size is
 * within kMaxSaveFileSize, then hands the bytes over in one FileWrite. A read asks for the size,
 * refuses empty or oversized files, reads the whole file and wraps the bytes in a memory stream.
 */
#include "screens/CloudSaveStreams.h"

#include <vector>

#include "engine/Vision.h"
#include "online/SteamApi.h"

std::unique_ptr<CloudOutStream> openCloudOutStream(const char* fileName) {
  // A null name becomes an empty string, so getFileName can always be read.
  return std::make_unique<CloudOutStream>(fileName ? fileName : "");
}

bool closeCloudOutStream(std::unique_ptr<CloudOutStream> stream) {
  if (!stream)
    return false;
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  const std::vector<unsigned char>& data = stream->GetData();
  if (!storage) {
    Vision::Error.Warning("Konnte das Savegame nicht schreiben!! %s (no remote storage)",
                          stream->getFileName().c_str());
    return false;
  }
  // The size test comes first, so an oversized buffer is never narrowed to int32 and passed to
  // FileWrite.
  if (data.size() > std::size_t(kMaxSaveFileSize) ||
      !storage->FileWrite(stream->getFileName().c_str(), data.data(), std::int32_t(data.size()))) {
    Vision::Error.Warning("Konnte das Savegame nicht schreiben!! %s", stream->getFileName().c_str());
    return false;
  }
  return true;
}

std::unique_ptr<VMemoryInStream> openCloudInStream(const char* fileName) {
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  if (!storage || !fileName)
    return nullptr;
  const std::int32_t size = storage->GetFileSize(fileName);
  // A size of zero or less is treated as no file, without a warning.
  if (size <= 0)
    return nullptr;
  if (size > kMaxSaveFileSize) {
    Vision::Error.Warning("Savegame %s: %i bytes, more than a save file can hold; it is not used", fileName,
                          int(size));
    return nullptr;
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  const std::int32_t read = storage->FileRead(fileName, bytes.data(), size);
  // A short read is refused rather than handed on as a truncated save.
  if (read != size) {
    Vision::Error.Warning("Savegame %s: only %i of %i bytes could be read; it is not used", fileName,
                          int(read), int(size));
    return nullptr;
  }
  return std::make_unique<VMemoryInStream>(std::move(bytes), "steamCloudFileInStream");
}
