#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace os {

// The temporary file of a write that replaces a file whole: the new content
// goes to a file beside it, is flushed and renamed over it, so that the file
// is always either old or new. Its name says whose it is,
// "<prefix>.tmp.<process id>.<count>" (the count of such writes the process
// has begun), so that a later start can tell what a write cut off before
// its rename left behind from what a running process still writes.
//
// One object is one write, from its creation until it is renamed or
// destroyed (which removes the file when it was not renamed).
class WriteTemporary {
public:
  // Creates the file, empty, in the open folder `dir` with the permissions
  // `mode`. A plain file already under its name was left by an earlier
  // process that had this process's id (a process id used again): it is
  // removed and the name taken. Whatever else holds the name (a link, a
  // folder) is left alone and the next count is tried. valid() is false,
  // with errno set, when no file could be made.
  WriteTemporary(int dir, std::string_view prefix, mode_t mode);
  ~WriteTemporary();
  WriteTemporary(const WriteTemporary&) = delete;
  WriteTemporary& operator=(const WriteTemporary&) = delete;

  bool valid() const { return m_fd >= 0; }
  int fd() const { return m_fd; }
  const std::string& name() const { return m_name; }
  // The leftover that was removed from the name, or empty.
  const std::string& removedLeftover() const { return m_removed; }

  // Closes the file; false (errno set) when the close reports an error.
  bool close();
  // Renames the file to `leaf` in its folder, replacing what is there; false
  // (errno set) when it cannot.
  bool renameTo(const char* leaf);

  // The process whose write gives its temporary file the name `name` for
  // `prefix`; 0 when `name` is not exactly such a name.
  static pid_t writer(std::string_view name, std::string_view prefix);
  // Removes `name` from the open folder `dir` when it is a plain file that a
  // write for `prefix` left behind: its process has ended, or it is this
  // process and none of this process's writes is under way (the process id
  // was used before). A link is never followed nor removed, nor is anything
  // else that is no plain file. True when removed, with the writer's process
  // id in `writer`.
  static bool removeLeftover(int dir, const std::string& name, std::string_view prefix, pid_t& writer);

private:
  int m_dir;
  int m_fd = -1;
  std::string m_name;
  std::string m_removed;
  bool m_renamed = false;
};

} // namespace os
