#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/VisBaseEntity_cl.h"

class VisVariableList_cl;

// An enemy spawn point on the track. When the players' furthest progress
// passes it, its script hears "OnPlayerProgress" with everything needed to
// create the enemy (type, behaviour, front or behind, offset, reward factors,
// count). Fires once per level, on the host or without network only, on the
// difficulties it is enabled for; its reward factors always join the level's
// sums while it is active.
class VantelTriggerEnemyOnPlayerProgress : public VisBaseEntity_cl, public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelTriggerEnemyOnPlayerProgress)
public:
  static constexpr int BEHAVIOUR_KEY_COUNT = 4;
  static constexpr int ENEMY_TYPE_KEY_COUNT = 39;

  VantelTriggerEnemyOnPlayerProgress();
  ~VantelTriggerEnemyOnPlayerProgress() override;

  static void VantelTriggerEnemyOnPlayerProgress_BuildVarList(VisVariableList_cl* vars);
  // Fills the key tables (once, at engine start).
  static void initKeyTables();
  // The key of an index, or "" out of range.
  static const char* getEnemyTypeIconFromKey(int key);
  static const char* getBehaviourIconFromKey(int key);

  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
  void InitFunction() override;
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void tick();
  void addFactorsToLevel();

  float getProgress() const { return m_progress; }
  bool isDone() const { return m_done; }

  std::int32_t mVisibility = 0; // 0 global, 1 layer
  BOOL mActive = TRUE;
  BOOL mTriggerOnEasy = TRUE;
  BOOL mTriggerOnNormal = TRUE;
  BOOL mTriggerOnHard = TRUE;
  std::int32_t mEnemyCount = 1;
  float mLevelProgress = 0.0f;
  float mFrontBackOffsetScreenrelative = 0.0f;
  std::int32_t mIcon = 25; // racingtub_lvl1
  std::int32_t mFrontBack = 0;
  std::int32_t mBehaviour = 0;
  float mScoreFactor = 1.0f;
  float mTorvalenFactor = 1.0f;
  float mGoldFactor = 1.0f;

private:
  void finish();
  bool enabledOnDifficulty() const;

  float m_progress = 999.0f;
  float m_lateral = 0.0f;
  bool m_done = false;
  bool m_exporting = false;
};
