#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace online {

// One user's remote storage: a folder of whole files under names checked by
// RemoteFileName. A write goes to a temporary file (os::WriteTemporary) that
// is synced and then renamed over the old one, so a file is always either old or new, never half
// written. Symbolic links inside the folder are never followed, and what is
// not a plain file (a link, a pipe, a folder) is never read, replaced or
// moved. A file larger than a write may make is never read.
class RemoteStorageFolder {
public:
  static constexpr std::int64_t kMaxFileSize = 100 * 1024 * 1024;

  // Creates the folder when missing.
  static std::unique_ptr<RemoteStorageFolder> open(const std::string& folder, std::string& error);
  ~RemoteStorageFolder();
  RemoteStorageFolder(const RemoteStorageFolder&) = delete;
  RemoteStorageFolder& operator=(const RemoteStorageFolder&) = delete;

  const std::string& folder() const { return m_folder; }

  bool write(std::string_view name, const void* data, std::int64_t size);
  // Copies up to `capacity` bytes of the file; the number copied (0 when missing).
  std::int32_t read(std::string_view name, void* data, std::int32_t capacity);
  // The file's size; 0 when it is missing.
  std::int32_t size(std::string_view name);
  bool exists(std::string_view name);
  bool remove(std::string_view name);
  // Moves a plain file to another name, replacing a plain file there.
  bool rename(std::string_view from, std::string_view to);

  // Every stored file with its size, by name (for dumps).
  std::vector<std::pair<std::string, std::int64_t>> list() const;

  // Removes what writes cut off before their rename left behind: plain files
  // named exactly as a write names its temporary file, in the folder or a
  // folder under it, whose process no longer runs (one that runs may still
  // be writing) or is this one while none of its writes is under way (a
  // process id used again). Links are never followed.
  void removeStaleTemporaries();

private:
  RemoteStorageFolder(int root, std::string folder) : m_root(root), m_folder(std::move(folder)) {}
  bool checkName(std::string_view name, const char* action) const;
  // False (and logged) when `leaf` in `dir` exists but is no plain file.
  bool replaceable(int dir, const std::string& leaf, std::string_view name, const char* action) const;
  // Opens the folder that holds `name` (creating it on request) and gives the
  // last part in `leaf`; -1 when it does not exist or cannot be opened.
  int openParent(std::string_view name, bool create, std::string& leaf) const;
  // removeStaleTemporaries in the open folder `dir`, which is `path` (empty
  // or ending in '/') in the storage, `depth` folders down.
  void removeStaleTemporariesIn(int dir, const std::string& path, int depth);

  int m_root;
  std::string m_folder;
};

} // namespace online
