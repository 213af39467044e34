#pragma once
#include <vector>

#include "framework/VantelGlobalStates.h"

// Base of everything that follows the global states (screens, managers,
// music). A holder maps sets of global states to one local state of its own
// (its slots) and is told the chosen local state whenever the global set
// changes (on the next main game tick, see VantelStateMachine).
class VantelStateHolder {
public:
  // Joins the state machine's holder list; the state machine must exist.
  VantelStateHolder();
  // Leaves the holder list; the other holders keep their order.
  virtual ~VantelStateHolder();
  VantelStateHolder(const VantelStateHolder&) = delete;
  VantelStateHolder& operator=(const VantelStateHolder&) = delete;

  struct Slot {
    VantelGlobalStates mask;
    int localState;
  };

  virtual void setLocalState(int localState) = 0;

  // Slot choice: among the slots whose mask lies wholly in `states`, the one
  // with the most states wins (the first added on a tie; an empty mask never
  // wins; a local state of -1 counts as no match); without a match the
  // default local state. A holder without slots is told nothing.
  void onGlobalStatesChanged(const VantelGlobalStates& states);
  // The same choice over any slots.
  static int chooseLocalState(const std::vector<Slot>& slots, int defaultLocalState,
                              const VantelGlobalStates& states);

  int getDefaultLocalState() const { return m_defaultLocalState; }

protected:
  // Appends a slot. The default local state becomes `defaultLocalState` when
  // that is not 0 or no default is set yet (-1).
  void addStateSlot(const VantelGlobalStates& mask, int localState, int defaultLocalState);
  void setDefaultLocalState(int localState) { m_defaultLocalState = localState; }

private:
  friend class VantelStateMachine;

  std::vector<Slot> m_slots;
  int m_defaultLocalState = -1;
  bool m_registered = false;
};
