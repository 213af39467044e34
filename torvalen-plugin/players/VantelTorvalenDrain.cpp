/*
 * Drains torvalen from the nearest player near an enemy and drops it again when the enemy dies.
 * Every VantelCallback3 frame, tick picks the closest player within mDistance and tells the
 * enemy's script when draining starts or stops. While a player stays in range, a countdown
 * subtracts mTorvalen from that player at each interval and adds it to m_drainedTotal, optionally
 * spawning a prefab on the buggy. moveFlyingObjects then steers these objects toward the enemy and
 * removes them on arrival. onDie turns m_drainedTotal into reward pickups of at most 1 each, and
 * only once.
 */
#include "players/VantelTorvalenDrain.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/script/IVScriptManager.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelOnDieInterfaceCaller.h"
#include "framework/VantelServices.h"
#include "players/VantelPhysicalProperty.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelRewardPickups.h"

VTYPE_IMPLEMENT(VantelTorvalenDrain, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelTorvalenDrain)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
constexpr int kNobody = PlayerNumber::NoPlayer;

// Only entities are removed from the scene; onStop and moveFlyingObjects still drop any other
// object type from the list.
void removeFromScene(VisObject3D_cl* object) {
  if (object && object->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
    static_cast<VisBaseEntity_cl*>(object)->Remove();
}
} // namespace

void VantelTorvalenDrain::VantelTorvalenDrain_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelTorvalenDrain;
  vars->AddFloat("mDistance", &C::mDistance, "15.0",
                 "Wie nah muss ein Player sein, damit Torvalen abgezogen wird?");
  vars->AddFloat("mTorvalen", &C::mTorvalen, "1.0", "Wie viel Torvalen wird pro Zeitintervall abgezogen?");
  vars->AddFloat("mDrainInterval", &C::mDrainInterval, "0.5",
                 "In welchem Zeitintervall (in Sekunden) wird Torvalen abgezogen?");
  vars->AddFloat("mSpeed", &C::mSpeed, "5.0", "Wie schnell sind die Torvalen Objects?");
  vars->AddString("mTorvalenPrefab", &C::mTorvalenPrefab, "", "Torvalen Prefab", "filepicker(.vprefab)");
}

VantelTorvalenDrain::VantelTorvalenDrain() {
  // Registration happens at construction, so tick can run before onStart; the destructor
  // deregisters it.
  Vantel::VantelCallback3.RegisterCallback(this);
}

VantelTorvalenDrain::~VantelTorvalenDrain() {
  Vantel::VantelCallback3.DeregisterCallback(this);
}

BOOL VantelTorvalenDrain::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelTorvalenDrain::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelTorvalenDrain::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The field order here must match the read on the load path below.
    ar << kArchiveVersion << mDistance << mTorvalen << mDrainInterval << mSpeed << mTorvalenPrefab;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelTorvalenDrain", ""))
    return;
  ar >> mDistance >> mTorvalen >> mDrainInterval >> mSpeed >> mTorvalenPrefab;
}

void VantelTorvalenDrain::attachToCompound(VantelCompoundInterface* compound) {
  // The physical property gives moveFlyingObjects the owner's velocity; the die listener is what
  // makes onDie run.
  m_physical = VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(compound);
  VantelCompoundInterface::addListener<VantelOnDieInterfaceCaller>(compound, this);
}

void VantelTorvalenDrain::detachFromCompound(VantelCompoundInterface* compound) {
  VantelCompoundInterface::removeListener<VantelOnDieInterfaceCaller>(compound, this);
  m_physical = nullptr;
}

void VantelTorvalenDrain::onStart() {
  // The countdown is reset here and after each drain, but never when a player enters range. For
  // example, with an interval of 0.5, if a player stays in range for 0.3 s and then leaves, the
  // next player is drained after only 0.2 s.
  m_timer = mDrainInterval;
  if (m_owner && m_owner->getCompoundInterface()) {
    m_physical =
        VantelCompoundInterface::getOrCreateProperty<VantelPhysicalProperty>(m_owner->getCompoundInterface());
    if (m_physical)
      m_physical->requested = 1;
  }
  // Starting from kNobody means the first tick that finds a player raises OnStartTorvalenDrain.
  m_drainedFor = kNobody;
}

void VantelTorvalenDrain::onStop() {
  for (VSmartPtr<VisObject3D_cl>& object : m_flying)
    removeFromScene(object.GetPtr());
  m_flying.clear();
}

int VantelTorvalenDrain::getFlyingObjectCount() const {
  return static_cast<int>(
      std::count_if(m_flying.begin(), m_flying.end(),
                    [](const VSmartPtr<VisObject3D_cl>& o) { return o.GetPtr() != nullptr; }));
}

void VantelTorvalenDrain::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only the VantelCallback3 sender drives the drain, using that frame's time step.
  if (data && data->m_pSender == &Vantel::VantelCallback3)
    tick(Vantel::frameTime());
}

void VantelTorvalenDrain::raise(const char* scriptEvent) {
  IVScriptManager* scripts = Vision::GetScriptManager();
  // Without a script manager, an owner or a script instance, the event is skipped silently.
  if (IVScriptInstance* script = scripts && m_owner ? scripts->GetScriptInstance(m_owner) : nullptr)
    script->CallFunction(scriptEvent, "*");
}

void VantelTorvalenDrain::tick(float dt) {
  VantelPlayerManager* manager = VantelPlayerManager::sGlobalManager;
  if (!m_owner || !manager)
    return;
  const int p = manager->getNearestPlayerInRange(m_owner->GetPosition(), mDistance);
  // Events fire only when the nearest player changes. Switching straight from one player to the
  // other raises OnStartTorvalenDrain again with no stop in between.
  if (p != m_drainedFor) {
    if (p == PlayerNumber::Player1 || p == PlayerNumber::Player2)
      raise("OnStartTorvalenDrain");
    else if (p == kNobody)
      raise("OnStopTorvalenDrain");
    m_drainedFor = p;
  }
  if (p != kNobody) {
    // The countdown runs only while some player is in range.
    m_timer -= dt;
    if (m_timer <= 0.0f) {
      // The timer is reset to the full interval rather than having it added, so any overshoot is
      // lost. With dt 0.2 and interval 0.5, the values go 0.3, 0.1, then -0.1, and the drain
      // happens every third frame, every 0.6 s.
      m_timer = mDrainInterval;
      const auto player = static_cast<PlayerNumber::Enum>(p);
      VantelBaseEntity* buggy = manager->getPlayerEntity(player);
      // The drain needs both the player entity and its component; without them the interval is
      // used up but nothing is taken or counted.
      if (VantelPlayer* component = buggy ? manager->getPlayerComponent(player) : nullptr) {
        component->changeTorvalen(-mTorvalen);
        // The full mTorvalen is counted toward the later drop.
        m_drainedTotal += mTorvalen;
        if (!mTorvalenPrefab.IsEmpty()) {
          VPrefabInstanceInfo info;
          info.m_vInstancePos = buggy->GetPosition();
          info.m_vInstanceEuler = buggy->GetOrientation();
          info.m_bOutputInstances = true;
          // Only the first instance of the spawned prefab is tracked as a flying object.
          if (Vantel::spawnPrefabFile(info, mTorvalenPrefab) && !info.m_Instances.empty())
            m_flying.emplace_back(info.m_Instances.front());
        }
      }
    }
  }
  // Objects move every tick, even when nobody is in range, so objects already in flight still
  // arrive.
  moveFlyingObjects(dt);
}

void VantelTorvalenDrain::moveFlyingObjects(float dt) {
  const hkvVec3 target = m_owner->GetPosition();
  // Adding the owner's velocity lets the objects keep pace with a moving enemy; without a physical
  // property it is zero.
  const hkvVec3 ownerVelocity = m_physical ? m_physical->linearVelocity : hkvVec3(0.0f, 0.0f, 0.0f);
  for (VSmartPtr<VisObject3D_cl>& slot : m_flying) {
    VisObject3D_cl* object = slot.GetPtr();
    if (!object)
      continue;
    // The target is re-read every frame, so objects home in on the enemy's current position.
    const hkvVec3 d = target - object->GetPosition();
    const float distance = d.getLength();
    // Objects within 1 unit count as arrived. This also keeps distance above 1 for the division
    // below.
    if (distance <= 1.0f) {
      removeFromScene(object);
      // The slot is cleared instead of erased so the loop's iteration stays valid; the compaction
      // after the loop removes it.
      slot = nullptr;
      continue;
    }
    // The speed toward the target is mSpeed along the unit direction. For example, distance 10,
    // mSpeed 5 and dt 0.1 with a still owner moves the object 0.5 units closer.
    object->SetPosition(object->GetPosition() + (ownerVelocity + d * (mSpeed / distance)) * dt);
  }
  m_flying.erase(std::remove_if(m_flying.begin(), m_flying.end(),
                                [](const VSmartPtr<VisObject3D_cl>& o) { return o.GetPtr() == nullptr; }),
                 m_flying.end());
}

void VantelTorvalenDrain::onDie(int, int source) {
  // m_dropped makes the drop happen at most once, even if onDie is called again.
  if (m_dropped || !m_owner)
    return;
  m_dropped = true;
  VantelRewardPickups::Order order;
  // The pickups go to the killer only when the killer is one of the two players.
  order.receiver = (source == PlayerNumber::Player1 || source == PlayerNumber::Player2) ? source : kNobody;
  order.shared = false;
  // The total is split into pieces of at most 1. For example, 2.5 drained spawns pickups of 1, 1
  // and 0.5.
  while (m_drainedTotal > 0.0f) {
    order.torvalen = std::min(1.0f, m_drainedTotal);
    VantelRewardPickups::spawn(DROP_PREFAB, m_owner->GetPosition(), m_owner->GetOrientation(), order);
    m_drainedTotal -= order.torvalen;
  }
}
