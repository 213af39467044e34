/*
 * Keeps one user's stored files under a folder held open as a descriptor and reaches every file
 * through it, not by path. openParent walks a name's folders one openat at a time, refusing links,
 * and each operation then works on the last part inside the folder it returns. Each call that
 * takes a name checks it with RemoteFileName first and logs through OnlineLog why it refuses;
 * failures come back as false or 0, like a missing file. Writes go through a temporary file that
 * is synced and renamed into place, and removeStaleTemporaries clears what cut-off writes left.
 * Only list walks by path.
 */
#include "online/internal/RemoteStorageFolder.h"
#include "online/internal/OnlineLog.h"
#include "online/internal/RemoteFileName.h"
#include "os/WriteTemporary.h"
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace online {
namespace {

// Keeps log lines short and readable: at most 80 bytes of the name, each byte outside printable
// ASCII shown as '?', and "..." when cut.
std::string printable(std::string_view name) {
  std::string out;
  for (char c : name.substr(0, 80))
    out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (name.size() > 80)
    out += "...";
  return out;
}

std::string errnoText() {
  return std::strerror(errno);
}

// The folders of a stored file's name, with the last slash ("" for none).
std::string parentOf(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

// Owns one descriptor and closes it when it goes out of scope, so every early return below closes
// the folders and files it opened.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  int get() const { return m_fd; }
  bool valid() const { return m_fd >= 0; }

private:
  int m_fd;
};

} // namespace

std::unique_ptr<RemoteStorageFolder> RemoteStorageFolder::open(const std::string& folder,
                                                               std::string& error) {
  std::error_code ec;
  // The error is not checked here; a folder that could not be made shows up as the open below
  // failing.
  std::filesystem::create_directories(folder, ec);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the remote storage folder " + folder + ": " + errnoText();
    return nullptr;
  }
  return std::unique_ptr<RemoteStorageFolder>(new RemoteStorageFolder(fd, folder));
}

RemoteStorageFolder::~RemoteStorageFolder() {
  ::close(m_root);
}

bool RemoteStorageFolder::checkName(std::string_view name, const char* action) const {
  std::string why;
  if (RemoteFileName::isValid(name, &why))
    return true;
  OnlineLog::write(std::string("remote storage: cannot ") + action + " \"" + printable(name) + "\": " + why);
  return false;
}

int RemoteStorageFolder::openParent(std::string_view name, bool create, std::string& leaf) const {
  // Works on a duplicate so the walk can close each folder it leaves without closing m_root; the
  // caller owns the descriptor returned.
  int fd = ::dup(m_root);
  if (fd < 0)
    return -1;
  std::size_t start = 0;
  // For "a/b/c.sav" this opens "a", then "b" inside it, and leaves "c.sav" in `leaf`; a name
  // without a slash gives the root itself.
  for (std::size_t slash; (slash = name.find('/', start)) != std::string_view::npos; start = slash + 1) {
    std::string part(name.substr(start, slash - start));
    // An existing folder (EEXIST) is fine; whether it is really a folder is checked by the openat
    // that follows.
    if (create && ::mkdirat(fd, part.c_str(), 0700) != 0 && errno != EEXIST) {
      OnlineLog::write("remote storage: cannot create folder \"" + printable(name.substr(0, slash)) +
                       "\": " + errnoText());
      ::close(fd);
      return -1;
    }
    // O_NOFOLLOW and O_DIRECTORY make a link or a non-folder in the path fail here instead of
    // leading outside the storage.
    int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved before close, which may change errno.
    int err = errno;
    ::close(fd);
    if (next < 0) {
      // A missing folder is an ordinary miss and is not logged.
      if (err != ENOENT)
        OnlineLog::write("remote storage: cannot open folder \"" + printable(name.substr(0, slash)) +
                         "\" (it must be a plain folder): " + std::strerror(err));
      return -1;
    }
    fd = next;
  }
  leaf = std::string(name.substr(start));
  return fd;
}

bool RemoteStorageFolder::write(std::string_view name, const void* data, std::int64_t size) {
  if (!checkName(name, "write"))
    return false;
  // The size must lie between 0 and kMaxFileSize, and a non-empty write needs data; a size of 0
  // writes an empty file.
  if (size < 0 || size > kMaxFileSize || (size > 0 && !data)) {
    OnlineLog::write("remote storage: cannot write \"" + printable(name) + "\": size " +
                     std::to_string(size) + " is not between 0 and " + std::to_string(kMaxFileSize) +
                     " bytes with data");
    return false;
  }
  std::string leaf;
  FileDescriptor dir(openParent(name, true, leaf));
  if (!dir.valid())
    return false;
  // Refuses to replace a link, pipe or folder that already sits under the name.
  if (!replaceable(dir.get(), leaf, name, "write"))
    return false;

  os::WriteTemporary temp(dir.get(), "", 0600);
  if (!temp.valid()) {
    OnlineLog::write("remote storage: cannot write \"" + printable(name) + "\": " + errnoText());
    return false;
  }
  if (!temp.removedLeftover().empty())
    OnlineLog::write("remote storage: removed \"" + printable(parentOf(name) + temp.removedLeftover()) +
                     "\", left by a write of an earlier process with this process's id");
  const char* p = static_cast<const char*>(data);
  std::int64_t left = size;
  bool ok = true;
  // write may take fewer bytes than asked, so this loops; EINTR retries, and a return of 0 counts
  // as failure so the loop cannot spin forever.
  while (left > 0) {
    ssize_t n = ::write(temp.fd(), p, static_cast<std::size_t>(left));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= n;
  }
  // The data is synced before the rename, so the name never points at a file whose contents have
  // not reached the disk.
  ok = ok && ::fsync(temp.fd()) == 0 && temp.close();
  if (ok && temp.renameTo(leaf.c_str())) {
    ::fsync(dir.get()); // make the rename itself durable
    return true;
  }
  OnlineLog::write("remote storage: cannot write \"" + printable(name) + "\": " + errnoText());
  return false;
}

std::int32_t RemoteStorageFolder::read(std::string_view name, void* data, std::int32_t capacity) {
  if (!checkName(name, "read"))
    return 0;
  // A missing buffer or a non-positive capacity reads nothing and returns 0, the same as a missing
  // file.
  if (capacity <= 0 || !data)
    return 0;
  std::string leaf;
  FileDescriptor dir(openParent(name, false, leaf));
  if (!dir.valid())
    return 0;
  // Non-blocking: opening a named pipe for reading would wait for a writer.
  FileDescriptor file(::openat(dir.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!file.valid()) {
    if (errno != ENOENT)
      OnlineLog::write("remote storage: cannot read \"" + printable(name) + "\": " + errnoText());
    return 0;
  }
  struct stat st {};
  // Checked on the opened descriptor, so the type is that of the very file being read.
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    OnlineLog::write("remote storage: \"" + printable(name) + "\" is not a plain file");
    return 0;
  }
  if (st.st_size > kMaxFileSize) {
    OnlineLog::write("remote storage: \"" + printable(name) + "\" is larger than a stored file can be (" +
                     std::to_string(st.st_size) + " bytes); it is not read");
    return 0;
  }
  char* p = static_cast<char*>(data);
  std::int32_t total = 0;
  // Reads until the buffer is full or the file ends; a file larger than `capacity` gives only its
  // first `capacity` bytes.
  while (total < capacity) {
    ssize_t n = ::read(file.get(), p + total, static_cast<std::size_t>(capacity - total));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      OnlineLog::write("remote storage: cannot read \"" + printable(name) + "\": " + errnoText());
      return 0;
    }
    if (n == 0)
      break;
    total += static_cast<std::int32_t>(n);
  }
  return total;
}

std::int32_t RemoteStorageFolder::size(std::string_view name) {
  if (!checkName(name, "find"))
    return 0;
  std::string leaf;
  FileDescriptor dir(openParent(name, false, leaf));
  if (!dir.valid())
    return 0;
  struct stat st {};
  // Only plain files count; a link is looked at itself, not followed.
  if (::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return 0;
  // This bound also keeps the cast below exact: kMaxFileSize is 104857600, well under the int32
  // limit of 2147483647.
  if (st.st_size > kMaxFileSize) {
    OnlineLog::write("remote storage: \"" + printable(name) + "\" is larger than a stored file can be (" +
                     std::to_string(st.st_size) + " bytes); it is not read");
    return 0;
  }
  return static_cast<std::int32_t>(st.st_size);
}

bool RemoteStorageFolder::exists(std::string_view name) {
  if (!checkName(name, "find"))
    return false;
  std::string leaf;
  FileDescriptor dir(openParent(name, false, leaf));
  if (!dir.valid())
    return false;
  struct stat st {};
  return ::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool RemoteStorageFolder::remove(std::string_view name) {
  if (!checkName(name, "delete"))
    return false;
  std::string leaf;
  FileDescriptor dir(openParent(name, false, leaf));
  if (!dir.valid())
    return false;
  struct stat st {};
  // A missing name fails without a log line; only a plain file is deleted.
  if (::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return false;
  if (::unlinkat(dir.get(), leaf.c_str(), 0) != 0) {
    OnlineLog::write("remote storage: cannot delete \"" + printable(name) + "\": " + errnoText());
    return false;
  }
  return true;
}

bool RemoteStorageFolder::replaceable(int dir, const std::string& leaf, std::string_view name,
                                      const char* action) const {
  struct stat st {};
  // Any stat failure, a missing leaf included, lets the caller go on.
  if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode))
    return true;
  OnlineLog::write(std::string("remote storage: cannot ") + action + " \"" + printable(name) +
                   "\": something that is not a plain file is there; it is left alone");
  return false;
}

bool RemoteStorageFolder::rename(std::string_view from, std::string_view to) {
  if (!checkName(from, "rename") || !checkName(to, "rename"))
    return false;
  std::string fromLeaf, toLeaf;
  FileDescriptor fromDir(openParent(from, false, fromLeaf));
  if (!fromDir.valid())
    return false;
  struct stat st {};
  if (::fstatat(fromDir.get(), fromLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  if (!S_ISREG(st.st_mode)) {
    OnlineLog::write("remote storage: cannot rename \"" + printable(from) +
                     "\": it is not a plain file; it is left alone");
    return false;
  }
  // The destination's folders are made on demand, as for a write.
  FileDescriptor toDir(openParent(to, true, toLeaf));
  if (!toDir.valid() || !replaceable(toDir.get(), toLeaf, to, "rename to"))
    return false;
  // renameat replaces a plain file at the destination in one step; the folder checks above keep it
  // from moving or replacing anything else.
  if (::renameat(fromDir.get(), fromLeaf.c_str(), toDir.get(), toLeaf.c_str()) != 0) {
    OnlineLog::write("remote storage: cannot rename \"" + printable(from) + "\" to \"" + printable(to) +
                     "\": " + errnoText());
    return false;
  }
  ::fsync(toDir.get());
  ::fsync(fromDir.get());
  return true;
}

void RemoteStorageFolder::removeStaleTemporaries() {
  removeStaleTemporariesIn(m_root, "", 0);
}

void RemoteStorageFolder::removeStaleTemporariesIn(int dir, const std::string& path, int depth) {
  // Opened anew because fdopendir takes ownership and closedir closes the descriptor, while `dir`
  // stays in use below.
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!listing) {
    if (listed >= 0)
      ::close(listed);
    return;
  }
  // The names are collected and the listing closed before anything is removed or entered, so
  // removal cannot disturb readdir.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing))
    names.emplace_back(entry->d_name);
  ::closedir(listing);
  for (const std::string& name : names) {
    struct stat st {};
    // An entry that vanished since the listing is skipped.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    pid_t writer = 0;
    if (os::WriteTemporary::removeLeftover(dir, name, "", writer)) {
      OnlineLog::write("remote storage: removed \"" + printable(path + name) + "\", left by a write of " +
                       (writer == ::getpid() ? std::string("an earlier process with this process's id")
                                             : "process " + std::to_string(writer)) +
                       " that ended before it was done");
    } else if (S_ISDIR(st.st_mode) && std::size_t(depth) < RemoteFileName::kMaxLength / 2 &&
               RemoteFileName::isValid(name)) {
      // Only folders a write can make hold its temporary files.
      FileDescriptor folder(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (folder.valid())
        removeStaleTemporariesIn(folder.get(), path + name + "/", depth + 1);
    }
  }
}

std::vector<std::pair<std::string, std::int64_t>> RemoteStorageFolder::list() const {
  std::vector<std::pair<std::string, std::int64_t>> out;
  std::error_code ec;
  namespace fs = std::filesystem;
  for (fs::recursive_directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so links to files are skipped separately; an error ends the
    // walk.
    if (!it->is_regular_file(ec) || it->is_symlink(ec))
      continue;
    std::string rel = fs::relative(it->path(), m_folder, ec).generic_string();
    if (RemoteFileName::isValid(rel)) // leaves out temporary files
      out.emplace_back(rel, static_cast<std::int64_t>(it->file_size(ec)));
  }
  // Pairs sort by name first, so dumps list files in a stable order.
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace online
