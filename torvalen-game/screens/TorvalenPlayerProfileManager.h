#pragma once
#include <cstdint>
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/core/VisCallback_cl.h"
#include "screens/TorvalenPlayerProfile.h"

class VArchive;
struct VantelLevelDescription;

// One save slot as the slot list shows it.
struct SaveSlotInfo {
  int levelId = 0;
  VString description;
  VString fileName; // empty for an empty slot
  std::int64_t saveTime = 0;
  int difficulty = 0;
};

// The player's progress in the user's remote storage: five single-player
// and five multiplayer save slots (one playthrough each: its profile and the
// player manager's state) and the global profile in "global.sav" (furthest
// level, last single-player slot, best results, achievements). Every
// completed level is recorded in the slot and merged into the global
// profile.
//
// Files are read whole before anything changes: a damaged, truncated or
// foreign file is refused with a warning that names it and changes neither
// the live players nor the profiles.
class TorvalenPlayerProfileManager : public IVisCallbackHandler_cl {
public:
  static constexpr int SlotCount = 5;
  static constexpr std::uint8_t SlotFileVersion = 0;
  static constexpr std::uint8_t GlobalFileVersion = 2;
  // Descriptions longer than this are cut when read back.
  static constexpr int MaxDescriptionLength = 160;

  TorvalenPlayerProfileManager();
  ~TorvalenPlayerProfileManager() override;
  TorvalenPlayerProfileManager(const TorvalenPlayerProfileManager&) = delete;
  TorvalenPlayerProfileManager& operator=(const TorvalenPlayerProfileManager&) = delete;

  // Refreshes the five slot infos of the current mode (multiplayer while
  // the global state Multiplayer is set).
  void readSlotList();
  // Loads a slot file into the current profile and the player manager;
  // false (nothing changed) when the file is missing or does not read
  // cleanly.
  bool loadSlot(int slot, bool singlePlayer);
  // Whether the slot file exists and would load (nothing changes).
  bool canLoadSlot(int slot, bool singlePlayer) const;
  // Starts a playthrough in the slot; its file is replaced at once.
  void newSlot(int slot, bool keepProfile);
  bool saveSlot(const char* fileName);
  void deleteSlot(int slot);
  bool lastSlotExists() const;
  bool saveGlobal();
  void loadGlobal();
  // Moves the profiles on along the level chain; false at its end.
  bool advanceToNextLevel();
  static void setLevelScore(TorvalenPlayerProfile& profile, int levelId, float time, int enemies, int score,
                            int coins, int trophy, int allCoinsCollected, int allEnemiesDefeated);

  // "saves/slot<n>_SP.sav" or "..._MP.sav".
  VString slotFileName(int slot, bool singlePlayer) const;
  const VString& getGlobalFileName() const { return globalFileName; }
  const SaveSlotInfo& getSlotInfo(int slot) const { return slots[slot]; }
  int getCurrentSlot() const { return currentSlot; }
  bool isGlobalLoaded() const { return globalLoaded; }

  int GetCallbackSortingKey(VisCallback_cl* callback) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VString saveFolderPrefix;
  VString globalFileName;
  SaveSlotInfo slots[SlotCount];
  TorvalenPlayerProfile currentProfile;
  TorvalenPlayerProfile globalProfile;
  int currentSlot = -1;
  bool globalLoaded = false;

  struct SlotContents {
    std::int64_t saveTime = 0;
    VString description;
    int levelId = 0;
    int difficulty = 0;
    TorvalenPlayerProfile profile;
  };
  // Reads a slot file up to (not including) the player state: the header,
  // and with `wholeProfile` the checked difficulty and profile. False with
  // the reason in `error`.
  static bool readSlotHead(VArchive& ar, SlotContents& contents, bool wholeProfile, std::string& error);
  // Reads the global file into `profile` (only when all of it reads and its
  // level is one of the game's); false with the reason in `error`.
  static bool readGlobalFile(VArchive& ar, TorvalenPlayerProfile& profile, std::string& error);

private:
  bool isSlotIndex(int slot) const { return slot >= 0 && slot < SlotCount; }
  bool isMultiplayerMode() const;
  void onLevelComplete(IVisCallbackDataObject_cl* data);
  void onLevelInfoLoaded();
  VString slotDescription() const;
  VString globalDescription() const;
};

// The one profile manager while the game manager lives.
extern TorvalenPlayerProfileManager* gProfileManager;
// Fired after the slot list was read again because slots changed, and when
// global.sav has been read. No data.
extern VisCallback_cl ProfileSlotsChangedCallback;
extern VisCallback_cl GlobalProfileLoadedCallback;

// The level of that id, or null when the id names none.
const VantelLevelDescription* findLevel(int levelId);
