/*
 * Keeps one process-wide plug-in registry (loaded plug-ins in load order, built-in getters, extra
 * search directories and the last error) in a State built on first use. LoadEnginePlugin resolves
 * a name against the loaded list, then the built-ins, then lib<name>.so opened with dlopen. It
 * records the plug-in and then initialises it, and UnloadAllEnginePlugins de-initialises the
 * plug-ins in reverse order.
 */
#include "engine/app/VisPluginManager_cl.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "engine/Vision.h"

namespace {
struct LoadedPlugin {
  std::string name;
  IVisPlugin_cl* plugin;
};
struct State {
  std::vector<LoadedPlugin> loaded;
  std::vector<std::pair<std::string, GetEnginePluginFn>> builtIns;
  std::vector<std::string> searchDirs;
  std::string lastError;
};
State& state() {
  static State s;
  return s;
}
} // namespace

std::string VisPluginManager_cl::getExecutableDirectory() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the length it returns bounds the path; a failure or a path
  // without a slash gives "./". Example: /opt/game/app gives /opt/game/.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return "./";
  std::string path(buf, static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

void VisPluginManager_cl::registerBuiltInPlugin(const char* name, GetEnginePluginFn getter) {
  for (auto& b : state().builtIns) {
    // This match is exact-case, while LoadEnginePlugin looks built-ins up ignoring case; a
    // repeated name swaps the getter in place.
    if (b.first == name) {
      b.second = getter;
      return;
    }
  }
  state().builtIns.emplace_back(name, getter);
}

void VisPluginManager_cl::addSearchDirectory(const std::string& dir) {
  std::string d = dir;
  // Example: "plugins" becomes "plugins/"; an empty string stays empty and so names lib<name>.so
  // relative to the working directory.
  if (!d.empty() && d.back() != '/')
    d += '/';
  state().searchDirs.push_back(d);
}

bool VisPluginManager_cl::IsPluginLoaded(const char* name) { return GetPlugin(name) != nullptr; }

IVisPlugin_cl* VisPluginManager_cl::GetPlugin(const char* name) {
  if (!name)
    return nullptr;
  for (auto& p : state().loaded) {
    if (strcasecmp(p.name.c_str(), name) == 0)
      return p.plugin;
  }
  return nullptr;
}

std::vector<std::string> VisPluginManager_cl::getLoadedPluginNames() {
  std::vector<std::string> names;
  for (auto& p : state().loaded)
    names.push_back(p.name);
  return names;
}

const std::string& VisPluginManager_cl::getLastError() { return state().lastError; }

bool VisPluginManager_cl::LoadEnginePlugin(const char* name) {
  State& s = state();
  if (!name || !*name) {
    s.lastError = "empty plug-in name";
    return false;
  }
  if (IsPluginLoaded(name))
    return true;
  // Slashes are refused so that a name cannot reach outside the search directories once it is made
  // into a path.
  for (char c : std::string(name)) {
    if (c == '/' || c == '\\') {
      s.lastError = std::string("invalid plug-in name '") + name + "'";
      return false;
    }
  }

  IVisPlugin_cl* plugin = nullptr;
  for (auto& b : s.builtIns) {
    if (strcasecmp(b.first.c_str(), name) == 0) {
      plugin = b.second ? b.second() : nullptr;
      break;
    }
  }

  if (!plugin) {
    std::vector<std::string> dirs{getExecutableDirectory()};
    dirs.insert(dirs.end(), s.searchDirs.begin(), s.searchDirs.end());
    std::string errors;
    void* handle = nullptr;
    for (const std::string& dir : dirs) {
      std::string path = dir + "lib" + name + ".so";
      // Missing files are skipped silently; only files that exist but fail dlopen add to the error
      // text, which decides between "not found" and "failed to load".
      if (::access(path.c_str(), F_OK) != 0)
        continue;
      handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
      if (handle)
        break;
      const char* err = ::dlerror();
      errors += std::string(err ? err : path.c_str()) + "; ";
    }
    if (!handle) {
      s.lastError = std::string("plug-in library lib") + name + ".so " +
                    (errors.empty() ? "not found" : "failed to load: " + errors);
      return false;
    }
    std::string specific = std::string("GetEnginePlugin_") + name;
    void* sym = ::dlsym(handle, specific.c_str());
    if (!sym)
      sym = ::dlsym(handle, "GetEnginePlugin");
    if (!sym) {
      s.lastError = std::string("lib") + name + ".so exports no GetEnginePlugin";
      return false;
    }
    plugin = reinterpret_cast<GetEnginePluginFn>(sym)();
    // The library stays loaded for the life of the process: plug-in objects,
    // type records and registered handlers live in it.
  }

  if (!plugin) {
    s.lastError = std::string("plug-in '") + name + "' gave no plug-in object";
    return false;
  }
  // The plug-in is recorded before initPlugin runs, so during its own initialisation it already
  // counts as loaded and a nested load of it returns true.
  s.loaded.push_back({name, plugin});
  plugin->initPlugin();
  return true;
}

void VisPluginManager_cl::UnloadAllEnginePlugins() {
  State& s = state();
  while (!s.loaded.empty()) {
    // The entry is copied and popped before deInitPlugin, so the plug-in is no longer listed while
    // it shuts down.
    LoadedPlugin p = s.loaded.back();
    s.loaded.pop_back();
    p.plugin->deInitPlugin();
  }
}
