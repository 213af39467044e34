/*
 * Joins each holder to the global state machine on construction and leaves it on destruction, and
 * turns each announced set of global states into one local state by picking the best-matching
 * slot.
 */
#include "framework/VantelStateHolder.h"

#include "engine/Vision.h"
#include "framework/VantelStateMachine.h"

VantelStateHolder::VantelStateHolder() {
  if (!VantelStateMachine::sGlobalManager) {
    Vision::Error.Warning(
        "VantelStateHolder: no VantelStateMachine exists yet; this holder will not follow the "
        "global states");
    return;
  }
  VantelStateMachine::sGlobalManager->addHolder(this);
  m_registered = true;
}

VantelStateHolder::~VantelStateHolder() {
  if (m_registered && VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->removeHolder(this);
}

void VantelStateHolder::addStateSlot(const VantelGlobalStates& mask, int localState, int defaultLocalState) {
  m_slots.push_back({mask, localState});
  // Defaults 5 then 0 keep 5, while a first slot with default 0 sets 0, since -1 means unset.
  if (defaultLocalState != 0 || m_defaultLocalState == -1)
    m_defaultLocalState = defaultLocalState;
}

void VantelStateHolder::onGlobalStatesChanged(const VantelGlobalStates& states) {
  if (m_slots.empty())
    return;
  setLocalState(chooseLocalState(m_slots, m_defaultLocalState, states));
}

int VantelStateHolder::chooseLocalState(const std::vector<Slot>& slots, int defaultLocalState,
                                        const VantelGlobalStates& states) {
  int best = -1;
  int bestCount = 0;
  for (const Slot& slot : slots) {
    if (!states.containsAll(slot.mask))
      continue;
    int count = slot.mask.count();
    // Only a strictly greater count replaces the best, so the earlier slot wins a tie and an empty
    // mask (count 0) never wins.
    if (count > bestCount) {
      best = slot.localState;
      bestCount = count;
    }
  }
  return best == -1 ? defaultLocalState : best;
}
