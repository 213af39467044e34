/*
 * Keeps the profile of the current playthrough and the global profile, and stores them as files in
 * Steam remote storage. A slot file holds a header (version, time, description, level,
 * difficulty), the profile and then the player manager's state. global.sav holds the header, the
 * global profile and an achievement record. Completed levels, player deaths and loaded level info
 * arrive as callbacks. A level completion writes the run into both profiles and saves them.
 * Loading validates a file fully before anything is assigned, and a file that cannot be read is
 * moved aside before defaults or a new playthrough overwrite it.
 */
#include "screens/TorvalenPlayerProfileManager.h"

#include <ctime>
#include <memory>
#include <vector>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "online/SteamApi.h"
#include "players/PlayerStateRecords.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerManager.h"
#include "replication-plugin/VRakNetManager.h"
#include "screens/CloudSaveStreams.h"
#include "screens/TorvalenAchievementManager.h"

TorvalenPlayerProfileManager* gProfileManager = nullptr;
// ProfileSlotsChangedCallback fires after deleteSlot. GlobalProfileLoadedCallback fires when
// loadGlobal finds global.sav, whether it is read or replaced, but not when no stream could be
// opened.
VisCallback_cl ProfileSlotsChangedCallback;
VisCallback_cl GlobalProfileLoadedCallback;

namespace {

// Folder of every save file in remote storage.
constexpr const char* kSaveFolder = "saves/";
// The achievement record in global.sav: a version byte, 22 unlocked flags
// and two counters, written from the achievement manager (zeros without
// one). The online account is the record that counts, so the copy is
// skipped when read.
constexpr int kAchievementInts = TorvalenAchievementManager::AchievementCount + 2;

VantelLevelInfoManager* levelInfo() {
  return VantelLevelInfoManager::sGlobalManager;
}

VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

// Falls back to 0, which findLevel treats as no level, when there is no level info manager.
int startingLevel() {
  return levelInfo() ? levelInfo()->getStartingLevelID() : 0;
}

// Returns 0 for an unknown level or a level without a successor. advanceToNextLevel and
// onLevelComplete take 0 to mean that there is no next level.
int followingLevel(int levelId) {
  const VantelLevelDescription* level = findLevel(levelId);
  return level ? level->followingLevelId : 0;
}

int globalNumber(int levelId) {
  const VantelLevelDescription* level = findLevel(levelId);
  return level ? VantelLevelInfoManager::getGlobalLevelNumber(*level) : 0;
}

// A level counts only if level info exists, the id is nonzero, and whichLevelIsFirst returns the
// id when it is given that id twice. Profiles whose level fails this test are refused on load.
bool isOnChain(int levelId) {
  return levelInfo() && levelId != 0 && levelInfo()->whichLevelIsFirst(levelId, levelId) == levelId;
}

bool isStateSet(VantelStates::Enum state) {
  return VantelStateMachine::sGlobalManager && VantelStateMachine::GlobalManager().isStateSet(state);
}

int netType() {
  return VRakNetManager::GlobalManager().GetNetType();
}

// Returns only the first line of the string, or an empty string when there is no manager or the
// string has no lines.
VString localized(VantelLocalizedStrings::Enum id) {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return "";
  const VantelMultilineString& text = VantelStringLocalizationManager::GlobalManager().getLocalizedString(id);
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

VString difficultyText(int difficulty) {
  return localized(difficulty == 0   ? VantelLocalizedStrings::Common_Difficulty_Easy
                   : difficulty == 2 ? VantelLocalizedStrings::Common_Difficulty_Hard
                                     : VantelLocalizedStrings::Common_Difficulty_Normal);
}

// Local time as "YYYY-MM-DD HH:MM", which is 16 characters and fits the 32-byte buffer.
VString dateText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

int currentDifficulty() {
  return players() ? int(players()->getDifficulty()) : int(Difficulty::Normal);
}

// Writes the layout that readSlotHead and readGlobalFile read back: uint8 version, int64 time, the
// description, int32 level and int32 difficulty.
void writeHeader(VArchive& ar, std::uint8_t version, const VString& description, int levelId) {
  ar << version;
  ar << std::int64_t(std::time(nullptr));
  ar << description;
  ar << std::int32_t(levelId);
  ar << std::int32_t(currentDifficulty());
}

// Most copies of damaged saves kept beside each other.
constexpr int kKeptCopies = 10;

// Moves a file that could not be read out of the way, under
// "<name>.damaged" (then ".damaged.1" and so on; the last one is replaced
// when all are taken), so that nothing the player had is lost when the file
// is written anew. Whatever its size: a file too large to be read is kept
// too. What is not a plain file the storage leaves where it is.
void keepAside(const char* fileName) {
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  if (!storage)
    return;
  // Taken names are skipped, so with ".damaged" and ".damaged.1" present the file goes to
  // ".damaged.2". If a rename onto a free name fails, the loop goes on to the next name.
  for (int i = 0; i < kKeptCopies; ++i) {
    VString copy(fileName);
    copy += ".damaged";
    if (i > 0) {
      VString number;
      number.Format(".%i", i);
      copy += number;
    }
    if (storage->FileExists(copy.AsChar()) && i + 1 < kKeptCopies)
      continue;
    if (storage->FileRename(fileName, copy.AsChar())) {
      Vision::Error.Warning("Savegame %s was kept as %s", fileName, copy.AsChar());
      return;
    }
  }
  Vision::Error.Warning("Savegame %s could not be kept aside", fileName);
}

} // namespace

// Level ids index the levels vector directly, and index 0 is excluded, so id 0 never resolves to a
// level.
const VantelLevelDescription* findLevel(int levelId) {
  VantelLevelInfoManager* info = levelInfo();
  if (!info || levelId <= 0 || std::size_t(levelId) >= info->levels.size())
    return nullptr;
  return &info->levels[std::size_t(levelId)];
}

TorvalenPlayerProfileManager::TorvalenPlayerProfileManager() {
  currentProfile.reset(startingLevel());
  globalProfile.reset(startingLevel());
  currentProfile.lastSlot = globalProfile.lastSlot = -1;
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  VantelPlayer::OnPlayerDied.RegisterCallback(this);
  Vantel::VantelOnLevelInfoLoaded.RegisterCallback(this);
  saveFolderPrefix = kSaveFolder;
  globalFileName = saveFolderPrefix;
  globalFileName += "global.sav";
  currentSlot = -1;
  globalLoaded = false;
  loadGlobal();
}

TorvalenPlayerProfileManager::~TorvalenPlayerProfileManager() {
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  VantelPlayer::OnPlayerDied.DeregisterCallback(this);
  Vantel::VantelOnLevelInfoLoaded.DeregisterCallback(this);
}

int TorvalenPlayerProfileManager::GetCallbackSortingKey(VisCallback_cl* callback) {
  if (callback == &Vantel::VantelLevelCompleteCallback)
    return 100;
  if (callback == &Vantel::VantelOnLevelInfoLoaded)
    return -1;
  return 0;
}

// Example: slot 2 in single player gives "saves/slot2_SP.sav".
VString TorvalenPlayerProfileManager::slotFileName(int slot, bool singlePlayer) const {
  VString name;
  name.Format("%sslot%i_%s.sav", saveFolderPrefix.AsChar(), slot, singlePlayer ? "SP" : "MP");
  return name;
}

bool TorvalenPlayerProfileManager::isMultiplayerMode() const {
  return isStateSet(VantelStates::Multiplayer);
}

// With wholeProfile false only the header is read, which is enough for the slot list. With it
// true, the difficulty, the profile and the profile's level are checked as well. The version is
// compared only when its byte was read, so a file too short to hold that byte is reported as
// ending early. Descriptions longer than MaxDescriptionLength are cut to that length.
bool TorvalenPlayerProfileManager::readSlotHead(VArchive& ar, SlotContents& contents, bool wholeProfile,
                                                std::string& error) {
  std::uint8_t version = 0;
  std::int32_t level = 0, difficulty = 0;
  ar >> version;
  if (!ar.hasError() && version != SlotFileVersion) {
    error = "unknown slot file version " + std::to_string(version);
    return false;
  }
  ar >> contents.saveTime >> contents.description >> level >> difficulty;
  if (ar.hasError()) {
    error = "the file ends early";
    return false;
  }
  if (contents.description.GetLength() > MaxDescriptionLength)
    contents.description = VString(contents.description.AsChar(), MaxDescriptionLength);
  contents.levelId = level;
  contents.difficulty = difficulty;
  if (!wholeProfile)
    return true;
  if (difficulty < Difficulty::Easy || difficulty > Difficulty::Hard) {
    error = "unknown difficulty " + std::to_string(difficulty);
    return false;
  }
  if (!contents.profile.read(ar, error))
    return false;
  if (!isOnChain(contents.profile.levelId)) {
    error = "level " + std::to_string(contents.profile.levelId) + " is not one of the game's levels";
    return false;
  }
  return true;
}

// Every entry is first reset to "EMPTY" with no file name. A missing or unreadable file leaves it
// that way, and onLevelComplete relies on the empty file name. A warning is logged only when the
// file exists but cannot be read.
void TorvalenPlayerProfileManager::readSlotList() {
  const bool single = !isMultiplayerMode();
  for (int slot = 0; slot < SlotCount; ++slot) {
    SaveSlotInfo& info = slots[slot];
    info = SaveSlotInfo();
    info.description = "EMPTY";
    const VString name = slotFileName(slot, single);
    std::unique_ptr<VMemoryInStream> in = openCloudInStream(name.AsChar());
    if (!in) {
      if (SteamRemoteStorage() && SteamRemoteStorage()->FileExists(name.AsChar()))
        Vision::Error.Warning("Konnte das Savegame nicht laden!! %s", name.AsChar());
      continue;
    }
    VArchive ar(in.get(), name.AsChar());
    SlotContents contents;
    std::string error;
    if (!readSlotHead(ar, contents, false, error)) {
      Vision::Error.Warning("Konnte das Savegame nicht laden!! %s (%s)", name.AsChar(), error.c_str());
      continue;
    }
    info.saveTime = contents.saveTime;
    info.description = contents.description;
    info.levelId = contents.levelId;
    info.difficulty = contents.difficulty;
    info.fileName = name;
  }
}

// A dry run of loadSlot that changes neither the player manager nor either profile. newSlot uses
// it to decide whether an existing file must be kept aside.
bool TorvalenPlayerProfileManager::canLoadSlot(int slot, bool singlePlayer) const {
  if (!isSlotIndex(slot))
    return false;
  const VString name = slotFileName(slot, singlePlayer);
  std::unique_ptr<VMemoryInStream> in = openCloudInStream(name.AsChar());
  if (!in)
    return false;
  VArchive ar(in.get(), name.AsChar());
  SlotContents contents;
  std::string error;
  if (!readSlotHead(ar, contents, true, error)) {
    Vision::Error.Warning("Konnte das Savegame nicht laden!! %s (%s)", name.AsChar(), error.c_str());
    return false;
  }
  // The player block, read into scratch records as the player manager
  // would read it.
  std::uint8_t leading = 0;
  // A leading byte followed by four player state records.
  ar >> leading;
  for (int i = 0; i < 4 && !ar.hasError(); ++i) {
    PlayerGlobalState scratch;
    readPlayerGlobalStateRecord(ar, scratch);
  }
  if (ar.hasError()) {
    Vision::Error.Warning("Konnte das Savegame nicht laden!! %s (damaged player state)", name.AsChar());
    return false;
  }
  return true;
}

// The header and profile are validated before the player state is read. currentProfile,
// currentSlot and the difficulty change only after the player state has been read without error.
bool TorvalenPlayerProfileManager::loadSlot(int slot, bool singlePlayer) {
  if (!isSlotIndex(slot)) {
    Vision::Error.Warning("Savegame slot %i does not exist", slot);
    return false;
  }
  const VString name = slotFileName(slot, singlePlayer);
  std::unique_ptr<VMemoryInStream> in = openCloudInStream(name.AsChar());
  if (!in) {
    Vision::Error.Warning("Konnte das Savegame nicht laden!! %s", name.AsChar());
    return false;
  }
  VArchive ar(in.get(), name.AsChar());
  SlotContents contents;
  std::string error;
  if (!readSlotHead(ar, contents, true, error)) {
    Vision::Error.Warning("Konnte das Savegame nicht laden!! %s (%s)", name.AsChar(), error.c_str());
    return false;
  }
  // The player block comes last; the player manager takes it only when it
  // reads whole.
  if (players()) {
    players()->serializePlayerState(ar);
    if (ar.hasError()) {
      Vision::Error.Warning("Konnte das Savegame nicht laden!! %s (damaged player state)", name.AsChar());
      return false;
    }
    players()->setDifficulty(Difficulty::Enum(contents.difficulty));
  }
  currentProfile = std::move(contents.profile);
  currentSlot = slot;
  // Only a single-player load records the slot as the last one used.
  if (isStateSet(VantelStates::SinglePlayer)) {
    globalProfile.lastSlot = slot;
    saveGlobal();
  }
  if (players())
    players()->setCurrentLevelID(currentProfile.levelId);
  return true;
}

// With keepProfile true the current progress carries into the slot, otherwise play starts again
// from the starting level. The slot entry's save time is left unchanged.
void TorvalenPlayerProfileManager::newSlot(int slot, bool keepProfile) {
  if (!isSlotIndex(slot)) {
    Vision::Error.Warning("Savegame slot %i does not exist", slot);
    return;
  }
  if (!keepProfile)
    currentProfile.reset(startingLevel());
  currentSlot = slot;
  SaveSlotInfo& info = slots[slot];
  info.description = "";
  info.levelId = currentProfile.levelId;
  info.fileName = slotFileName(slot, !isMultiplayerMode());
  if (players())
    players()->setCurrentLevelID(currentProfile.levelId);
  if (isStateSet(VantelStates::SinglePlayer)) {
    globalProfile.lastSlot = slot;
    saveGlobal();
  }
  // The new playthrough replaces what the slot held before: continuing must
  // not bring back the old one. A file there that cannot be read is kept
  // aside first, as damaged saves are.
  if (SteamRemoteStorage() && SteamRemoteStorage()->FileExists(info.fileName.AsChar()) &&
      !canLoadSlot(slot, !isMultiplayerMode()))
    keepAside(info.fileName.AsChar());
  // This runs after keepAside, because saveSlot overwrites the file.
  saveSlot(info.fileName.AsChar());
}

// Boss levels give "act - boss - difficulty date", and other levels give "act number - difficulty
// date". The act stays empty for an act id outside 1 to 3, and the number is 0 for an unknown
// level.
VString TorvalenPlayerProfileManager::slotDescription() const {
  const VantelLevelDescription* level = findLevel(currentProfile.levelId);
  VString act;
  if (level) {
    if (level->actId == 1)
      act = localized(VantelLocalizedStrings::Levels_Act1);
    else if (level->actId == 2)
      act = localized(VantelLocalizedStrings::Levels_Act2);
    else if (level->actId == 3)
      act = localized(VantelLocalizedStrings::Levels_Act3);
  }
  VString text;
  if (level && level->isLevelType2)
    text.Format("%s - %s - %s %s", act.AsChar(), localized(VantelLocalizedStrings::Common_Boss).AsChar(),
                difficultyText(currentDifficulty()).AsChar(), dateText().AsChar());
  else
    text.Format("%s %i - %s %s", act.AsChar(), level ? int(level->levelNumber) : 0,
                difficultyText(currentDifficulty()).AsChar(), dateText().AsChar());
  return text;
}

VString TorvalenPlayerProfileManager::globalDescription() const {
  const VantelLevelDescription* level = findLevel(globalProfile.levelId);
  VString text;
  text.Format("%s %i %s - %s (%s)", localized(VantelLocalizedStrings::Common_Level).AsChar(),
              currentProfile.levelId, difficultyText(currentDifficulty()).AsChar(),
              level ? localized(VantelLocalizedStrings::Enum(level->descriptionStringID)).AsChar() : "",
              dateText().AsChar());
  return text;
}

// The inner scope finishes the archive before closeCloudOutStream takes the stream. When Close
// fails, the function returns before closeCloudOutStream is called. The write order is the order
// in which loadSlot reads.
bool TorvalenPlayerProfileManager::saveSlot(const char* fileName) {
  if (!fileName || !*fileName)
    return false;
  std::unique_ptr<CloudOutStream> out = openCloudOutStream(fileName);
  {
    VArchive ar(out.get(), fileName);
    writeHeader(ar, SlotFileVersion, slotDescription(), currentProfile.levelId);
    currentProfile.write(ar);
    if (players())
      players()->serializePlayerState(ar);
    if (!ar.Close()) {
      Vision::Error.Warning("Konnte das Savegame nicht anlegen!! %s", fileName);
      return false;
    }
  }
  return closeCloudOutStream(std::move(out));
}

// The list is read again and the callback fires even when there was no storage to delete from.
void TorvalenPlayerProfileManager::deleteSlot(int slot) {
  if (!isSlotIndex(slot))
    return;
  if (ISteamRemoteStorage* storage = SteamRemoteStorage())
    storage->FileDelete(slotFileName(slot, !isMultiplayerMode()).AsChar());
  readSlotList();
  Vantel::fireWithoutData(ProfileSlotsChangedCallback);
}

bool TorvalenPlayerProfileManager::lastSlotExists() const {
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  if (!storage || !isSlotIndex(globalProfile.lastSlot))
    return false;
  return storage->FileExists(slotFileName(globalProfile.lastSlot, !isMultiplayerMode()).AsChar());
}

// Without an achievement manager a zero version byte and kAchievementInts zeros take the record's
// place, so the file keeps a record for readGlobalFile to skip.
bool TorvalenPlayerProfileManager::saveGlobal() {
  std::unique_ptr<CloudOutStream> out = openCloudOutStream(globalFileName.AsChar());
  {
    VArchive ar(out.get(), globalFileName.AsChar());
    writeHeader(ar, GlobalFileVersion, globalDescription(), globalProfile.levelId);
    globalProfile.write(ar);
    if (gAchievementManager) {
      gAchievementManager->write(ar);
    } else {
      ar << std::uint8_t(0);
      for (int i = 0; i < kAchievementInts; ++i)
        ar << std::int32_t(0);
    }
    if (!ar.Close()) {
      Vision::Error.Warning("Konnte das Savegame nicht anlegen!! %s", globalFileName.AsChar());
      return false;
    }
  }
  return closeCloudOutStream(std::move(out));
}

// Runs at most once. The file is read into a copy, so a damaged global.sav leaves globalProfile at
// its defaults, and those defaults are then saved over the file once it has been kept aside.
void TorvalenPlayerProfileManager::loadGlobal() {
  if (globalLoaded)
    return;
  std::unique_ptr<VMemoryInStream> in = openCloudInStream(globalFileName.AsChar());
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  if (!in) {
    if (storage && storage->FileExists(globalFileName.AsChar())) {
      // There but unreadable: keep it aside before the defaults replace it.
      Vision::Error.Warning("Konnte das Savegame nicht laden!! %s", globalFileName.AsChar());
      keepAside(globalFileName.AsChar());
    }
    saveGlobal();
    globalLoaded = true;
    return;
  }
  VArchive ar(in.get(), globalFileName.AsChar());
  std::string error;
  TorvalenPlayerProfile read = globalProfile;
  if (!readGlobalFile(ar, read, error)) {
    Vision::Error.Warning("Konnte das Savegame nicht laden!! %s (%s)", globalFileName.AsChar(),
                          error.c_str());
    keepAside(globalFileName.AsChar());
    saveGlobal();
    globalLoaded = true;
    Vantel::fireWithoutData(GlobalProfileLoadedCallback);
    return;
  }
  globalProfile = std::move(read);
  globalLoaded = true;
  Vantel::fireWithoutData(GlobalProfileLoadedCallback);
}

// The time, description and difficulty from the header are read but not used. Version 0 files have
// no achievement record. profile is assigned only after every check has passed.
bool TorvalenPlayerProfileManager::readGlobalFile(VArchive& ar, TorvalenPlayerProfile& profile,
                                                  std::string& error) {
  std::uint8_t version = 0;
  std::int64_t time = 0;
  VString description;
  std::int32_t level = 0, difficulty = 0;
  ar >> version >> time >> description >> level >> difficulty;
  if (ar.hasError()) {
    error = "the file ends early";
    return false;
  }
  if (version > GlobalFileVersion) {
    error = "unknown version " + std::to_string(version);
    return false;
  }
  TorvalenPlayerProfile read = profile;
  if (!read.read(ar, error))
    return false;
  if (version > 0) {
    if (!TorvalenAchievementManager::skipRecord(ar)) {
      error = "the achievement record ends early";
      return false;
    }
  }
  if (!isOnChain(read.levelId)) {
    error = "level " + std::to_string(read.levelId) + " is not one of the game's levels";
    return false;
  }
  profile = std::move(read);
  return true;
}

// A client takes the level after the player manager's current level in place of its own profile's.
// The global profile advances only when next is exactly one global number past its furthest level.
// Example: if the global level is number 5 and next is number 6, it moves on, but replaying an
// early level whose next is number 3 leaves it alone. Returns false at the end of the chain, and
// the current level stays unchanged.
bool TorvalenPlayerProfileManager::advanceToNextLevel() {
  int next = followingLevel(currentProfile.levelId);
  if (netType() == VNT_Client && players())
    next = followingLevel(players()->getCurrentLevelID());
  if (players())
    players()->setCurrentLevelID(next);
  if (next != 0)
    currentProfile.levelId = next;
  const int globalNext = followingLevel(globalProfile.levelId);
  if (globalNext != 0 && next != 0 && globalNumber(next) == globalNumber(globalProfile.levelId) + 1)
    globalProfile.levelId = globalNext;
  return next != 0;
}

// Overwrites the stored record, so a slot profile holds the latest run rather than the best one.
void TorvalenPlayerProfileManager::setLevelScore(TorvalenPlayerProfile& profile, int levelId, float time,
                                                 int enemies, int score, int coins, int trophy,
                                                 int allCoinsCollected, int allEnemiesDefeated) {
  TorvalenLevelScore record;
  record.levelId = levelId;
  record.bestTime = time;
  record.enemiesDefeated = enemies;
  record.score = score;
  record.coinsCollected = coins;
  record.trophy = trophy;
  record.allCoinsCollected = allCoinsCollected;
  record.allEnemiesDefeated = allEnemiesDefeated;
  profile.setLevelScore(record);
}

void TorvalenPlayerProfileManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelLevelCompleteCallback)
    onLevelComplete(data);
  else if (data->m_pSender == &VantelPlayer::OnPlayerDied) {
    // A death after the level's results were taken (the buggy rolled on
    // past the finish) was not one of the level's.
    if (!players() || !players()->areLevelFiguresFrozen())
      currentProfile.playerDied = 1;
  }
  else if (data->m_pSender == &Vantel::VantelOnLevelInfoLoaded)
    onLevelInfoLoaded();
}

// Only a machine that is offline or the server records the run into the slot profile and saves the
// slot. Completing the last level deletes the slot instead of saving it. The global profile
// ignores levels past its furthest level: example, with the global level at number 4, completing
// number 6 returns before saveGlobal. Otherwise the run is merged with the stored best, and the
// global level moves on only when the story completes the furthest level itself.
void TorvalenPlayerProfileManager::onLevelComplete(IVisCallbackDataObject_cl* data) {
  auto* done = static_cast<VantelLevelCompleteCallbackDataObject*>(data);
  const bool story = players() && players()->getGameMode() == GameMode::Storymode;
  // A completion the outro trigger or a debug tool made up has no results
  // worth keeping: it never becomes a best time or a trophy.
  const bool madeUp = done->isOutro || done->time <= 0.0f;
  const int type = netType();
  if (type == VNT_None || type == VNT_Server) {
    if (!madeUp)
      setLevelScore(currentProfile, done->levelId, done->time, done->enemiesDefeated, done->score,
                    done->coinsCollected, done->rating, done->allCoinsCollected, done->allEnemiesDefeated);
    if (isSlotIndex(currentSlot) && story) {
      const SaveSlotInfo& info = slots[currentSlot];
      const VString fileName =
          info.fileName.IsEmpty() ? slotFileName(currentSlot, !isMultiplayerMode()) : info.fileName;
      if (levelInfo() && done->levelId == levelInfo()->getLastLevelID()) {
        deleteSlot(currentSlot);
        Vision::Error.Warning("Spiel wurde durchgespielt, habe das Savegame geloescht! ( %s )",
                              fileName.AsChar());
      } else {
        saveSlot(fileName.AsChar());
      }
    }
  }
  // Every machine keeps its own global profile.
  if (globalNumber(done->levelId) > globalNumber(globalProfile.levelId))
    return;
  if (!madeUp) {
    TorvalenLevelScore run;
    run.levelId = done->levelId;
    run.bestTime = done->time;
    run.enemiesDefeated = done->enemiesDefeated;
    run.score = done->score;
    run.coinsCollected = done->coinsCollected;
    run.trophy = done->rating;
    run.allCoinsCollected = done->allCoinsCollected;
    run.allEnemiesDefeated = done->allEnemiesDefeated;
    const TorvalenLevelScore* old = globalProfile.findScore(done->levelId);
    globalProfile.setLevelScore(TorvalenLevelScore::best(old ? *old : TorvalenLevelScore(), run));
  }
  // After the story's last level there is no level further on: the
  // furthest level stays the last one.
  const int next = followingLevel(globalProfile.levelId);
  if (story && done->levelId == globalProfile.levelId && !done->isOutro && next != 0)
    globalProfile.levelId = next;
  saveGlobal();
}

// Nothing changes without level info, a player manager or a known current level.
void TorvalenPlayerProfileManager::onLevelInfoLoaded() {
  VantelLevelInfoManager* info = levelInfo();
  if (!info || !players())
    return;
  const VantelLevelDescription* level = findLevel(players()->getCurrentLevelID());
  if (!level)
    return;
  // Integer values 7 to 9: the score budgets; 10 to 12: the gold budgets.
  for (int i = 0; i < 3; ++i) {
    info->scoreBudget[i] = 1000;
    info->goldBudget[i] = level->levelGold;
  }
}
