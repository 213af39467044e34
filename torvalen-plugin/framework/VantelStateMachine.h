#pragma once
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "framework/VantelGlobalStates.h"
#include "framework/VantelStateLayer.h"
#include "framework/VantelStates.h"

class VantelStateHolder;

// The set of current global states. States are grouped into exclusive layers:
// setting a state clears the other states of its home layer. None of the
// changing operations tells the state holders at once: on every
// Vantel::VantelCallback3 (the state machine is its first listener) the
// holders are told when the set differs from the one they were last told.
class VantelStateMachine : public IVisCallbackHandler_cl {
public:
  VantelStateMachine();
  ~VantelStateMachine() override;
  VantelStateMachine(const VantelStateMachine&) = delete;
  VantelStateMachine& operator=(const VantelStateMachine&) = delete;

  // The singleton; created first of all managers by the plug-in's init.
  static VantelStateMachine& GlobalManager() { return *sGlobalManager; }
  static VantelStateMachine* sGlobalManager;

  // Clears every state of the state's home layer, then sets the state.
  void setState(VantelStates::Enum state);
  // Clears the state; nothing else.
  void unSetState(VantelStates::Enum state);
  // Clears the home layer of every state in the set (ascending), then adds
  // the whole set.
  void setStates(const VantelGlobalStates& states);
  // Removes the given states; no layer logic.
  void unSetStates(const VantelGlobalStates& states);
  // Removes every state of the layer's member list.
  void unSetLayer(VantelStateLayer::Enum layer);
  // The current states become exactly the given set; no layer logic.
  void resetStates(const VantelGlobalStates& states);
  bool isStateSet(VantelStates::Enum state) const;

  const VantelGlobalStates& getCurrentStates() const { return m_current; }
  // The set the holders were told last.
  const VantelGlobalStates& getPreviousStates() const { return m_previous; }
  const VantelGlobalStates& getLayerStates(VantelStateLayer::Enum layer) const;
  VantelStateLayer::Enum getHomeLayer(VantelStates::Enum state) const;

  // The notification step (Vantel::VantelCallback3).
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Holder list, in registration order (VantelStateHolder's constructor and
  // destructor). Holders may come and go while the holders are being told:
  // a new one is told in the same pass, a removed one is not told any more.
  void addHolder(VantelStateHolder* holder);
  void removeHolder(VantelStateHolder* holder);
  bool hasHolder(const VantelStateHolder* holder) const;
  int getHolderCount() const;

private:
  bool checkState(int state) const;

  VantelGlobalStates m_current;
  VantelGlobalStates m_previous;
  std::vector<VantelStateHolder*> m_holders; // null: removed while notifying
  int m_notifying = 0;
  VantelGlobalStates m_layers[VantelStateLayer::LayerCount];
  int m_homeLayer[VantelStates::StateCount];
};
