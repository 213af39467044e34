#pragma once
// The menu actions several screens share. Entries, buttons and timelines
// hold them by reference and run them in the order they were added; screens
// change the game's flow only through them (or the state machine).
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "framework/VantelGlobalStates.h"
#include "framework/VantelStates.h"
#include "presentation/gui/VantelActionBase.h"

class VantelFMODEventInstance;

class VantelSetStateAction : public VantelActionBase {
public:
  explicit VantelSetStateAction(VantelStates::Enum state) : state(state) {}
  void executeAction() override;
  VantelStates::Enum state;
};

class VantelSetStatesAction : public VantelActionBase {
public:
  explicit VantelSetStatesAction(const VantelGlobalStates& states) : states(states) {}
  void executeAction() override;
  VantelGlobalStates states;
};

class VantelUnSetStateAction : public VantelActionBase {
public:
  explicit VantelUnSetStateAction(VantelStates::Enum state) : state(state) {}
  void executeAction() override;
  VantelStates::Enum state;
};

class VantelUnSetStatesAction : public VantelActionBase {
public:
  explicit VantelUnSetStatesAction(const VantelGlobalStates& states) : states(states) {}
  void executeAction() override;
  VantelGlobalStates states;
};

// Makes the given state the only one. A number outside the state set is a
// programming error: it throws std::out_of_range at construction.
class VantelResetStatesAction : public VantelActionBase {
public:
  explicit VantelResetStatesAction(int state);
  void executeAction() override;
  VantelStates::Enum state;
};

// Leaves a level for the shop hub (story mode and free play), clears the
// in-level states and tells the client when this machine is the server.
class VantelBackToShopAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Tells the client to restart the level; the restart itself comes from the
// state actions added beside it.
class VantelRestartLevelAction : public VantelActionBase {
public:
  void executeAction() override;
};

// Ends the network session, telling the other machine.
class VantelQuitNetworkAction : public VantelActionBase {
public:
  void executeAction() override;
};

class VantelUnPauseGameAction : public VantelActionBase {
public:
  void executeAction() override;
};

class VantelTriggerSoundAction : public VantelActionBase {
public:
  explicit VantelTriggerSoundAction(const char* eventName = "") : eventName(eventName ? eventName : "") {}
  void executeAction() override;
  VString eventName;
};

class VantelStartEventInstanceAction : public VantelActionBase {
public:
  explicit VantelStartEventInstanceAction(VantelFMODEventInstance* instance);
  ~VantelStartEventInstanceAction() override;
  void executeAction() override;
  VSmartPtr<VantelFMODEventInstance> instance;
};

class VantelStopEventInstanceAction : public VantelActionBase {
public:
  explicit VantelStopEventInstanceAction(VantelFMODEventInstance* instance);
  ~VantelStopEventInstanceAction() override;
  void executeAction() override;
  VSmartPtr<VantelFMODEventInstance> instance;
};

// Sets the player manager's game mode.
class SetGameModeAction : public VantelActionBase {
public:
  explicit SetGameModeAction(int mode) : mode(mode) {}
  void executeAction() override;
  int mode;
};
