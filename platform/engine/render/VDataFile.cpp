/*
 * Reads renderer data files through Vision::File. Every reader goes through openSized, which
 * refuses a missing name, a file that does not open, and a negative or over-limit length, in that
 * order, before any byte is read. The readers then fill a byte vector and report each failure as a
 * reason string.
 */
#include "engine/render/VDataFile.h"

#include <algorithm>

#include <memory>

#include "engine/file/VisFile_cl.h"
#include "engine/io/IVFileInStream.h"

std::string VDataFile::toNativePath(const char* name) {
  // A null name gives an empty path.
  std::string path = name ? name : "";
  for (char& c : path) {
    if (c == '\\')
      c = '/';
  }
  return path;
}

namespace {
// Opens a data file and takes its size, refusing one above the limit.
std::unique_ptr<IVFileInStream> openSized(const char* name, std::int64_t maxSize, std::int64_t& size,
                                          std::string& error) {
  if (!name || !*name) {
    error = "no file name";
    return nullptr;
  }
  std::unique_ptr<IVFileInStream> in = Vision::File.Open(name);
  if (!in) {
    error = "file not found";
    return nullptr;
  }
  size = in->GetSize();
  if (size < 0 || size > maxSize) {
    error = VisFile_cl::tooLarge(size, maxSize);
    return nullptr;
  }
  return in;
}
} // namespace

std::unique_ptr<IVFileInStream> VDataFile::open(const char* name, std::int64_t& fileSize, std::string& error,
                                                std::int64_t maxSize) {
  // When the length is refused, openSized has already stored it, so fileSize holds that refused
  // length; other failures leave it at 0.
  fileSize = 0;
  return openSized(name, maxSize, fileSize, error);
}

bool VDataFile::readAll(const char* name, std::vector<std::uint8_t>& bytes, std::string& error,
                        std::int64_t maxSize) {
  bytes.clear();
  std::int64_t size = 0;
  std::unique_ptr<IVFileInStream> in = openSized(name, maxSize, size, error);
  if (!in)
    return false;
  bytes.resize(std::size_t(size));
  // An empty file skips Read and succeeds with no bytes; a short read clears the bytes, so a
  // failure never leaves partial data.
  if (size > 0 && in->Read(bytes.data(), bytes.size()) != bytes.size()) {
    bytes.clear();
    error = "read error";
    return false;
  }
  return true;
}

bool VDataFile::readStart(const char* name, std::size_t count, std::vector<std::uint8_t>& bytes,
                          std::int64_t& fileSize, std::string& error, std::int64_t maxSize) {
  bytes.clear();
  fileSize = 0;
  std::int64_t size = 0;
  std::unique_ptr<IVFileInStream> in = openSized(name, maxSize, size, error);
  if (!in)
    return false;
  // Reads min(length, count) bytes: a 40-byte file with count 128 gives 40 bytes and fileSize 40.
  bytes.resize(std::size_t(std::min<std::int64_t>(size, std::int64_t(count))));
  if (!bytes.empty() && in->Read(bytes.data(), bytes.size()) != bytes.size()) {
    bytes.clear();
    error = "read error";
    return false;
  }
  // fileSize is set only on success, so it stays 0 after any failure.
  fileSize = size;
  return true;
}

std::string VDataFile::folderOf(const std::string& name) {
  std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}
