#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/DynArray_cl.h"
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "players/VantelCutsceneDescription.h"
#include "players/VantelLevelDescription.h"
#include "players/VantelLoadingScreenDescription.h"

class VChunkFile;
class VantelTorvalenDB;
class VisBaseEntity_cl;
class VantelLUALevelCallbacks;

// Knows the levels: the level chain, cut-scenes and loading screens from the
// game database (read once per Vantel::VantelOnInitDatabase), the current
// scene's level values (its 'INFO' chunk), the live enemies and the entities
// stopped in the current frame. The main program reads many members
// directly, so they are public and keep their order and widths.
class VantelLevelInfoManager : public IVisCallbackHandler_cl {
public:
  VantelLevelInfoManager();
  ~VantelLevelInfoManager() override;
  VantelLevelInfoManager(const VantelLevelInfoManager&) = delete;
  VantelLevelInfoManager& operator=(const VantelLevelInfoManager&) = delete;

  static VantelLevelInfoManager& GlobalManager() { return *sGlobalManager; }
  static VantelLevelInfoManager* sGlobalManager;

  // Largest level id + 1, largest cut-scene id + 1 (0 without cut-scenes),
  // of the tables the game's manager (sGlobalManager) read; 0 again once it
  // is deleted.
  static std::int32_t NUMBER_OF_LEVELS;
  static std::int32_t NUMBER_OF_CUTSCENES;

  // Entries by id; ids must be below the counts (no bounds check).
  const VantelLevelDescription& getLevelDescription(int id) const { return levels[id]; }
  const VantelCutsceneDescription& getCutsceneDescription(int id) const { return cutscenes[id]; }
  const VantelLoadingScreenDescription& getLoadingScreenDescription(int id) const {
    return loadingScreens[id];
  }
  int getLoadingScreenCount() const { return static_cast<int>(loadingScreens.size()); }
  int getStartingLevelID() const { return startingLevelId; }
  int getLastLevelID() const { return lastLevelId; }

  // a or b, whichever the chain from the starting level meets first (a is
  // tested first); 0 when neither is on the chain.
  int whichLevelIsFirst(int a, int b) const;
  // actId * 11 + (levelNumber, or 11 when it is 0) - 11.
  static int getGlobalLevelNumber(const VantelLevelDescription& level);

  // Level values to their defaults, enemies emptied, sums and counters 0.
  void resetLevelInfo();
  // First empty slot (growing when none is empty).
  void addEnemy(VisBaseEntity_cl* entity);
  // The live enemies within `radius`, nearest first, at most maxCount (of
  // two at exactly the same distance only the later one in list order).
  DynArray_cl<VisBaseEntity_cl*> getEnemiesInRange(float x, float y, float z, float radius,
                                                   int maxCount) const;
  // The nearest enemy within 999 units, or null.
  VisBaseEntity_cl* getNearestEnemy(float x, float y, float z) const;
  // Every live enemy strictly below the height dies (die type Any, no source).
  void killEnemiesBelowHeight(float height);
  void addStoppedEntity(VisBaseEntity_cl* entity);
  bool isStoppedEntity(const VisBaseEntity_cl* entity) const;

  // Reads the tables. Called on Vantel::VantelOnInitDatabase.
  void loadFromDatabase(VantelTorvalenDB& db);

  // The scene's 'INFO' chunk: version byte 0, the 12 ints, the 30 floats,
  // then dustTrailEffect. Reading sets the level values (difficulty 2 gets
  // no checkpoint shares), fires Vantel::VantelOnLevelInfoLoaded and sets
  // infoLoaded; a damaged chunk changes nothing and is reported. The open
  // chunk of `file` is read; writing starts and ends the chunk.
  static constexpr unsigned int INFO_CHUNK_ID = 0x494E464F;
  bool readInfoChunk(VChunkFile& file);
  void writeInfoChunk(VChunkFile& file) const;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The level values (the 'INFO' record): 12 ints, then 30 floats.
  std::int32_t enemyCount;
  std::int32_t reservedInts[3];
  std::int32_t coinCount;
  std::int32_t coinValue;
  std::int32_t scoreBudget[3];
  std::int32_t goldBudget[3];
  float torvalenBudget[3];
  float checkpointTorvalenShare[3];
  float checkpointGoldShare[3];
  float healthBudget[3];
  float timeStarLimits[4];
  float enemyStarShares[4];
  float coinStarShares[4];
  float scoreStarLimits[4];
  float reservedFloats[2];

  VString dustTrailEffect;
  bool infoLoaded = false;
  bool dustTrailSuppressed = false;

  std::vector<VantelLevelDescription> levels;
  std::int32_t startingLevelId = 0;
  std::int32_t lastLevelId = 0;
  std::vector<VantelCutsceneDescription> cutscenes;
  std::vector<VantelLoadingScreenDescription> loadingScreens;

  // The level being played (a level id; 0 before the first): set by the
  // level manager when it starts the current level. A scene load keeps it.
  std::int32_t currentLevelId = 0;
  VantelLUALevelCallbacks* levelCallbacks = nullptr;
  DynArray_cl<VisBaseEntity_cl*> enemies;
  DynArray_cl<VisBaseEntity_cl*> stoppedEntities;

  float checkpointTorvalenFactorSum = 0.0f;
  float checkpointGoldFactorSum = 0.0f;
  float enemyScoreFactorSum = 0.0f;
  float enemyGoldFactorSum = 0.0f;
  float enemyTorvalenFactorSum = 0.0f;
  float checkpointHealthFactorSum = 0.0f;
  std::int32_t lostAiCount = 0;

private:
  bool loadLoadingScreens(VantelTorvalenDB& db);
  bool loadLevels(VantelTorvalenDB& db);
  void loadCutscenes(VantelTorvalenDB& db);
};
