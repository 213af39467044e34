/*
 * Holds the game database's level chain, loading screens and cut-scenes, and the per-scene level
 * values (budgets, shares, star limits) that travel in the scene's 'INFO' chunk. On
 * Vantel::VantelOnInitDatabase it loads loading screens, then levels, then cut-scenes, which need
 * the levels to store their before and after ids. OnBeforeSceneLoaded resets the scene values;
 * loading the chunk fills them and fires VantelOnLevelInfoLoaded, and saving writes them unless
 * the scene's source brings the chunk. Enemies added with addEnemy serve the range and kill
 * queries; the stopped-entity list is emptied before each render.
 */
#include "players/VantelLevelInfoManager.h"
#include "framework/VantelDatabaseQueries.h"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/Vision.h"
#include "engine/scene/VCustomSceneChunkDataObject.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelDatabaseCallbackDataObject.h"
#include "framework/VantelDatabaseStatement.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelTorvalenDB.h"

VantelLevelInfoManager* VantelLevelInfoManager::sGlobalManager = nullptr;
// Set by loadLevels to the highest level id plus one; zeroed when the global manager is destroyed.
std::int32_t VantelLevelInfoManager::NUMBER_OF_LEVELS = 0;
std::int32_t VantelLevelInfoManager::NUMBER_OF_CUTSCENES = 0;

namespace {
// Ids index arrays: a row outside this range is a broken row, not a reason
// to allocate gigabytes.
constexpr sqlite3_int64 kMaxTableId = 65535;

bool isLive(const VisBaseEntity_cl* e) {
  // Entities being removed count as absent for queries and kills.
  return e && !e->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
}

// DamageType::Any and "nobody" as the source.
constexpr int kDieTypeAny = 5;
constexpr int kNoSource = 2;

// Checks the sign before the size_t cast, so negative ids fail instead of wrapping.
bool idInRange(sqlite3_int64 id, std::size_t count) {
  return id >= 0 && static_cast<std::size_t>(id) < count;
}
} // namespace

VantelLevelInfoManager::VantelLevelInfoManager() {
  Vision::Callbacks.OnCustomChunkSerialization.RegisterCallback(this);
  Vision::Callbacks.OnBeforeSceneLoaded.RegisterCallback(this);
  Vantel::VantelOnInitDatabase.RegisterCallback(this);
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  Vision::Callbacks.OnFrameUpdatePreRender.RegisterCallback(this);
  // Starts from defaults so the values exist before any chunk is read.
  resetLevelInfo();
}

VantelLevelInfoManager::~VantelLevelInfoManager() {
  Vision::Callbacks.OnCustomChunkSerialization.DeregisterCallback(this);
  Vision::Callbacks.OnBeforeSceneLoaded.DeregisterCallback(this);
  Vantel::VantelOnInitDatabase.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  Vision::Callbacks.OnFrameUpdatePreRender.DeregisterCallback(this);
  // The counts describe the game's tables, this manager's: a later run of the
  // plug-in in this process must not take them for its own (it has read no
  // levels yet).
  if (sGlobalManager == this) {
    NUMBER_OF_LEVELS = 0;
    NUMBER_OF_CUTSCENES = 0;
  }
}

void VantelLevelInfoManager::resetLevelInfo() {
  enemyCount = 0;
  for (auto& v : reservedInts)
    v = 0;
  coinCount = 0;
  coinValue = 0;
  for (int d = 0; d < 3; ++d) {
    scoreBudget[d] = 0;
    goldBudget[d] = 0;
    torvalenBudget[d] = 0.0f;
    healthBudget[d] = 0.0f;
  }
  // Default shares per difficulty are 0.5, 0.35 and 0.25; a read chunk replaces them and zeroes
  // difficulty 2.
  const float shares[3] = {0.5f, 0.35f, 0.25f};
  for (int d = 0; d < 3; ++d) {
    checkpointTorvalenShare[d] = shares[d];
    checkpointGoldShare[d] = shares[d];
  }
  for (int s = 0; s < 4; ++s) {
    timeStarLimits[s] = 0.0f;
    enemyStarShares[s] = 0.0f;
    coinStarShares[s] = 0.0f;
    scoreStarLimits[s] = 0.0f;
  }
  reservedFloats[0] = reservedFloats[1] = 0.0f;
  enemies.Reset();
  infoLoaded = false;
  checkpointTorvalenFactorSum = 0.0f;
  checkpointGoldFactorSum = 0.0f;
  enemyScoreFactorSum = 0.0f;
  enemyGoldFactorSum = 0.0f;
  enemyTorvalenFactorSum = 0.0f;
  checkpointHealthFactorSum = 0.0f;
  lostAiCount = 0;
}

// Walks the chain from startingLevelId and returns whichever of a and b comes first, or 0 if
// neither is on it; the seen set ends a cyclic chain and the range check ends a chain pointing
// past the table.
int VantelLevelInfoManager::whichLevelIsFirst(int a, int b) const {
  std::set<int> seen;
  for (int id = startingLevelId; id != 0 && idInRange(id, levels.size()) && seen.insert(id).second;
       id = levels[id].followingLevelId) {
    if (id == a)
      return a;
    if (id == b)
      return b;
  }
  return 0;
}

int VantelLevelInfoManager::getGlobalLevelNumber(const VantelLevelDescription& level) {
  // Example: act 2 level 3 gives 22 + 3 - 11 = 14; level number 0 counts as 11, so act 1 level 0
  // gives 11.
  return level.actId * 11 + (level.levelNumber != 0 ? level.levelNumber : 11) - 11;
}

void VantelLevelInfoManager::addEnemy(VisBaseEntity_cl* entity) {
  enemies[enemies.GetFreePos()] = entity;
}

DynArray_cl<VisBaseEntity_cl*> VantelLevelInfoManager::getEnemiesInRange(float x, float y, float z,
                                                                         float radius, int maxCount) const {
  // The map keyed by squared distance yields enemies nearest first; of several at exactly the same
  // distance only the last one found is kept.
  std::map<float, VisBaseEntity_cl*> byDistance;
  for (int i = 0; i < enemies.GetSize(); ++i) {
    VisBaseEntity_cl* e = enemies.Get(i);
    if (!isLive(e))
      continue;
    const hkvVec3& p = e->GetPosition();
    const float d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
    // Inclusive comparison on squares, so no square root is needed.
    if (d2 <= radius * radius)
      byDistance[d2] = e;
  }
  DynArray_cl<VisBaseEntity_cl*> result;
  int n = 0;
  for (const auto& [d2, e] : byDistance) {
    if (n >= maxCount)
      break;
    result[n++] = e;
  }
  return result;
}

VisBaseEntity_cl* VantelLevelInfoManager::getNearestEnemy(float x, float y, float z) const {
  // Only enemies within 999 units are considered; the result is element 0 of that list.
  return getEnemiesInRange(x, y, z, 999.0f, 1).Get(0);
}

void VantelLevelInfoManager::killEnemiesBelowHeight(float height) {
  for (int i = 0; i < enemies.GetSize(); ++i) {
    VisBaseEntity_cl* e = enemies.Get(i);
    // Only live VantelBaseEntity enemies strictly below the height are killed.
    if (!isLive(e) || !(e->GetPosition().z < height) || !e->IsOfType(VantelBaseEntity::GetClassTypeId()))
      continue;
    VantelOnDieInterfaceCaller* onDie = nullptr;
    // An enemy whose compound interface has no on-die caller is left alive.
    if (VantelCompoundInterface::tryGetInterfaceCaller(
            static_cast<VantelBaseEntity*>(e)->getCompoundInterface(), onDie))
      onDie->callOnDie(kDieTypeAny, kNoSource);
  }
}

void VantelLevelInfoManager::addStoppedEntity(VisBaseEntity_cl* entity) {
  stoppedEntities[stoppedEntities.GetFreePos()] = entity;
}

bool VantelLevelInfoManager::isStoppedEntity(const VisBaseEntity_cl* entity) const {
  // Linear scan; the list only holds entities added since the last OnFrameUpdatePreRender emptied
  // it.
  if (!entity)
    return false;
  for (int i = 0; i < stoppedEntities.GetSize(); ++i) {
    if (stoppedEntities.Get(i) == entity)
      return true;
  }
  return false;
}

bool VantelLevelInfoManager::loadLoadingScreens(VantelTorvalenDB& db) {
  sqlite3_int64 maxId = 0;
  if (!readMaxDatabaseId(db, VantelDatabaseQueries::MaxLoadingScreenId, maxId) || maxId < 0 ||
      maxId > kMaxTableId) {
    // Returning false stops loadFromDatabase before levels and cut-scenes.
    Vision::Error.FatalError(
        "Der VantelLevelInfoManager konnte keine LoadingScreens aus der Datenbank lesen!!");
    return false;
  }
  // Ids index the vector directly, hence maxId + 1 entries.
  loadingScreens.assign(static_cast<std::size_t>(maxId + 1), VantelLoadingScreenDescription());

  VantelDatabaseStatement textIds(db, VantelDatabaseQueries::ScreenTextIds);
  VantelDatabaseStatement texts(db, VantelDatabaseQueries::ScreenText);
  VantelDatabaseStatement screens(db, VantelDatabaseQueries::Screens);
  while (screens.step()) {
    sqlite3_int64 id = screens.integer64(0);
    if (!idInRange(id, loadingScreens.size())) {
      Vision::Error.Warning("VantelLevelInfoManager: loading screen id %lld is not a valid id and is ignored",
                            static_cast<long long>(id));
      continue;
    }
    VantelLoadingScreenDescription& screen = loadingScreens[static_cast<std::size_t>(id)];
    screen.backgroundImage = screens.text(1);
    // For each screen the text-id rows are walked and each text row fetched by id; only the first
    // row per id is used.
    textIds.rebind(id);
    while (textIds.step()) {
      texts.rebind(textIds.integer64(0));
      if (texts.step()) {
        VantelLoadingScreenText t;
        t.descriptionStringID = texts.integer(0);
        t.alignment = texts.integer(3);
        t.posX = static_cast<float>(texts.integer(1));
        t.posY = static_cast<float>(texts.integer(2));
        screen.texts.push_back(t);
      }
    }
  }
  return true;
}

bool VantelLevelInfoManager::loadLevels(VantelTorvalenDB& db) {
  sqlite3_int64 maxId = 0;
  if (!readMaxDatabaseId(db, VantelDatabaseQueries::MaxLevelId, maxId) || maxId < 0 || maxId > kMaxTableId) {
    Vision::Error.FatalError("Der VantelLevelInfoManager konnte nicht auf die Datenbank zugreifen!");
    return false;
  }
  // Covers every id up to the highest, including levels off the chain, which keep their defaults.
  NUMBER_OF_LEVELS = static_cast<std::int32_t>(maxId + 1);
  levels.assign(static_cast<std::size_t>(NUMBER_OF_LEVELS), VantelLevelDescription());

  {
    VantelDatabaseStatement start(db, VantelDatabaseQueries::StartingLevel);
    // Without a starting level row the id is 0 and the loop below reads nothing.
    startingLevelId = start.step() ? start.integer(0) : 0;
  }
  lastLevelId = 0;

  VantelDatabaseStatement level(db, VantelDatabaseQueries::Level);
  VantelDatabaseStatement screens(db, VantelDatabaseQueries::LevelScreens);
  std::set<int> visited;
  // n is the position in the chain from 1. Example: n = 2 gives levelGold 500 and goldBudget
  // trunc(500 × 2^0.7 ≈ 812.25) = 812.
  int n = 1;
  for (int id = startingLevelId; id != 0;) {
    if (!visited.insert(id).second) {
      // Cut the chain where it would repeat, so that nobody who walks it
      // later loops for ever.
      Vision::Error.Warning(
          "VantelLevelInfoManager: die Levelkette ist zyklisch (Level %i folgt erneut), sie endet "
          "bei Level %i",
          id, lastLevelId);
      // lastLevelId is the last level read, so its link back into the chain is cut.
      levels[static_cast<std::size_t>(lastLevelId)].followingLevelId = 0;
      break;
    }
    level.rebind(id);
    // Stops at a level without a row or outside the table; the previous level keeps its
    // followingLevelId.
    if (!level.step() || !idInRange(id, levels.size()))
      break;
    VantelLevelDescription& d = levels[static_cast<std::size_t>(id)];
    d.relativeFilename = level.text(0);
    d.descriptionStringID = level.integer(1);
    d.worldmapX = level.integer(2);
    d.worldmapY = level.integer(3);
    d.actId = level.integer(4);
    d.followingLevelId = level.integer(5);
    d.isLevelType2 = level.integer(6) == 2;
    d.levelNumber = level.integer(7);
    d.balancingBuggyId = level.integer(9);
    d.balancingPrimaryId = level.integer(10);
    d.balancingSecondaryId = level.integer(11);
    d.balancingRamId = level.integer(12);
    d.id = id;
    d.levelGold = static_cast<std::int32_t>(250.0f * static_cast<float>(n));
    d.goldBudget =
        static_cast<std::int32_t>(static_cast<float>(d.levelGold) * std::pow(static_cast<float>(n), 0.7f));
    ++n;
    d.possibleLoadingScreens.clear();
    screens.rebind(id);
    while (screens.step())
      d.possibleLoadingScreens.push_back(screens.integer(0));
    lastLevelId = id;
    id = d.followingLevelId;
  }
  return true;
}

void VantelLevelInfoManager::loadCutscenes(VantelTorvalenDB& db) {
  sqlite3_int64 maxId = 0;
  if (!readMaxDatabaseId(db, VantelDatabaseQueries::MaxCutsceneId, maxId) || maxId < 0 ||
      maxId > kMaxTableId) {
    // A missing cut-scene table is only a warning, unlike loading screens and levels, so the level
    // chain stays loaded.
    Vision::Error.Warning("Keine Cutscenes in der Datenbank gefunden!");
    NUMBER_OF_CUTSCENES = 0;
    cutscenes.clear();
    return;
  }
  NUMBER_OF_CUTSCENES = static_cast<std::int32_t>(maxId + 1);
  cutscenes.assign(static_cast<std::size_t>(NUMBER_OF_CUTSCENES), VantelCutsceneDescription());
  VantelDatabaseStatement rows(db, VantelDatabaseQueries::Cutscenes);
  while (rows.step()) {
    sqlite3_int64 id = rows.integer64(0);
    if (!idInRange(id, cutscenes.size()))
      continue;
    cutscenes[static_cast<std::size_t>(id)].relativeFilename = rows.text(1);
    cutscenes[static_cast<std::size_t>(id)].descriptionStringID = rows.integer(2);
    const int before = rows.integer(3);
    const int after = rows.integer(4);
    // Each row names the level it plays before and the level it plays after; 0 means none. If two
    // cut-scenes name the same level and side, the later row wins.
    for (auto [levelId, field] : {std::pair{before, &VantelLevelDescription::cutsceneBeforeId},
                                  std::pair{after, &VantelLevelDescription::cutsceneAfterId}}) {
      if (levelId == 0)
        continue;
      if (!idInRange(levelId, levels.size())) {
        Vision::Error.Warning("VantelLevelInfoManager: Cutscene %lld verweist auf das unbekannte Level %i",
                              static_cast<long long>(id), levelId);
        continue;
      }
      levels[static_cast<std::size_t>(levelId)].*field = static_cast<std::int32_t>(id);
    }
  }
}

void VantelLevelInfoManager::loadFromDatabase(VantelTorvalenDB& db) {
  if (!loadLoadingScreens(db))
    return;
  if (!loadLevels(db))
    return;
  loadCutscenes(db);
}

namespace {
// The 42 level values in chunk order.
struct LevelValues {
  // The counts here are the chunk layout: gather, scatter, readInfoChunk and writeInfoChunk all
  // walk these arrays in the same order.
  std::int32_t ints[12];
  // 4 groups of 3 per difficulty, 4 groups of 4 per star, and the 2 reserved floats make 30.
  float floats[30];
};

void gather(const VantelLevelInfoManager& m, LevelValues& v) {
  std::int32_t* i = v.ints;
  *i++ = m.enemyCount;
  for (std::int32_t r : m.reservedInts)
    *i++ = r;
  *i++ = m.coinCount;
  *i++ = m.coinValue;
  for (std::int32_t s : m.scoreBudget)
    *i++ = s;
  for (std::int32_t g : m.goldBudget)
    *i++ = g;
  float* f = v.floats;
  for (const float* group :
       {m.torvalenBudget, m.checkpointTorvalenShare, m.checkpointGoldShare, m.healthBudget}) {
    for (int d = 0; d < 3; ++d)
      *f++ = group[d];
  }
  for (const float* group : {m.timeStarLimits, m.enemyStarShares, m.coinStarShares, m.scoreStarLimits}) {
    for (int s = 0; s < 4; ++s)
      *f++ = group[s];
  }
  *f++ = m.reservedFloats[0];
  *f++ = m.reservedFloats[1];
}

void scatter(const LevelValues& v, VantelLevelInfoManager& m) {
  const std::int32_t* i = v.ints;
  m.enemyCount = *i++;
  for (std::int32_t& r : m.reservedInts)
    r = *i++;
  m.coinCount = *i++;
  m.coinValue = *i++;
  for (std::int32_t& s : m.scoreBudget)
    s = *i++;
  for (std::int32_t& g : m.goldBudget)
    g = *i++;
  const float* f = v.floats;
  for (float* group : {m.torvalenBudget, m.checkpointTorvalenShare, m.checkpointGoldShare, m.healthBudget}) {
    for (int d = 0; d < 3; ++d)
      group[d] = *f++;
  }
  for (float* group : {m.timeStarLimits, m.enemyStarShares, m.coinStarShares, m.scoreStarLimits}) {
    for (int s = 0; s < 4; ++s)
      group[s] = *f++;
  }
  m.reservedFloats[0] = *f++;
  m.reservedFloats[1] = *f++;
}
} // namespace

bool VantelLevelInfoManager::readInfoChunk(VChunkFile& file) {
  // Read everything first: a damaged chunk must not leave half-set values.
  LevelValues values;
  VString dustTrail;
  // The version byte is read but its value is not used.
  std::uint8_t version = 0;
  bool ok = file.ReadChar(version);
  for (std::int32_t& v : values.ints)
    ok = ok && file.ReadInt(v);
  for (float& v : values.floats)
    ok = ok && file.ReadFloat(v);
  ok = ok && file.ReadString(dustTrail);
  // HasError also catches file errors that the single reads did not report.
  if (!ok || file.HasError()) {
    Vision::Error.Warning(
        "VantelLevelInfoManager: the level information (chunk 'INFO') of '%s' is damaged and is "
        "ignored",
        file.getName());
    return false;
  }
  scatter(values, *this);
  dustTrailEffect = dustTrail;
  // On the third difficulty the checkpoints give no torvalen and no gold.
  checkpointTorvalenShare[2] = 0.0f;
  checkpointGoldShare[2] = 0.0f;
  // Fired before infoLoaded is set, so listeners still see it false.
  Vantel::fireWithoutData(Vantel::VantelOnLevelInfoLoaded);
  infoLoaded = true;
  return true;
}

void VantelLevelInfoManager::writeInfoChunk(VChunkFile& file) const {
  LevelValues values;
  gather(*this, values);
  file.StartChunk(INFO_CHUNK_ID);
  // Version 0; what follows must match readInfoChunk's read order.
  file.WriteChar(0);
  for (std::int32_t v : values.ints)
    file.WriteInt(v);
  for (float v : values.floats)
    file.WriteFloat(v);
  file.WriteString(dustTrailEffect.AsChar());
  file.EndChunk();
}

void VantelLevelInfoManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vision::Callbacks.OnCustomChunkSerialization) {
    auto* chunk = static_cast<VCustomSceneChunkDataObject*>(data);
    // Only the INFO chunk is claimed when loading; other chunks are left to other handlers.
    if (chunk->IsLoading() && chunk->m_iChunkID == INFO_CHUNK_ID) {
      chunk->m_bProcessed = true;
      readInfoChunk(chunk->m_File);
    } else if (chunk->IsSaving()) {
      // Level values the scene's source brings win over the ones held here.
      if (!chunk->IsAuthored(INFO_CHUNK_ID))
        writeInfoChunk(chunk->m_File);
      // Marked processed on every save, including when the authored chunk is kept.
      chunk->m_bProcessed = true;
    }
    return;
  }
  if (data->m_pSender == &Vantel::VantelOnInitDatabase) {
    if (VantelTorvalenDB* db = static_cast<VantelDatabaseCallbackDataObject*>(data)->mDatabase)
      loadFromDatabase(*db);
  } else if (data->m_pSender == &Vision::Callbacks.OnBeforeSceneLoaded) {
    // Resetting before each scene keeps values of the previous scene out of a scene without an
    // INFO chunk.
    resetLevelInfo();
  } else if (data->m_pSender == &Vision::Callbacks.OnFrameUpdatePreRender) {
    // Emptied every frame, so isStoppedEntity only sees entities added since the last render.
    stoppedEntities.Reset();
  } else if (data->m_pSender == &Vantel::VantelLevelCompleteCallback) {
    // lostAiCount is zeroed with the other level values by resetLevelInfo.
    Vision::Error.SystemMessage("Lost KIs: %i", lostAiCount);
  }
}
