/*
 * Finds or creates the folder for game.cfg and returns it with a trailing slash, or empty when
 * there is none.
 */
#include "shell/UserFolder.h"

#include "engine/Vision.h"
#include "os/Directory.h"
#include "os/DocumentsFolder.h"
#include "os/MessageBox.h"

namespace {

// An empty folder stays empty, so "no folder" never becomes "/".
std::string withSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  return folder;
}

} // namespace

std::string UserFolder::fromDocuments(const std::filesystem::path& documents) {
  if (documents.empty()) {
    os::MessageBox::show(
        "Couldn't get documents directory",
        "Couldn't determine the user documents directory. I'm trying to save directly to the "
        "gamefolder now.",
        os::MessageIcon::Warning);
    return {};
  }
  std::filesystem::path myGames = documents / "My Games";
  // Creation results are ignored; the returned path is the same whether or not creation worked.
  os::Directory::create(myGames);
  std::filesystem::path folder = myGames / "Torvalen";
  os::Directory::create(folder);
  return withSlash(folder.string());
}

std::string UserFolder::locate(const std::string& redirect) {
  if (!redirect.empty()) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(redirect, ec);
    // When absolute() fails the redirect is used as given; a failed create only warns, and the
    // path is still returned.
    if (ec)
      folder = redirect;
    std::string why;
    if (!os::Directory::create(folder, &why))
      Vision::Error.Warning("Could not create the user folder %s: %s", folder.c_str(), why.c_str());
    return withSlash(folder.lexically_normal().string());
  }
  return fromDocuments(os::DocumentsFolder::locate());
}
