#pragma once
#include "engine/core/VString.h"
#include "framework/VantelStateHolder.h"

// Music that follows the global states: nine local music states, each with a
// cue name. Starting and stopping the cues comes with the sound manager.
class VantelStateMusic : public VantelStateHolder {
public:
  VantelStateMusic();
  ~VantelStateMusic() override = default;

  static VantelStateMusic& GlobalManager() { return *sGlobalManager; }
  static VantelStateMusic* sGlobalManager;

  void setLocalState(int localState) override;
  int getCurrentLocalState() const { return m_currentLocalState; }
  const VString& getCueName(int localState) const { return m_cueNames[localState]; }

private:
  VString m_cueNames[9];
  int m_currentLocalState = 7; // "keep whatever plays", so the first choice always acts
};
