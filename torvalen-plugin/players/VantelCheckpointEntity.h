#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/world/VisBaseEntity_cl.h"

class VantelLevelInfoManager;
class VisVariableList_cl;

// A checkpoint on the track. When a player's track progress passes the
// checkpoint's own progress it counts once for that player: checkpoint
// counter and time, the level script's "OnCheckpoint", sound, HUD message
// and a row of reward pick-ups (torvalen, gold, health) across the track.
class VantelCheckpointEntity : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelCheckpointEntity)
public:
  VantelCheckpointEntity();
  ~VantelCheckpointEntity() override;

  static void VantelCheckpointEntity_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The rewards one player gets here at a difficulty (0, 1 or 2; others get
  // nothing), from the level's budgets, shares and factor sums.
  struct Rewards {
    float torvalen = 0.0f;
    float gold = 0.0f;
    float health = 0.0f;
  };
  Rewards computeRewards(const VantelLevelInfoManager& levels, int difficulty) const;

  // One game tick with the frame's time step.
  void tick(float dt);
  // Adds this checkpoint's factors to the level's sums (level loading finished).
  void addFactorsToLevel();

  float getProgress() const { return m_progress; }
  bool hasPassed(int player) const { return m_passed[player]; }
  float getClock() const { return m_clock; }

  // Editor values.
  float mGoldZeit = 15.0f;
  std::int32_t mGoldScore = 300;
  float mSilberZeit = 25.0f;
  std::int32_t mSilberScore = 200;
  float mBronzeZeit = 35.0f;
  std::int32_t mBronzeScore = 100;
  std::int32_t mMessageStringID = 269;
  VString mTorvalenPrefab;
  std::int32_t mAmountOfTorvalenPills = 10;
  float mTorvalenFactor = 1.0f;
  VString mGoldPrefab = "prefabs/collectables/coin_collected.vprefab";
  std::int32_t mAmountOfGoldPickups = 10;
  float mGoldFactor = 1.0f;
  VString mHealthPrefab = "prefabs/collectables/health_fromEnemy.vprefab";
  std::int32_t mAmountOfHealthPickups = 5;
  float mHealthFactor = 1.0f;
  float mCollectablesSpawnWidth = 40.0f;
  float mCollectablesAdditionalVelocity = 50.0f;

private:
  void placeOnTrack(bool warn);
  void pass(int player);
  void spawnRow(const VString& prefab, int count, float torvalen, float gold, float health, int player);

  float m_clock = 0.0f;
  float m_progress = -1.0f;
  bool m_passed[2] = {false, false};
  bool m_ticking = false;
};
