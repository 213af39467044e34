#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/VString.h"

// The settings file game.cfg: lines of a key, "=" and a value. Read once into
// a map ordered by the bytes of the keys, answered with typed reads and
// defaults, changed in memory, and rewritten whole by write().
//
// Grammar: "#" starts a comment; a line holding "EndConfigFile" ends the
// file; a line without "=" is ignored; the key is the text before the first
// "=", the value the rest; lines after a key line that hold neither "=" nor
// the sentry and are not blank continue the value (joined by line feeds).
// Keys and values are trimmed of space, tab, line feed, vertical tab,
// carriage return and form feed.
//
// Values given with setOverlay() (the --set option) win over the file's and
// are never written back: while a key has an overlay, writes to it change
// what it reads but the file keeps its own value.
class SettingsFile {
public:
  static constexpr const char* Delimiter = "=";
  static constexpr const char* CommentMarker = "#";
  static constexpr const char* Sentry = "EndConfigFile";
  // A settings file is a few hundred bytes; anything this large is not one.
  // The reader sets a larger file aside, and the writer never makes one.
  static constexpr std::size_t MaxFileSize = 1024 * 1024;
  // Names an unusable file may be kept under: "<name>.damaged", then
  // "<name>.damaged.1" and so on.
  static constexpr int MaxKeptCopies = 10;

  enum class LoadResult {
    Read,     // the file was read
    Created,  // there was no file: an empty one was created (or could not be)
    Replaced, // the file was unreadable or damaged: kept aside, an empty one made
    Unusable, // the file was unreadable or damaged and could not be set aside:
              // the defaults apply and the file is never overwritten
  };

  // The path is made absolute at once, so a later change of the current
  // directory does not move the file.
  explicit SettingsFile(const std::filesystem::path& path);

  // Reads the file (see LoadResult). The store is usable whatever happens;
  // every problem is reported through the engine's error object. First it
  // removes what saves cut off before their rename left beside the file
  // (see write()).
  LoadResult load();

  // The value when the key exists with a non-empty value, else the default.
  VString readString(const char* key, const char* defaultValue) const;
  // The default when the key is missing; otherwise the value as a decimal
  // number (leading white space, optional sign, digits up to the first other
  // character). A value that does not begin with a number, or lies outside
  // the range of int, gives the default.
  int readInt(const char* key, int defaultValue) const;

  // Memory only; the key and the value are trimmed. A value that would not
  // read back the same from the file (a "#", the sentry, or a line break
  // followed by a line that would not continue the value) is refused with a
  // warning and the earlier value stays.
  void writeInt(const char* key, int value);
  void writeString(const char* key, const char* text);

  // Rewrites the file with every entry in key order ("key = value"),
  // atomically: a temporary file beside it ("game.cfg.tmp.<process
  // id>.<count>", see os::WriteTemporary), flushed to disk, then renamed
  // over it. A file that is a symbolic link keeps the link: the file it
  // points to is replaced. False (with a warning) when the file stays
  // unchanged.
  bool write();

  void setOverlay(const std::string& key, const std::string& value);

  const std::filesystem::path& path() const { return m_path; }
  const std::map<std::string, std::string>& contents() const { return m_contents; }

  // The entries of a file's text, added to the current ones (a key given
  // again keeps the last value).
  void parse(std::string_view text);
  // The file's text for the current entries.
  std::string format() const;

  static std::string trim(std::string_view text);
  // True when `value` is stored in a file and read back unchanged.
  static bool readsBackUnchanged(std::string_view value);

private:
  const std::string* find(const char* key) const;
  void store(const std::string& key, const std::string& value);
  LoadResult setAside(const std::string& problem);
  // Removes the plain files beside the file that are named exactly as a
  // write names its temporary file and whose process has ended (or is this
  // one, before any of its writes): saves cut off before their rename.
  void removeLeftoverTemporaries() const;

  std::filesystem::path m_path;
  std::map<std::string, std::string> m_contents;
  std::map<std::string, std::string> m_overlay;
  bool m_writable = true;
};
