#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/scene/VSceneLoader.h"
#include "framework/VantelStateHolder.h"

// Chooses the scene for the current global states and loads it: the splash
// scene during the intro, the empty scene behind the menus, the shop hub of
// the current act, the cut-scenes before and after a level, the level and
// the outro. A state change only records the scene; the load happens on the
// next Vantel::VantelCallback5, so only the last of several changes within
// one frame is loaded.
class VantelLevelManager : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  static constexpr const char* EMPTY_SCENE = "levels/emptyScene.vscene";
  static constexpr const char* SPLASH_SCENE = "levels/splash_brindlemoor.vscene";
  static constexpr const char* OUTRO_SCENE = "levels/cutscene_outro.vscene";
  // Local state of a hub that is asked to load (ShopKeeperLevel with Loading).
  static constexpr int HubLoading = 10;
  // Local state of a level (or the intro) being played.
  static constexpr int InLevel = 5;

  // `overrideLevel`: a scene that every level start loads instead of the
  // level (empty for none); one that does not exist is reported and
  // ignored. Loads the empty scene at once.
  explicit VantelLevelManager(const char* overrideLevel);
  ~VantelLevelManager() override;
  VantelLevelManager(const VantelLevelManager&) = delete;
  VantelLevelManager& operator=(const VantelLevelManager&) = delete;

  void setLocalState(int localState) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  int getLocalState() const { return m_localState; }
  // The scene the next Vantel::VantelCallback5 loads (empty for none).
  const VString& getPendingScene() const { return m_pendingScene; }
  const VString& getOverrideLevel() const { return m_overrideLevel; }
  // The shop hub of an act.
  static const char* shopHubOfAct(int act);
  // The local state a level manager takes in `states` (InLevel while a
  // level is played).
  static int localStateFor(const VantelGlobalStates& states);

private:
  // Which global states choose which local state.
  static const std::vector<Slot>& sceneSlots();
  void setPending(const char* scene);
  void pendCurrentLevel();
  void pendCutscene(bool beforeLevel);
  void loadPending();

  VString m_pendingScene;
  VString m_emptyScene = EMPTY_SCENE;
  VString m_overrideLevel;
  VSceneLoader m_sceneLoader;
  int m_localState = 9;
  bool m_waitingForCallback5 = false;
};
