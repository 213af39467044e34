#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VString.h"

class IVFileInStream;
class IVFileOutStream;

// The engine's file system (Vision::File): reads go through an ordered list
// of data directories, writes go to one output directory.
//
// File names are relative to the data directories (the first directory that
// has the file wins). They may use backslashes, and every part of the name
// is matched without regard to case, so "Scripts\Level1.LUA" finds
// scripts/level1.lua. Names with ".." parts are refused (a name never leaves
// its directory). An absolute name is used as it is (still matched without
// case).
class VisFile_cl {
public:
  VisFile_cl() = default;
  VisFile_cl(const VisFile_cl&) = delete;
  VisFile_cl& operator=(const VisFile_cl&) = delete;

  // Adds a directory (relative ones are taken from the current directory
  // now). With bAppend it is searched after the others, otherwise first.
  // Adding a directory twice changes nothing. Returns whether it exists; a
  // missing one is kept (it may appear later) and logged.
  bool AddDataDirectory(const char* path, bool bAppend = true);
  bool RemoveDataDirectory(const char* path);
  void RemoveAllDataDirectories() { m_dataDirs.clear(); }
  int GetDataDirectoryCount() const { return static_cast<int>(m_dataDirs.size()); }
  const char* GetDataDirectory(int index) const;

  bool Exists(const char* file) const;
  // Whether the name is found only as something other than a file (a
  // folder, a device): what Exists, Open and ReadFile take for missing.
  bool FoundAsNonFile(const char* file) const;
  // Null when the file is not found.
  std::unique_ptr<IVFileInStream> Open(const char* file) const;
  // The whole file when it holds at most maxSize bytes (the limit of its
  // kind, see VFileLimits). False with the reason otherwise: NotFound,
  // tooLarge's text, or a read error. A file above the limit is refused by
  // its size, before any of it is read.
  bool ReadFile(const char* file, std::vector<unsigned char>& bytes, std::int64_t maxSize,
                std::string& error) const;
  // The reason given for a file of `size` bytes above its limit: "<size>
  // bytes, more than the limit of <maxSize>".
  static std::string tooLarge(std::int64_t size, std::int64_t maxSize);
  static constexpr const char* NotFound = "not found";
  // Bytes read so far from the files this file system opened (Open and
  // ReadFile), over the whole process.
  std::int64_t GetBytesRead() const { return m_bytesRead.load(std::memory_order_relaxed); }
  // Full native path of the file found in the data directories.
  bool ResolvePath(const char* file, VString& nativePath) const;

  // Output directory (created when missing); false when it cannot be created.
  bool SetOutputDirectory(const char* path);
  const char* GetOutputDirectory() const { return m_outputDir.c_str(); }
  // Creates (or replaces, when closed successfully) a file in the output
  // directory, creating the folders of its name. Null with a warning when the
  // name is refused or the file cannot be created. Existing folders are
  // matched without case.
  std::unique_ptr<IVFileOutStream> Create(const char* file) const;
  // Where Create would write the file.
  bool GetOutputPath(const char* file, VString& nativePath) const;

private:
  // The first match in the data directories: a regular file, or with
  // filesOnly false anything of that name.
  bool find(const char* file, std::string& nativePath, bool filesOnly = true) const;

  std::vector<std::string> m_dataDirs;
  std::string m_outputDir;
  mutable std::atomic<std::int64_t> m_bytesRead{0};
};

namespace Vision {
// The engine's file system; lives for the whole process.
extern VisFile_cl& File;
} // namespace Vision
