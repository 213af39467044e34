#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "framework/VantelOnDieInterface.h"

class VantelLevelInfoManager;
class VisVariableList_cl;

// Shares the level's score, torvalen and gold budgets out over its rewarding
// enemies: when its enemy dies, the killer gets the enemy's share of the
// score at once and the shares of torvalen and gold as pick-ups that fly to
// it. An enemy's share is its weight over the sum of the weights of all
// rewarding enemies of the level.
class VantelAddScoreOnDie : public IVObjectComponent,
                            public VantelBaseComponent,
                            public VantelOnDieInterface,
                            public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelAddScoreOnDie)
public:
  VantelAddScoreOnDie() = default;
  ~VantelAddScoreOnDie() override;

  static void VantelAddScoreOnDie_BuildVarList(VisVariableList_cl* vars);

  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  void Serialize(VArchive& ar) override;

  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void onDie(int dieType, int source) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void setFactors(float score, float torvalen, float gold) {
    mScoreFactor = score;
    mTorvalenFactor = torvalen;
    mGoldFactor = gold;
  }

  // The enemy's amounts of score, torvalen and gold at a difficulty.
  struct Amounts {
    float score = 0.0f;
    float torvalen = 0.0f;
    float gold = 0.0f;
  };
  Amounts computeAmounts(const VantelLevelInfoManager& levels, int difficulty) const;

  bool isPaid() const { return m_paid; }
  bool countsAsKill() const { return m_countsAsKill; }
  // The player who gets the next kill that no player made (0 at start).
  static int sNoKillerToggle;

  float mScoreFactor = 1.0f;
  float mTorvalenFactor = 1.0f;
  float mGoldFactor = 1.0f;
  std::int32_t mAmountOfTorvalenPills = 1;
  std::int32_t mAmountOfGoldPickups = 1;
  VString mTorvalenPrefab;
  VString mGoldPrefab = "prefabs/collectables/coin_collected.vprefab";

private:
  VantelBaseEntity* m_owner = nullptr;
  bool m_countsAsKill = false;
  bool m_paid = false;
  bool m_registered = false;
};
