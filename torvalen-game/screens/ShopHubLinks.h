#pragma once
#include <vector>

#include "engine/core/VString.h"
#include "players/PlayerNumber.h"
#include "screens/WorldMapRules.h"

// What the world map, the shop and the hub need of the network session and
// of the save profiles, behind two small interfaces: the screens call these;
// the defaults go to the network manager and keep profiles of their own
// until the program installs its profile manager's.

// The network session as the hub screens see it. The default passes
// everything to the game's network manager (each sender does nothing
// without a session); tests install their own.
class HubNetwork {
public:
  virtual ~HubNetwork() = default;
  // The replication manager's net type: 0 none, 1 server, 2 client, 3 peer.
  virtual int netType() const;
  virtual void sendReadyToStartLevelMessage(bool ready);
  virtual void sendStartNextLevel();
  virtual void sendStartCutsceneBeforeLevel();
  virtual void sendGoToShop();
  virtual void sendLevelNumber();
  virtual void sendPlayerGlobalstate(PlayerNumber::Enum player);
  virtual VString getServerName() const;
  virtual VString getClientName() const;

  static HubNetwork& get();
  // Installs an implementation (null: the default); not owned.
  static void install(HubNetwork* network);
};

// The profiles as the hub screens see them: the program's profile manager
// when it exists, else records of the default's own.
class HubProfiles {
public:
  virtual ~HubProfiles() = default;
  // The current profile's level (story) and the global profile's furthest
  // level.
  virtual int currentProfileLevel() const { return currentLevel; }
  virtual int globalProfileLevel() const { return globalLevel; }
  // The first record of the level in the current or the global profile; the
  // empty record when there is none.
  virtual WorldMapScore findScore(bool global, int levelId) const;
  // The one-time greeting and shop-help messages of the current profile.
  virtual bool greetingPending() const { return greeting; }
  virtual void clearGreeting() { greeting = false; }
  virtual bool shopHelpPending() const { return shopHelp; }
  virtual void clearShopHelp() { shopHelp = false; }

  static HubProfiles& get();
  // Installs an implementation (null: the default); not owned.
  static void install(HubProfiles* profiles);

  // The default's own records (a game without saved profiles).
  int currentLevel = 1;
  int globalLevel = 1;
  bool greeting = false;
  bool shopHelp = false;
  std::vector<WorldMapScore> currentScores, globalScores;
};

// A menu action that runs a function (the hub's own small actions).
#include <functional>

#include "framework/VantelStateLayer.h"
#include "presentation/gui/VantelActionBase.h"

class HubFunctionAction : public VantelActionBase {
public:
  explicit HubFunctionAction(std::function<void()> f) : run(std::move(f)) {}
  void executeAction() override {
    if (run)
      run();
  }
  std::function<void()> run;
};

// Clears every state of a layer (the garage's back button leaves the shop's
// category with it).
class VantelUnSetLayerAction : public VantelActionBase {
public:
  explicit VantelUnSetLayerAction(VantelStateLayer::Enum layer) : layer(layer) {}
  void executeAction() override;
  VantelStateLayer::Enum layer;
};

// Tells the other machine whether this one is ready for the next level
// (nothing without a network session).
class VantelSendReadyForNextLevelAction : public VantelActionBase {
public:
  explicit VantelSendReadyForNextLevelAction(bool ready) : ready(ready) {}
  void executeAction() override;
  bool ready;
};

// Fills the quit box's yes-button actions for a quit from the hub (back to
// the main menu, leaving a network session); set by the program that owns
// the quit box. Null: nothing to prepare.
extern void (*gPrepareHubQuitBox)();
