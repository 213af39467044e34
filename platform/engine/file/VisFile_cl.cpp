/*
 * Resolves game file names against an ordered list of data directories and opens, reads or creates
 * files through disk streams. Names are split into parts with backslashes taken as slashes, and
 * each part is matched against directory entries, exact name first and otherwise
 * case-insensitively. A name containing '..' is refused. Reads use the first data directory in
 * which every part resolves; writes go under the output directory, which must be set before a
 * relative name can be created.
 */
#include "engine/file/VisFile_cl.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>
#include <system_error>

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"
#include "engine/io/VDiskFileInStream.h"
#include "engine/io/VDiskFileOutStream.h"

namespace fs = std::filesystem;

namespace Vision {
VisFile_cl& File = *new VisFile_cl();
}

namespace {
// Splits a file name into its parts: backslashes count as slashes, empty and
// "." parts are dropped. False for a ".." part.
bool splitName(const char* file, bool& absolute, std::vector<std::string>& parts) {
  parts.clear();
  absolute = false;
  // Null and empty names fail, and so does a name made only of slashes and dots, such as "./",
  // because it yields no parts.
  if (!file || !*file)
    return false;
  std::string name(file);
  std::replace(name.begin(), name.end(), '\\', '/');
  // Checked after the backslash replacement, so "\data" counts as absolute too.
  absolute = name[0] == '/';
  std::string cur;
  // Running to i == size treats the end of the name like a slash so the last part is flushed;
  // "a\.\b" gives the parts a and b.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (cur == "..")
        return false;
      if (!cur.empty() && cur != ".")
        parts.push_back(cur);
      cur.clear();
    } else {
      cur += name[i];
    }
  }
  return !parts.empty();
}

// The entry of `dir` named `part`: the exact name when it exists, otherwise
// the first name (in sorted order) that differs only in case.
bool findEntry(const fs::path& dir, const std::string& part, fs::path& out) {
  std::error_code ec;
  fs::path exact = dir / part;
  if (fs::exists(exact, ec)) {
    out = exact;
    return true;
  }
  std::vector<std::string> matches;
  // An error opening or advancing the iterator ends the scan and keeps the matches found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (strcasecmp(name.c_str(), part.c_str()) == 0)
      matches.push_back(name);
  }
  if (matches.empty())
    return false;
  // Sorting makes the pick independent of directory order when several names differ only in case:
  // "Tex.png" sorts before "tex.png".
  std::sort(matches.begin(), matches.end());
  out = dir / matches.front();
  return true;
}

// Walks the parts from `base`; `existing` gets how many parts were found.
fs::path resolveParts(const fs::path& base, const std::vector<std::string>& parts, std::size_t& existing) {
  fs::path cur = base;
  existing = 0;
  for (const std::string& part : parts) {
    fs::path next;
    if (!findEntry(cur, part, next))
      break;
    cur = next;
    ++existing;
  }
  // Parts that were not found are appended as written, which gives the path a new file would take.
  for (std::size_t i = existing; i < parts.size(); ++i)
    cur /= parts[i];
  return cur;
}

std::string directoryPath(const char* path) {
  std::string p(path ? path : "");
  std::replace(p.begin(), p.end(), '\\', '/');
  std::error_code ec;
  // A null or empty path means the current directory.
  fs::path abs = fs::absolute(p.empty() ? fs::path(".") : fs::path(p), ec);
  std::string s = abs.lexically_normal().string();
  // Trailing slashes are cut so that equal directories compare equal in the list; the size check
  // keeps a lone "/".
  while (s.size() > 1 && s.back() == '/')
    s.pop_back();
  return s;
}
} // namespace

bool VisFile_cl::AddDataDirectory(const char* path, bool bAppend) {
  std::string dir = directoryPath(path);
  std::error_code ec;
  bool exists = fs::is_directory(dir, ec);
  // A missing directory is still added and only reported; the return value tells the caller it was
  // missing.
  if (!exists)
    Vision::Error.SystemMessage("Data directory '%s' does not exist", dir.c_str());
  // A duplicate, compared after normalisation, is not added again and keeps its place in the
  // search order.
  if (std::find(m_dataDirs.begin(), m_dataDirs.end(), dir) != m_dataDirs.end())
    return exists;
  // find walks the list from the front, so an appended directory is searched last and any other is
  // searched first.
  if (bAppend)
    m_dataDirs.push_back(dir);
  else
    m_dataDirs.insert(m_dataDirs.begin(), dir);
  return exists;
}

bool VisFile_cl::RemoveDataDirectory(const char* path) {
  std::string dir = directoryPath(path);
  auto it = std::find(m_dataDirs.begin(), m_dataDirs.end(), dir);
  if (it == m_dataDirs.end())
    return false;
  m_dataDirs.erase(it);
  return true;
}

const char* VisFile_cl::GetDataDirectory(int index) const {
  return index >= 0 && index < GetDataDirectoryCount() ? m_dataDirs[static_cast<std::size_t>(index)].c_str()
                                                       : nullptr;
}

bool VisFile_cl::find(const char* file, std::string& nativePath, bool filesOnly) const {
  bool absolute;
  std::vector<std::string> parts;
  if (!splitName(file, absolute, parts))
    return false;
  std::error_code ec;
  auto tryBase = [&](const fs::path& base) {
    std::size_t existing;
    fs::path p = resolveParts(base, parts, existing);
    // Every part must resolve, because a partial walk with the rest appended never counts as
    // found; filesOnly rejects directories.
    if (existing == parts.size() && (filesOnly ? fs::is_regular_file(p, ec) : fs::exists(p, ec))) {
      nativePath = p.string();
      return true;
    }
    return false;
  };
  // Absolute names are resolved from the root only and never against the data directories.
  if (absolute)
    return tryBase("/");
  for (const std::string& dir : m_dataDirs) {
    if (tryBase(dir))
      return true;
  }
  return false;
}

bool VisFile_cl::Exists(const char* file) const {
  std::string path;
  return find(file, path);
}

bool VisFile_cl::FoundAsNonFile(const char* file) const {
  std::string path;
  // True only when the name resolves to something that is not a regular file, such as a directory.
  return !find(file, path) && find(file, path, false);
}

std::unique_ptr<IVFileInStream> VisFile_cl::Open(const char* file) const {
  std::string path;
  if (!find(file, path))
    return nullptr;
  return VDiskFileInStream::open(path.c_str(), &m_bytesRead);
}

bool VisFile_cl::ReadFile(const char* file, std::vector<unsigned char>& bytes, std::int64_t maxSize,
                          std::string& error) const {
  bytes.clear();
  error.clear();
  std::unique_ptr<IVFileInStream> in = Open(file);
  if (!in) {
    error = NotFound;
    return false;
  }
  const std::int64_t size = in->GetSize();
  // A maxSize of 0 accepts only empty files.
  if (size > maxSize) {
    error = tooLarge(size, maxSize);
    return false;
  }
  // One byte more than the size taken at the start: a file that grew since
  // is not read beyond its limit.
  bytes.resize(static_cast<std::size_t>(size) + 1);
  std::size_t got = 0;
  std::size_t n;
  // Loops until the buffer is full or Read returns 0: a 10-byte file gets an 11-byte buffer and
  // stops at 10.
  while (got < bytes.size() && (n = in->Read(bytes.data() + got, bytes.size() - got)) > 0)
    got += n;
  bytes.resize(got);
  // Fewer bytes than the size means the file shrank and size + 1 bytes means it grew; both are
  // refused and the buffer is emptied.
  if (static_cast<std::int64_t>(got) != size) {
    bytes.clear();
    error = "its length changed while it was read";
    return false;
  }
  return true;
}

std::string VisFile_cl::tooLarge(std::int64_t size, std::int64_t maxSize) {
  constexpr std::int64_t mib = VFileLimits::MiB;
  // Whole mebibytes print as MiB and any other limit as bytes: 4 MiB prints "4 MiB", 1500 prints
  // "1500 bytes".
  const std::string limit = maxSize >= mib && maxSize % mib == 0 ? std::to_string(maxSize / mib) + " MiB"
                                                                 : std::to_string(maxSize) + " bytes";
  return std::to_string(size) + " bytes, more than the limit of " + limit;
}

bool VisFile_cl::ResolvePath(const char* file, VString& nativePath) const {
  std::string path;
  if (!find(file, path)) {
    nativePath.Reset();
    return false;
  }
  nativePath = VString(path);
  return true;
}

bool VisFile_cl::SetOutputDirectory(const char* path) {
  std::string dir = directoryPath(path);
  std::error_code ec;
  // The error code is not checked because the is_directory test below decides.
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    Vision::Error.Warning("Cannot use '%s' as the output directory", dir.c_str());
    return false;
  }
  m_outputDir = dir;
  return true;
}

bool VisFile_cl::GetOutputPath(const char* file, VString& nativePath) const {
  bool absolute;
  std::vector<std::string> parts;
  nativePath.Reset();
  // A relative name needs an output directory, while an absolute name is resolved from the root
  // and ignores it.
  if (!splitName(file, absolute, parts) || (!absolute && m_outputDir.empty()))
    return false;
  std::size_t existing;
  // Existing parts are matched case-insensitively as in reading, so the path can point at an
  // existing file whose name differs only in case.
  fs::path p = resolveParts(absolute ? fs::path("/") : fs::path(m_outputDir), parts, existing);
  nativePath = VString(p.string());
  return true;
}

std::unique_ptr<IVFileOutStream> VisFile_cl::Create(const char* file) const {
  VString path;
  if (!GetOutputPath(file, path)) {
    // When the output directory is empty, that is reported even if the name would also have been
    // rejected.
    if (m_outputDir.empty())
      Vision::Error.Warning("Cannot write '%s': no output directory", file ? file : "");
    else
      Vision::Error.Warning("Cannot write '%s': not a valid file name", file ? file : "");
    return nullptr;
  }
  std::error_code ec;
  // A failure here surfaces as a failed create below.
  fs::create_directories(fs::path(path.AsChar()).parent_path(), ec);
  std::unique_ptr<VDiskFileOutStream> out = VDiskFileOutStream::create(path.AsChar());
  if (!out) {
    Vision::Error.Warning("Cannot write '%s'", path.AsChar());
    return nullptr;
  }
  return out;
}
