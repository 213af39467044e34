// The save-file readers: the first byte picks the reader (profile record,
// slot file, global file), the rest is the file. A reader must refuse what
// it cannot read and never read past the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelLevelInfoManager.h"
#include "screens/TorvalenPlayerProfileManager.h"

namespace {
// A chain of three levels, so that level checks can pass.
void makeLevels() {
  static VantelLevelInfoManager* info = [] {
    auto* m = new VantelLevelInfoManager();
    m->levels.resize(4);
    for (int id = 1; id <= 3; ++id) {
      m->levels[id].id = id;
      m->levels[id].actId = 1;
      m->levels[id].levelNumber = id;
      m->levels[id].followingLevelId = id < 3 ? id + 1 : 0;
    }
    m->startingLevelId = 1;
    m->lastLevelId = 3;
    VantelLevelInfoManager::sGlobalManager = m;
    Vision::Error.setEchoToStderr(false);
    return m;
  }();
  (void)info;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  makeLevels();
  if (size == 0)
    return 0;
  VMemoryInStream in(data + 1, size - 1);
  VArchive ar(&in);
  std::string error;
  switch (data[0] % 3) {
  case 0: {
    TorvalenPlayerProfile profile;
    if (profile.read(ar, error) && profile.scores.size() > TorvalenPlayerProfile::MaxScores)
      __builtin_trap();
    break;
  }
  case 1: {
    TorvalenPlayerProfileManager::SlotContents contents;
    if (TorvalenPlayerProfileManager::readSlotHead(ar, contents, true, error)) {
      if (contents.difficulty < 0 || contents.difficulty > 2 ||
          contents.description.GetLength() > TorvalenPlayerProfileManager::MaxDescriptionLength)
        __builtin_trap();
      std::uint8_t leading = 0;
      ar >> leading;
      for (int i = 0; i < 4 && !ar.hasError(); ++i) {
        PlayerGlobalState state;
        readPlayerGlobalStateRecord(ar, state);
      }
    }
    break;
  }
  default: {
    TorvalenPlayerProfile profile;
    TorvalenPlayerProfileManager::readGlobalFile(ar, profile, error);
    break;
  }
  }
  return 0;
}
