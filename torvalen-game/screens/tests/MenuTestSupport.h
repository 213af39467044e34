#pragma once
// The save-slot test engine plus what the menu screens' tests share: input
// presses on the menu block, a readable form of a state set for failure
// messages and, for the tests that need one, a network manager.
#include <memory>
#include <string>

#include "ProfileTestSupport.h"
#include "framework/VantelServices.h"
#include "multiplayer/VantelNetworkManager.h"

class MenuTest : public ProfileTest {
protected:
  void TearDown() override {
    if (!skipped && network) {
      VantelNetworkManager::sGlobalManager = nullptr;
      network.reset();
    }
    ProfileTest::TearDown();
  }

  VantelNetworkManager& makeNetwork() {
    network = std::make_unique<VantelNetworkManager>();
    VantelNetworkManager::sGlobalManager = network.get();
    return *network;
  }

  // The states, then enough frames for every screen to follow them.
  void enter(const VantelGlobalStates& states) {
    VantelStateMachine::GlobalManager().resetStates(states);
    steps(20);
  }
  // One press of a menu-block value, then a few frames.
  void press(float PlayerInputState::*field) {
    menuInput().*field = 1.0f;
    step(0.2f);
    menuInput().*field = 0.0f;
    steps(3, 0.2f);
  }
  static const VantelGlobalStates& current() {
    return VantelStateMachine::GlobalManager().getCurrentStates();
  }
  static VantelStateMachine& machine() { return VantelStateMachine::GlobalManager(); }

  // "{1, 44}": the numbers of the states in the set.
  static std::string describe(const VantelGlobalStates& states) {
    std::string text = "{";
    for (int s = 0; s < VantelStates::StateCount; ++s)
      if (states.isSet(VantelStates::Enum(s)))
        text += (text.size() > 1 ? ", " : "") + std::to_string(s);
    return text + "}";
  }

  std::unique_ptr<VantelNetworkManager> network;
};
