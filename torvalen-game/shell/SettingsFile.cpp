/*
 * Reads and writes a key = value settings file. load sets aside a file it cannot use under a
 * .damaged name, so defaults apply; otherwise it parses the text into the contents. Reads look in
 * the overlay of command-line values first, then in the contents. store refuses any value that
 * would not read back the same or would make the file too big. write replaces the whole file
 * through a temporary file renamed over it, so a reader sees either the old file or the new one.
 */
#include "shell/SettingsFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/Vision.h"
#include "os/WriteTemporary.h"

namespace {

constexpr std::string_view WhiteSpace = " \n\t\v\r\f";

bool isWhiteSpace(char c) {
  return WhiteSpace.find(c) != std::string_view::npos;
}

// The text before the first comment marker.
std::string_view cutComment(std::string_view line) {
  // Everything from the first marker on is dropped, a marker inside a value included;
  // readsBackUnchanged refuses values holding one.
  auto pos = line.find(SettingsFile::CommentMarker);
  return pos == std::string_view::npos ? line : line.substr(0, pos);
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Carriage returns at the end of a line belong to its line end (files written
// on Windows), also when a comment followed them.
std::string_view stripLineEnd(std::string_view line) {
  // Only the end is stripped; a carriage return inside a line stays part of it.
  while (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line;
}

// Lines of a text file, each without its line end ("\n" or "\r\n").
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Text that ends in a line end gives no empty line after it: "a", a line end, "b" and a line end
  // give two lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    lines.push_back(stripLineEnd(line));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return lines;
}

std::string errnoText(int error) {
  return std::strerror(error);
}

// Writes all of `data` to `fd`; false on the first failure (errno set).
bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file a write replaces: a settings file that is a symbolic link stays
// one, and the file it points to is replaced (in its own folder), so the
// link keeps pointing there. Empty, with `error` set, when the link cannot
// be followed.
std::filesystem::path replacedFile(const std::filesystem::path& given, std::string& error) {
  std::error_code linkError;
  // symlink_status does not follow the link; if it fails, the path counts as no link and is used
  // as given.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(given, linkError)))
    return given;
  // weakly_canonical resolves every link in the path, chains of links too, and accepts a target
  // that does not exist yet.
  std::filesystem::path path = std::filesystem::weakly_canonical(given, linkError);
  if (linkError) {
    error = "cannot follow the symbolic link: " + linkError.message();
    return {};
  }
  return path;
}

// Writes `text` to `given` through a temporary file in the same folder that
// is flushed to disk and renamed over the file; the folder is flushed too.
// On failure the file is unchanged and `error` says why.
bool replaceFileAtomically(const std::filesystem::path& given, const std::string& text, std::string& error) {
  const std::filesystem::path path = replacedFile(given, error);
  if (path.empty())
    return false;
  // The temporary file is made relative to this folder descriptor, and the folder is flushed
  // through it after the rename.
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    error = "cannot open its folder: " + errnoText(errno);
    return false;
  }
  bool ok = false;
  {
    os::WriteTemporary tmp(dir, path.filename().string(), 0600);
    if (!tmp.valid()) {
      error = "cannot create a temporary file beside it: " + errnoText(errno);
    } else {
      if (!tmp.removedLeftover().empty())
        Vision::Error.SystemMessage("Removed %s, left beside %s by an earlier process with this process's id",
                                    tmp.removedLeftover().c_str(), path.c_str());
      // The file keeps its permissions; a new one is readable by everyone.
      struct stat existing {};
      ::fchmod(tmp.fd(), ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
      // The temporary file is still closed after a failed write or flush, but error keeps the text
      // of the first failure only.
      ok = writeAll(tmp.fd(), text);
      if (!ok)
        error = "cannot write the temporary file: " + errnoText(errno);
      if (ok && ::fsync(tmp.fd()) != 0) {
        ok = false;
        error = "cannot flush the temporary file: " + errnoText(errno);
      }
      if (!tmp.close() && ok) {
        ok = false;
        error = "cannot close the temporary file: " + errnoText(errno);
      }
      if (ok && !tmp.renameTo(path.filename().c_str())) {
        ok = false;
        error = "cannot replace it: " + errnoText(errno);
      }
    }
  }
  // Flushing the folder makes the rename itself last. A failure here is not reported, since the
  // file is already replaced.
  if (ok)
    ::fsync(dir);
  ::close(dir);
  return ok;
}

} // namespace

SettingsFile::SettingsFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Making the path absolute at construction means a later change of the working directory does
  // not move the file; if this fails, the given path is kept. lexically_normal then drops . and ..
  // parts without touching the disk.
  m_path = std::filesystem::absolute(path, ec);
  if (ec)
    m_path = path;
  m_path = m_path.lexically_normal();
}

std::string SettingsFile::trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isWhiteSpace(text[begin]))
    ++begin;
  while (end > begin && isWhiteSpace(text[end - 1]))
    --end;
  return std::string(text.substr(begin, end - begin));
}

bool SettingsFile::readsBackUnchanged(std::string_view value) {
  // Parsed values are trimmed, so leading or trailing white space would be lost.
  if (trim(value) != value)
    return false;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t end = value.find('\n', start);
    std::string_view line =
        value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // A comment marker would cut the line, a Sentry would end the file and a carriage return would
    // go with the line end, so each of these makes the value read back differently.
    if (contains(line, CommentMarker) || contains(line, Sentry) || contains(line, "\r"))
      return false;
    // A continuation line must not be blank and must not look like a key.
    if (!first && (trim(line).empty() || contains(line, Delimiter)))
      return false;
    if (end == std::string_view::npos)
      return true;
    first = false;
    start = end + 1;
  }
}

void SettingsFile::parse(std::string_view text) {
  std::vector<std::string_view> lines = splitLines(text);
  std::size_t next = 0;
  // A line that ended a value's continuation is held here and handled next as a line of its own,
  // since it may start a key or be the Sentry.
  std::optional<std::string_view> heldBack;
  while (heldBack || next < lines.size()) {
    std::string_view line;
    if (heldBack) {
      line = *heldBack;
      heldBack.reset();
    } else {
      line = lines[next++];
    }
    // A comment may follow carriage returns that end the line: they go with
    // the line end, as they do on continuation lines and as the writer's
    // line ends would read back.
    line = stripLineEnd(cutComment(line));
    // The Sentry ends reading; nothing after it is parsed.
    if (contains(line, Sentry))
      return;
    auto eq = line.find(Delimiter);
    // Lines without the delimiter outside a value are skipped.
    if (eq == std::string_view::npos)
      continue;
    // The key runs to the first delimiter; any later delimiters belong to the value.
    std::string key(line.substr(0, eq));
    std::string value(line.substr(eq + 1));
    while (next < lines.size()) {
      std::string_view more = lines[next++];
      // A blank line ends the value. It is handed back and then skipped, as it has no delimiter.
      if (trim(more).empty()) {
        heldBack = more;
        break;
      }
      more = stripLineEnd(cutComment(more));
      // A delimiter means a new key and the Sentry means the end of the file, so either one ends
      // the value.
      if (contains(more, Delimiter) || contains(more, Sentry)) {
        heldBack = more;
        break;
      }
      // A line that holds only a comment adds no line break. So "k = a", a comment line and "b"
      // read as "a" and "b" on two lines.
      if (!trim(more).empty())
        value += '\n';
      value += more;
    }
    // A key given twice keeps its last value.
    m_contents[trim(key)] = trim(value);
  }
}

std::string SettingsFile::format() const {
  std::string text;
  for (const auto& [key, value] : m_contents) {
    text += key;
    // Each entry adds 4 bytes besides its key and value (" = " and the line end), the count store
    // relies on.
    text += " = ";
    text += value;
    text += '\n';
  }
  return text;
}

void SettingsFile::removeLeftoverTemporaries() const {
  std::string error;
  const std::filesystem::path path = replacedFile(m_path, error);
  if (path.empty())
    return;
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return;
  // The folder is opened again for the listing, because closedir closes the descriptor it reads,
  // and dir is still needed for the removals.
  const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
  std::vector<std::string> names;
  if (listing) {
    while (const dirent* entry = ::readdir(listing))
      names.emplace_back(entry->d_name);
    ::closedir(listing);
  } else if (listed >= 0) {
    ::close(listed);
  }
  // Each listed name is handed to removeLeftover with the settings file's name as the prefix, and
  // writer receives the process id it reports for a removed file.
  const std::string prefix = path.filename().string();
  for (const std::string& name : names) {
    pid_t writer = 0;
    if (os::WriteTemporary::removeLeftover(dir, name, prefix, writer))
      Vision::Error.SystemMessage("Removed %s from %s, left by a save of the settings that process %d did not "
                                  "finish",
                                  name.c_str(), path.parent_path().c_str(), static_cast<int>(writer));
  }
  ::close(dir);
}

SettingsFile::LoadResult SettingsFile::load() {
  // Leftover temporaries are removed before anything is read.
  removeLeftoverTemporaries();
  std::error_code ec;
  bool exists = std::filesystem::exists(std::filesystem::symlink_status(m_path, ec));
  // Folders, pipes and devices are never read (a pipe would block the start).
  auto type = std::filesystem::status(m_path, ec).type();
  if (exists && type != std::filesystem::file_type::regular)
    return setAside("it is not a file");
  std::ifstream in(m_path, std::ios::binary);
  // An open that fails on a path that does not exist means the file has not been made yet.
  if (!in) {
    if (exists)
      return setAside("it cannot be opened for reading");
    // No file yet: create it with the current (empty) contents.
    std::string error;
    // The file is created at once; a failure here only warns, and the run goes on with defaults.
    if (!replaceFileAtomically(m_path, format(), error))
      Vision::Error.Warning("Could not create the settings file %s: %s", m_path.c_str(), error.c_str());
    return LoadResult::Created;
  }
  std::string text;
  char buffer[4096];
  // The file is read in blocks and reading stops as soon as the text exceeds MaxFileSize, so a
  // huge file is never read whole. The last, short block is taken through gcount.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > MaxFileSize)
      return setAside("it is larger than a settings file can be");
  }
  if (in.bad())
    return setAside("it cannot be read");
  // A NUL byte means the file is not text.
  if (text.find('\0') != std::string::npos)
    return setAside("it holds binary data");
  parse(text);
  return LoadResult::Read;
}

SettingsFile::LoadResult SettingsFile::setAside(const std::string& problem) {
  std::filesystem::path kept;
  // Tries .damaged, then .damaged.1 and onward, up to MaxKeptCopies names; the first name that
  // does not exist, not even as a link, is taken.
  for (int i = 0; i < MaxKeptCopies && kept.empty(); ++i) {
    std::filesystem::path candidate = m_path;
    candidate += i == 0 ? std::string(".damaged") : ".damaged." + std::to_string(i);
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)))
      kept = candidate;
  }
  std::error_code ec;
  if (!kept.empty())
    std::filesystem::rename(m_path, kept, ec);
  // With no free name or a failed rename the file stays in place, and clearing m_writable keeps
  // write from overwriting it for the rest of the run.
  if (kept.empty() || ec) {
    m_writable = false;
    Vision::Error.Warning("The settings file %s is unusable (%s) and cannot be set aside (%s): the default "
                          "settings apply and the file is left as it is.",
                          m_path.c_str(), problem.c_str(), ec ? ec.message().c_str() : "no free name");
    return LoadResult::Unusable;
  }
  Vision::Error.Warning("The settings file %s is unusable (%s): it was kept as %s and the default settings "
                        "apply.",
                        m_path.c_str(), problem.c_str(), kept.c_str());
  std::string error;
  // After the rename, a new file with the current contents takes the old one's place.
  if (!replaceFileAtomically(m_path, format(), error))
    Vision::Error.Warning("Could not create the settings file %s: %s", m_path.c_str(), error.c_str());
  return LoadResult::Replaced;
}

const std::string* SettingsFile::find(const char* key) const {
  if (!key)
    return nullptr;
  // The overlay is checked first, so a command-line value wins over the file's.
  if (auto it = m_overlay.find(key); it != m_overlay.end())
    return &it->second;
  if (auto it = m_contents.find(key); it != m_contents.end())
    return &it->second;
  return nullptr;
}

VString SettingsFile::readString(const char* key, const char* defaultValue) const {
  const std::string* value = find(key);
  // An empty value counts as missing and gives the default.
  if (!value || value->empty())
    return VString(defaultValue);
  return VString(*value);
}

int SettingsFile::readInt(const char* key, int defaultValue) const {
  const std::string* value = find(key);
  if (!value)
    return defaultValue;
  std::size_t i = 0;
  while (i < value->size() && isWhiteSpace((*value)[i]))
    ++i;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == '+' || (*value)[i] == '-'))
    negative = (*value)[i++] == '-';
  // Leading white space and one sign are allowed, and a digit must follow: " -12" gives -12, while
  // "-" or "x1" give the default.
  if (i >= value->size() || (*value)[i] < '0' || (*value)[i] > '9')
    return defaultValue;
  long long number = 0;
  // Parsing stops at the first non-digit, so "42abc" gives 42.
  for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
    number = number * 10 + ((*value)[i] - '0');
    // Stopping only above INT_MAX + 1 lets the smallest int through: with a 32-bit int, the
    // magnitude of -2147483648 is INT_MAX + 1, and the range check after the sign accepts it.
    if (number > static_cast<long long>(INT_MAX) + 1)
      return defaultValue;
  }
  if (negative)
    number = -number;
  if (number < INT_MIN || number > INT_MAX)
    return defaultValue;
  return static_cast<int>(number);
}

void SettingsFile::store(const std::string& key, const std::string& value) {
  // The key is checked too, since it is written the same way; a key holding the delimiter or a
  // line end would split its line.
  if (!readsBackUnchanged(value) || !readsBackUnchanged(key) || contains(key, Delimiter) ||
      contains(key, "\n")) {
    Vision::Error.Warning("The setting '%s' cannot hold the value '%s' in the settings file; it keeps its "
                          "earlier value.",
                          key.c_str(), value.c_str());
    return;
  }
  // The file must stay readable: an entry that would make it larger than the
  // reader accepts is refused.
  std::size_t size = format().size();
  // An existing entry's line is subtracted, since the new value replaces it: its key, its value
  // and the 4 bytes of " = " and the line end.
  if (auto it = m_contents.find(key); it != m_contents.end())
    size -= it->first.size() + 4 + it->second.size();
  if (size + key.size() + 4 + value.size() > MaxFileSize) {
    Vision::Error.Warning(
        "The setting '%s' cannot hold a value of %zu bytes: the settings file would be larger "
        "than it can be; it keeps its earlier value.",
        key.c_str(), value.size());
    return;
  }
  // A key given on the command line keeps its file value for the whole run.
  if (auto it = m_overlay.find(key); it != m_overlay.end()) {
    it->second = value;
    return;
  }
  m_contents[key] = value;
}

void SettingsFile::writeInt(const char* key, int value) {
  // The key is trimmed as parse trims the keys it reads, and a null key becomes empty.
  store(trim(key ? key : ""), std::to_string(value));
}

void SettingsFile::writeString(const char* key, const char* text) {
  // The text is trimmed too, so surrounding white space alone never makes readsBackUnchanged
  // refuse it.
  store(trim(key ? key : ""), trim(text ? text : ""));
}

void SettingsFile::setOverlay(const std::string& key, const std::string& value) {
  // Overlay entries are trimmed like parsed ones, and format never writes them to the file.
  m_overlay[trim(key)] = trim(value);
}

bool SettingsFile::write() {
  // m_writable is cleared when setAside could not move an unusable file; from then on that file is
  // never replaced.
  if (!m_writable) {
    Vision::Error.Warning("The settings are not saved: %s was unusable and is left as it is.",
                          m_path.c_str());
    return false;
  }
  std::string text = format();
  // The formatted text can differ in size from the file that was read, so the limit is checked on
  // it again.
  if (text.size() > MaxFileSize) {
    Vision::Error.Warning("The settings are not saved: %s would be larger than a settings file can be.",
                          m_path.c_str());
    return false;
  }
  std::string error;
  if (!replaceFileAtomically(m_path, text, error)) {
    Vision::Error.Warning("Could not save the settings file %s: %s", m_path.c_str(), error.c_str());
    return false;
  }
  return true;
}
