// Prefab files as the game loads them: through the file system and the
// prefab manager, then placed in the world. Any bytes give a prefab or a
// message, never a crash; whatever is built goes again after each input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/scene/VMeshManager.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/world/VisGame_cl.h"

namespace {
std::string gFolder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  // Under the temporary folder the fuzz runner chooses (one in memory where
  // there is one): every input writes there.
  std::string folderPattern = (std::filesystem::temp_directory_path() / "prefab-fuzz-XXXXXX").string();
  char* pattern = folderPattern.data();
  if (!::mkdtemp(pattern))
    std::abort();
  gFolder = pattern;
  Vision::File.AddDataDirectory(gFolder.c_str());
  std::atexit([] {
    std::remove((gFolder + "/fuzz.vprefab").c_str());
    std::remove(gFolder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (std::FILE* f = std::fopen((gFolder + "/fuzz.vprefab").c_str(), "wb")) {
    if (size > 0)
      std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  VPrefabManager& prefabs = VPrefabManager::GlobalManager();
  if (VPrefab* prefab = prefabs.LoadPrefab("fuzz.vprefab")) {
    VPrefabInstanceInfo info;
    info.m_vInstancePos = hkvVec3(1, 2, 3);
    prefab->Instantiate(info);
    VPrefabInstanceInfo second;
    prefab->Instantiate(second);
  }
  Vision::DeInitWorld();
  prefabs.PurgeUnusedPrefabs();
  VMeshManager::GlobalManager().PurgeUnusedMeshes();
  return 0;
}
