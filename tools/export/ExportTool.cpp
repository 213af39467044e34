// torvalen-export: turns the XML source of a scene or prefab into the binary
// file the game loads.
//
//   torvalen-export --output-dir DIR [--data-dir DIR]... [--plugin NAME]... SOURCE.xml NAME [SOURCE.xml NAME]...
//
// The plug-ins are loaded by name first, so that their classes can be built
// and their export handlers run. The objects are built as the editor would
// (editor mode on), then written as NAME (a .vscene for a <scene> source, a
// .vprefab for a <prefab> source) below the output directory, which is also
// where export handlers write their own files. Data directories are searched
// for the files the source names (meshes); the output directory is searched
// too.
//
// Several sources can be exported by one run (the build exports a folder's
// prefabs together, which saves starting the tool and loading the plug-ins
// for each file). Each starts from an empty world, as a run of its own would,
// and a source with problems does not stop the others.
// Exit code 0 when every source was written, 1 when a source has problems or
// could not be written (nothing is written for it), 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VSceneExporter.h"
#include "engine/scene/VSceneXmlSource.h"
#include "engine/world/VisGame_cl.h"
#include "engine/world/VisObjectNumbers.h"

namespace {
int usage(const char* problem) {
  std::fprintf(
      stderr,
      "torvalen-export: %s\n"
      "usage: torvalen-export --output-dir DIR [--data-dir DIR]... [--plugin NAME]... SOURCE.xml NAME "
      "[SOURCE.xml NAME]...\n",
      problem);
  return 2;
}

bool endsWith(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int finish(int code) {
  Vision::DeInitWorld();
  Vision::Shutdown();
  return code;
}

// Exports one source as `name`; false (with a message) when nothing could be
// written. The world is emptied afterwards for the next source.
bool exportOne(const std::string& source, const std::string& name) {
  bool ok = false;
  {
    VSceneXmlSource xml;
    if (!xml.LoadFile(source.c_str())) {
      std::fprintf(stderr, "torvalen-export: %s: %d problem(s); nothing written\n", source.c_str(),
                   xml.GetErrorCount());
    } else if (const char* expected = xml.IsPrefab() ? ".vprefab" : ".vscene"; !endsWith(name, expected)) {
      std::fprintf(stderr, "torvalen-export: %s is a %s source: its output name must end in %s\n",
                   source.c_str(), xml.IsPrefab() ? "prefab" : "scene", expected);
    } else {
      VSceneExporter exporter;
      ok = xml.IsPrefab() ? exporter.ExportPrefab(name.c_str(), xml.GetObjects())
                          : exporter.ExportScene(name.c_str(), xml.GetObjects(), xml.GetChunks());
      if (!ok)
        std::fprintf(stderr, "torvalen-export: %s: %s\n", name.c_str(), exporter.GetLastError());
    }
  }
  Vision::DeInitWorld();
  return ok;
}
} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> plugins, dataDirs, positional;
  std::string outputDir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--plugin" || arg == "--data-dir" || arg == "--output-dir") {
      if (i + 1 >= argc)
        return usage((arg + " needs a value").c_str());
      std::string value = argv[++i];
      if (arg == "--plugin")
        plugins.push_back(value);
      else if (arg == "--data-dir")
        dataDirs.push_back(value);
      else
        outputDir = value;
    } else if (arg.rfind("--", 0) == 0) {
      return usage(("unknown option " + arg).c_str());
    } else {
      positional.push_back(arg);
    }
  }
  if (outputDir.empty())
    return usage("no output directory");
  if (positional.empty() || positional.size() % 2 != 0)
    return usage("give each source file with its output name");

  for (const std::string& plugin : plugins) {
    if (!VisPluginManager_cl::LoadEnginePlugin(plugin.c_str())) {
      std::fprintf(stderr, "torvalen-export: cannot load plug-in '%s': %s\n", plugin.c_str(),
                   VisPluginManager_cl::getLastError().c_str());
      return finish(1);
    }
  }
  if (!Vision::File.SetOutputDirectory(outputDir.c_str()))
    return finish(1);
  for (const std::string& dir : dataDirs)
    Vision::File.AddDataDirectory(dir.c_str());
  Vision::File.AddDataDirectory(outputDir.c_str());

  Vision::Editor.SetInEditor(true);
  // Every source numbers its objects from where the first one starts, as
  // in a run of the tool of its own.
  const std::uint64_t firstNumber = VisObjectNumbers::next();
  int failed = 0;
  for (std::size_t i = 0; i < positional.size(); i += 2) {
    VisObjectNumbers::restartAt(firstNumber);
    if (!exportOne(positional[i], positional[i + 1]))
      ++failed;
  }
  if (failed > 0 && positional.size() > 2)
    std::fprintf(stderr, "torvalen-export: %d of %zu source(s) not written\n", failed, positional.size() / 2);
  return finish(failed == 0 ? 0 : 1);
}
