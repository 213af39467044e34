#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "players/PlayerGlobalState.h"
#include "players/PlayerLevelState.h"
#include "players/PlayerNumber.h"

// The game's single owner of player data. Player records, spawning and the
// shop come with the player manager.
class VantelPlayerManager : public IVisCallbackHandler_cl {
public:
  VantelPlayerManager();
  ~VantelPlayerManager() override;
  VantelPlayerManager(const VantelPlayerManager&) = delete;
  VantelPlayerManager& operator=(const VantelPlayerManager&) = delete;

  static VantelPlayerManager& GlobalManager() { return *sGlobalManager; }
  static VantelPlayerManager* sGlobalManager;

  static bool wasGlobalManagerCreated() { return sGlobalManager != nullptr; }
  // Level completion is handled before listeners with the default key.
  int GetCallbackSortingKey(VisCallback_cl* callback) override;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Records of player 0 or 1 (any other number reads player 1's).
  const PlayerLevelState& getPlayerLevelState(PlayerNumber::Enum player) const {
    return m_levelStates[player == PlayerNumber::Player2 ? 1 : 0];
  }
  const PlayerGlobalState& getPlayerGlobalState(PlayerNumber::Enum player) const {
    return m_globalStates[player == PlayerNumber::Player2 ? 1 : 0];
  }
  void setPlayerLevelState(PlayerNumber::Enum player, const PlayerLevelState& state) {
    m_levelStates[player == PlayerNumber::Player2 ? 1 : 0] = state;
  }
  void setPlayerGlobalState(PlayerNumber::Enum player, const PlayerGlobalState& state) {
    m_globalStates[player == PlayerNumber::Player2 ? 1 : 0] = state;
  }
  // Furthest smoothed track progress of the players in this level.
  float getMaximumProgress() const { return m_maximumProgress; }
  void setMaximumProgress(float progress) { m_maximumProgress = progress; }

private:
  PlayerLevelState m_levelStates[2];
  PlayerGlobalState m_globalStates[2];
  float m_maximumProgress = 0.0f;
};
