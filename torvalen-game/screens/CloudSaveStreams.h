#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"

// Save files live in the user's remote storage, not on the local disk. A
// write collects the file in a memory stream of its own and hands it to the
// storage whole when it is closed (the storage replaces a file atomically);
// a read copies the whole file into memory first.
class CloudOutStream : public VMemoryOutStream {
public:
  explicit CloudOutStream(std::string fileName) : m_fileName(std::move(fileName)) {}
  const std::string& getFileName() const { return m_fileName; }

private:
  std::string m_fileName;
};

// The largest save file the game writes or reads. Saves are a few kilobytes
// (a profile with a record per level and the players' items); anything
// beyond this was never written by the game and is refused before it is
// read.
constexpr std::int32_t kMaxSaveFileSize = 1024 * 1024;

// A new write of `fileName`; nothing reaches the storage before
// closeCloudOutStream. A write that is never closed leaves the stored file
// as it was.
std::unique_ptr<CloudOutStream> openCloudOutStream(const char* fileName);
// Writes the collected bytes as the file's whole new content. False (with a
// warning naming the file) when the storage did not take all of it or it is
// larger than kMaxSaveFileSize; the stored file is then unchanged.
bool closeCloudOutStream(std::unique_ptr<CloudOutStream> stream);
// The whole file in memory; null when it is missing, empty, larger than
// kMaxSaveFileSize (with a warning) or could not be read whole (a short read
// is refused with a warning).
std::unique_ptr<VMemoryInStream> openCloudInStream(const char* fileName);
