/*
 * Keeps the current global-state set and the set last announced, and builds each layer's mask and
 * each state's home layer once in the constructor. On every VantelCallback3 it tells the holders
 * when the two sets differ. The setters only edit the current set, so several changes within one
 * tick reach the holders as one notification. A holder removed during a notification leaves a null
 * entry, and the list is compacted when the outermost pass ends.
 */
#include "framework/VantelStateMachine.h"

#include <algorithm>

#include "engine/Vision.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateHolder.h"

VantelStateMachine* VantelStateMachine::sGlobalManager = nullptr;

namespace {
using S = VantelStates;
using L = VantelStateLayer;

// A state may belong to several layers; InGame is listed in both MainLayer and OutroLayer.
struct LayerMembers {
  L::Enum layer;
  std::initializer_list<int> states;
};

// Member lists of the layers. 17 is the reserved state of LevelState.
const LayerMembers kLayerMembers[] = {
    {L::MainLayer, {S::Intro, S::Mainmenu, S::ShopKeeperLevel, S::InGame, S::Cutscene}},
    {L::MultiSinglePlayerLayer, {S::Multiplayer, S::SinglePlayer}},
    {L::ShopCategoryLayer,
     {S::WeaponSelection, S::BuggySelection, S::RamSelection, S::SecondaryWeaponSelection}},
    {L::ShopKeeperLevelLayer, {S::Shop, S::ChillOutArea, S::Map, S::VeverMessage}},
    {L::LevelState,
     {S::PressStart, S::RestartCurrentLevel, 17, S::LevelComplete, S::MenuVisible, S::PlayerDead}},
    {L::MainMenuSubmenuLayer, {S::MultiplayerMenu, S::OptionsMenu, S::DifficultySelectionMenu}},
    {L::CutsceneLayer, {S::CutsceneBeforeLevel, S::CutsceneAfterLevel, S::CutsceneFromMenu}},
    {L::OutroLayer, {S::InGame, S::Outro}},
    {L::GameModeLayer, {S::Freeplay, S::Storymode}},
    {L::NetworkFeedback, {S::Connecting, S::ConnectionLost, S::IncorrectPassword, S::WaitingForPlayer}},
};

// The home-layer table is filled in this layer order, later layers
// overwriting earlier ones (so InGame belongs to OutroLayer).
const L::Enum kHomeLayerFillOrder[] = {
    L::MainLayer,     L::MultiSinglePlayerLayer, L::ShopKeeperLevelLayer, L::ShopCategoryLayer,
    L::LevelState,    L::MainMenuSubmenuLayer,   L::CutsceneLayer,        L::OutroLayer,
    L::GameModeLayer, L::NetworkFeedback};
} // namespace

VantelStateMachine::VantelStateMachine() {
  // Each layer's mask is the union of its member list; NoLayer and InGameLayer get no members
  // here.
  for (const LayerMembers& lm : kLayerMembers) {
    for (int s : lm.states)
      m_layers[lm.layer].set(static_cast<VantelStates::Enum>(s));
  }
  // States in no list keep NoLayer as their home, so setState on them clears only
  // m_layers[NoLayer].
  std::fill(std::begin(m_homeLayer), std::end(m_homeLayer), static_cast<int>(L::NoLayer));
  for (L::Enum layer : kHomeLayerFillOrder) {
    for (int s = 0; s < S::StateCount; ++s) {
      if (m_layers[layer].isSet(static_cast<VantelStates::Enum>(s)))
        m_homeLayer[s] = layer;
    }
  }
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelStateMachine::~VantelStateMachine() {
  Vantel::VantelCallback3.DeregisterCallback(this);
  // Holders that outlive the machine must not reach back into it.
  for (VantelStateHolder* h : m_holders) {
    if (h)
      h->m_registered = false;
  }
}

bool VantelStateMachine::checkState(int state) const {
  if (VantelGlobalStates::isValidState(state))
    return true;
  Vision::Error.Warning("VantelStateMachine: state %i is outside 0 to %i and is ignored", state,
                        VantelStates::StateCount - 1);
  return false;
}

void VantelStateMachine::setState(VantelStates::Enum state) {
  if (!checkState(state))
    return;
  // Example: with Mainmenu set, setState(InGame) clears OutroLayer (InGame, Outro), InGame's home
  // layer, so Mainmenu stays set.
  m_current.remove(m_layers[m_homeLayer[state]]);
  m_current.set(state);
}

void VantelStateMachine::unSetState(VantelStates::Enum state) {
  if (checkState(state))
    m_current.unset(state);
}

void VantelStateMachine::setStates(const VantelGlobalStates& states) {
  // All clearing happens before the add, so two states of one layer in the given set both end up
  // set.
  for (int s = 0; s < S::StateCount; ++s) {
    if (states.isSet(static_cast<VantelStates::Enum>(s)))
      m_current.remove(m_layers[m_homeLayer[s]]);
  }
  m_current.add(states);
}

void VantelStateMachine::unSetStates(const VantelGlobalStates& states) {
  m_current.remove(states);
}

void VantelStateMachine::unSetLayer(VantelStateLayer::Enum layer) {
  if (layer < 0 || layer >= L::LayerCount) {
    Vision::Error.Warning("VantelStateMachine: layer %i is outside 0 to %i and is ignored",
                          static_cast<int>(layer), L::LayerCount - 1);
    return;
  }
  m_current.remove(m_layers[layer]);
}

void VantelStateMachine::resetStates(const VantelGlobalStates& states) {
  m_current = states;
}

bool VantelStateMachine::isStateSet(VantelStates::Enum state) const {
  return checkState(state) && m_current.isSet(state);
}

const VantelGlobalStates& VantelStateMachine::getLayerStates(VantelStateLayer::Enum layer) const {
  static const VantelGlobalStates kNone;
  // An out-of-range layer yields a shared empty set instead of indexing past m_layers.
  return layer >= 0 && layer < L::LayerCount ? m_layers[layer] : kNone;
}

VantelStateLayer::Enum VantelStateMachine::getHomeLayer(VantelStates::Enum state) const {
  return VantelGlobalStates::isValidState(state) ? static_cast<L::Enum>(m_homeLayer[state]) : L::NoLayer;
}

void VantelStateMachine::OnHandleCallback(IVisCallbackDataObject_cl*) {
  // Comparing with the last announced set means a change undone within the same tick is never
  // announced.
  if (m_current == m_previous)
    return;
  m_previous = m_current;
  // Copy: a holder may change the current states while it is told; the next
  // tick delivers that change.
  const VantelGlobalStates told = m_previous;
  // While the counter is above zero, removeHolder nulls entries instead of erasing them, so index
  // i stays valid. size() is re-read each iteration, so holders appended during the pass are told
  // too.
  ++m_notifying;
  for (std::size_t i = 0; i < m_holders.size(); ++i) {
    if (VantelStateHolder* h = m_holders[i])
      h->onGlobalStatesChanged(told);
  }
  // Only the outermost pass compacts the list, dropping the nulls left by removals.
  if (--m_notifying == 0)
    m_holders.erase(std::remove(m_holders.begin(), m_holders.end(), nullptr), m_holders.end());
}

void VantelStateMachine::addHolder(VantelStateHolder* holder) {
  // A null or already registered holder is ignored, so each holder is told at most once per pass.
  if (holder && !hasHolder(holder))
    m_holders.push_back(holder);
}

void VantelStateMachine::removeHolder(VantelStateHolder* holder) {
  auto it = std::find(m_holders.begin(), m_holders.end(), holder);
  // A holder that is not in the list, or is null, is ignored.
  if (it == m_holders.end() || !holder)
    return;
  if (m_notifying > 0)
    *it = nullptr;
  else
    m_holders.erase(it);
}

bool VantelStateMachine::hasHolder(const VantelStateHolder* holder) const {
  return holder && std::find(m_holders.begin(), m_holders.end(), holder) != m_holders.end();
}

int VantelStateMachine::getHolderCount() const {
  return static_cast<int>(
      std::count_if(m_holders.begin(), m_holders.end(), [](auto* h) { return h != nullptr; }));
}
