/*
 * Implements a pick-up component. On start it records its ground height, optionally jumps in a
 * random direction, adds gold pick-ups to the level's coin tally and registers with the
 * collectable manager. The manager then drives bobStep for vertical bouncing and flyStep for
 * horizontal motion. setCollectedByPlayer picks the target player and starts the flying effect.
 * flyStep pays out once the pick-up is horizontally within the pick-up radius of that player, and
 * then removes the entity. Serialize writes a version byte and a fixed field order; loading
 * validates into a temporary before anything is assigned.
 */
#include "combat/VantelCollectable.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleEffect_cl.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelEvents.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelCollectableManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelHUDPickUps.h"

VTYPE_IMPLEMENT(VantelCollectable, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelCollectable)

VisCallback_cl VantelCollectable::OnScoreCoinCollected;

namespace {
// Written first on save and checked by readVersion on load.
constexpr std::uint8_t kArchiveVersion = 10;
// The full circle range for the random start direction.
constexpr float kTwoPi = 6.2831855f;

// Only the two real players count; DUD and NoPlayer do not.
bool isPlayer(int p) {
  return p == PlayerNumber::Player1 || p == PlayerNumber::Player2;
}
} // namespace

// The default strings here match the header's member initialisers.
void VantelCollectable::VantelCollectable_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelCollectable;
  vars->AddFloat("mSpin", &C::mSpin, "200", "Wie schnell soll sich das Objekt drehen?");
  vars->AddFloat("mCollectDistance", &C::mCollectDistance, "10",
                 "Wie nah in Metern soll sich das Zielobjekt befinden, damit das Item eingesammelt wird?");
  vars->AddFloat("mFloatSpeed", &C::mFloatSpeed, "0.5",
                 "Wie schnell soll das Objekt hoch und runter schweben?");
  vars->AddFloat("mFloatFactor", &C::mFloatFactor, "0.1",
                 "Wie weit soll das Objekt hoch und runter schweben?");
  vars->AddFloat("mFollowAcceleration", &C::mFollowAcceleration, "40.0",
                 "Wie schnell sollen wir zum Zielobjekt beschleunigen (m/s²)?");
  vars->AddFloat(
      "mStartSpeed", &C::mStartSpeed, "10.0",
      "Die Startgeschwindigkeit beim erstellen bzw. einsammeln. Wenn mStartWithRandomDir True ist, dann "
      "springt das collectable beim ERSTELLEN mit dieser Geschwindigkeit weg.");
  vars->AddFloat("mGold", &C::mGold, "0", "Wie viel Gold soll der Spieler bekommen?");
  vars->AddBool("mCountAsScoreCoin", &C::mCountAsScoreCoin, "TRUE",
                "Nur wenn mGold > 0 ist!! Soll das Collectable in der Levelabrechnung als Collected Coin "
                "auftauchen?");
  vars->AddFloat("mScore", &C::mScore, "0", "Wie weit Punkte soll der Spieler bekommen?");
  vars->AddFloat("mHealth", &C::mHealth, "0", "Wie viel Health soll der Spieler bekommen?");
  vars->AddFloat("mTorvalen", &C::mTorvalen, "0", "Wie viel Torvalen soll der Spieler bekommen?");
  vars->AddEnum(
      "mCollectedByPlayer", &C::mCollectedByPlayer, "Player1/Player2/DUD/NoPlayer", "NoPlayer",
      "Soll es direkt als eingesammelt gelten? (NoPlayer wenn es erst eingesammelt werden soll. DUD "
      "nicht auswählen, ist aus kompatibilitätsgründen da...)");
  vars->AddBool("mStartWithRandomDir", &C::mStartWithRandomDir, "TRUE",
                "Soll das Collectable beim ERSTELLEN erst einmal in eine zufällige Richtung springen?");
  vars->AddString("mCollectSound", &C::mCollectSound, "",
                  "Der komplette FMOD Event Pfad (z.b. group1/group2/myevent) für den Einsammelsound",
                  "dropdown(FMODEvent)");
  vars->AddString("mFlyingParticleEffectFilename", &C::mFlyingParticleEffectFilename, "",
                  "Der Particle effekt, der abgespielt wird, wenn das Teil rumfliegt", "filepicker(.xml)");
}

VantelCollectable::~VantelCollectable() {
  // Deregisters in case the pick-up is still waiting for the level-info callback.
  Vantel::VantelOnLevelInfoLoaded.DeregisterCallback(this);
  if (m_flyingEffect)
    m_flyingEffect->SetFinished();
  m_flyingEffect = nullptr;
}

BOOL VantelCollectable::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  // Both the engine check and the framework check must pass.
  return VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error);
}

void VantelCollectable::SetOwner(VisTypedEngineObject_cl* owner) {
  // The framework owner change runs first, while m_owner still holds the previous owner, and only
  // then does the engine base record the new one.
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelCollectable::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The load below reads the fields in exactly this order; the two BOOL flags are written as
    // 32-bit ints.
    ar << kArchiveVersion << mSpin << mFloatSpeed << mFloatFactor << mCollectDistance << mFollowAcceleration
       << mGold << mScore << mCollectedByPlayer << mStartSpeed << mHealth << mTorvalen
       << static_cast<std::int32_t>(mStartWithRandomDir) << mCollectSound << mFlyingParticleEffectFilename
       << static_cast<std::int32_t>(mCountAsScoreCoin);
    return;
  }
  // On a version mismatch the current field values are kept.
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelCollectable", ""))
    return;
  // Reading into a temporary means a failed or invalid read leaves this object's fields untouched.
  VantelCollectable read;
  std::int32_t randomDir = 0, scoreCoin = 0;
  ar >> read.mSpin >> read.mFloatSpeed >> read.mFloatFactor >> read.mCollectDistance >>
      read.mFollowAcceleration >> read.mGold >> read.mScore >> read.mCollectedByPlayer >> read.mStartSpeed >>
      read.mHealth >> read.mTorvalen >> randomDir >> read.mCollectSound >>
      read.mFlyingParticleEffectFilename >> scoreCoin;
  if (ar.hasError())
    return;
  // Accepts only values from Player1 through NoPlayer, the range of the editor enum.
  if (read.mCollectedByPlayer < PlayerNumber::Player1 || read.mCollectedByPlayer > PlayerNumber::NoPlayer) {
    ar.fail("VantelCollectable: player %d is not Player1, Player2, DUD or NoPlayer", read.mCollectedByPlayer);
    return;
  }
  mSpin = read.mSpin;
  mFloatSpeed = read.mFloatSpeed;
  mFloatFactor = read.mFloatFactor;
  mCollectDistance = read.mCollectDistance;
  mFollowAcceleration = read.mFollowAcceleration;
  mGold = read.mGold;
  mScore = read.mScore;
  mCollectedByPlayer = read.mCollectedByPlayer;
  mStartSpeed = read.mStartSpeed;
  mHealth = read.mHealth;
  mTorvalen = read.mTorvalen;
  mStartWithRandomDir = randomDir;
  mCollectSound = read.mCollectSound;
  mFlyingParticleEffectFilename = read.mFlyingParticleEffectFilename;
  mCountAsScoreCoin = scoreCoin;
}

void VantelCollectable::GetDependencies(VResourceSnapshot& snapshot) {
  IVObjectComponent::GetDependencies(snapshot);
  // The flying effect into this snapshot and the game's own.
  VantelHelper::addParticleEffectDependenciesToResources(mFlyingParticleEffectFilename, snapshot);
}

void VantelCollectable::onStart() {
  if (!m_owner)
    return;
  // bobStep bounces around this height until flyStep replaces it with the target player's height.
  m_groundHeight = m_owner->GetPosition().z;
  m_pickupRadius = 1.5f;
  if (mStartWithRandomDir) {
    // The horizontal speed is mStartSpeed and the upward speed is 1.5 times that; with the default
    // of 10, the pick-up jumps at 10 sideways and 15 upward.
    const float a = VantelHelper::sfrand() * kTwoPi;
    m_velocity = hkvVec3(std::cos(a) * mStartSpeed, std::sin(a) * mStartSpeed, 1.5f * mStartSpeed);
  }
  VisAnimConfig_cl::StartSkeletalAnimation(m_owner, "idle", VANIMCTRL_LOOP, 1.0f);
  // Only gold pick-ups enter the tally. If level info is already loaded the coin is counted now;
  // otherwise it is counted once the callback fires. The flag keeps a repeated onStart from
  // registering twice.
  if (mGold > 0.0f) {
    VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
    if (info && info->infoLoaded) {
      countCoin();
    } else if (!m_waitingForLevelInfo) {
      m_waitingForLevelInfo = true;
      Vantel::VantelOnLevelInfoLoaded.RegisterCallback(this);
    }
  }
  // Registers so the manager steps this pick-up; onStop undoes it.
  if (VantelCollectableManager::sGlobalManager)
    VantelCollectableManager::sGlobalManager->registerCollectable(this);
}

void VantelCollectable::onStop() {
  if (VantelCollectableManager::sGlobalManager)
    VantelCollectableManager::sGlobalManager->unregisterCollectable(this);
}

void VantelCollectable::countCoin() {
  VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager;
  if (!info)
    return;
  // The coin count rises only for score coins, but the gold value is always added, truncated to an
  // int, so 2.7 gold adds 2.
  if (mCountAsScoreCoin)
    info->coinCount += 1;
  info->coinValue += static_cast<std::int32_t>(mGold);
}

void VantelCollectable::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Callbacks from any other sender are ignored.
  if (!data || data->m_pSender != &Vantel::VantelOnLevelInfoLoaded)
    return;
  // The callback is one-shot: it deregisters on first delivery and counts the coin only if onStart
  // was actually waiting.
  Vantel::VantelOnLevelInfoLoaded.DeregisterCallback(this);
  if (m_waitingForLevelInfo) {
    m_waitingForLevelInfo = false;
    countCoin();
  }
}

void VantelCollectable::setCollectedByPlayer(PlayerNumber::Enum player, bool notifyManager) {
  mCollectedByPlayer = player;
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  // The initial push toward the player happens only when the pick-up is at rest, has a nonzero
  // start speed and targets a real player. For a player 3 m east with a start speed of 10, the
  // velocity becomes (10, 0, 0) and the follow speed starts at 10. If normalising fails, for
  // example because the player is at the same spot, the velocity stays zero.
  if (m_owner && m_velocity == hkvVec3() && mStartSpeed != 0.0f && isPlayer(player) && players) {
    hkvVec3 towards = players->getPlayerLevelState(player).position - m_owner->GetPosition();
    if (towards.normalize()) {
      m_velocity = towards * mStartSpeed;
      m_followSpeed = mStartSpeed;
    }
  }
  // A newly created effect replaces any earlier one, which is ended first; the new effect follows
  // the owner entity.
  if (m_owner && !mFlyingParticleEffectFilename.IsEmpty()) {
    if (VisParticleEffectFile_cl* file =
            VisParticleGroupManager_cl::GlobalManager().LoadFromFile(mFlyingParticleEffectFilename)) {
      VisParticleEffect_cl* effect =
          file->CreateParticleEffectInstance(m_owner->GetPosition(), m_owner->GetOrientation());
      if (m_flyingEffect)
        m_flyingEffect->SetFinished();
      m_flyingEffect = effect;
      if (effect)
        effect->AttachToParent(m_owner);
    }
  }
  // Only real players are reported to the manager as claimants.
  if (notifyManager && isPlayer(player) && VantelCollectableManager::sGlobalManager)
    VantelCollectableManager::sGlobalManager->markClaimed(this);
}

void VantelCollectable::bobStep(float t) {
  if (!m_owner)
    return;
  hkvVec3 position = m_owner->GetPosition();
  const float h = m_groundHeight;
  // Above ground, the pick-up falls with a gravity of 60. If a step passes below h, the velocity
  // reverses at 80% strength and the overshoot is mirrored above h. For example, with h = 0, z =
  // 0.1, vz = -5 and t = 0.02: vz becomes -6.2, z becomes -0.024, then vz becomes 4.96 and z
  // becomes 0.024.
  if (position.z > h) {
    m_velocity.z -= 60.0f * t;
    position.z += m_velocity.z * t;
    if (position.z < h) {
      m_velocity.z = std::fabs(m_velocity.z) * 0.8f;
      // A rebound slower than about 0.45 (squared speed below 0.2) settles the pick-up exactly at
      // h.
      if (m_velocity.z * m_velocity.z < 0.2f) {
        m_velocity.z = 0.0f;
        position.z = h;
      } else {
        position.z += 2.0f * (h - position.z);
      }
    }
  } else {
    // At or below h, the pick-up is pushed upward at 20, so a resting pick-up lifts off again on
    // the next step.
    m_velocity.z += 20.0f * t;
    position.z += m_velocity.z * t;
  }
  m_owner->SetPosition(position);
}

void VantelCollectable::flyStep(float t) {
  // A paid-out pick-up no longer moves, which guards the ticks before its removal.
  if (!m_owner || m_paidOut)
    return;
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  hkvVec3 pull;
  if (isPlayer(mCollectedByPlayer) && players) {
    const auto p = static_cast<PlayerNumber::Enum>(mCollectedByPlayer);
    const hkvVec3 target = players->getPlayerLevelState(p).position;
    const hkvVec3 d = target - m_owner->GetPosition();
    // The follow speed grows by mFollowAcceleration per second, capped at MaxFollowSpeed (67).
    m_followSpeed = std::min(m_followSpeed + mFollowAcceleration * t, MaxFollowSpeed);
    // Bouncing now happens around the target player's height.
    m_groundHeight = target.z;
    const float length = d.getLength();
    if (length > 0.0f)
      pull = hkvVec3(d.x, d.y, 0.0f) * (m_followSpeed / length);
    const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
    // Arrival ignores height and uses only the horizontal distance against the 1.5 m radius.
    if (horizontal <= m_pickupRadius) {
      payOut(p);
      return;
    }
  }
  // Horizontal drag removes a quarter of the velocity per second; at t = 0.02 each step keeps
  // 99.5%.
  m_velocity.x -= m_velocity.x * 0.25f * t;
  m_velocity.y -= m_velocity.y * 0.25f * t;
  // The motion here is purely horizontal, since bobStep owns the z axis.
  const hkvVec3 motion((m_velocity.x + pull.x) * t, (m_velocity.y + pull.y) * t, 0.0f);
  // The flying effect runs at full intensity while the pick-up moves in any direction and at zero
  // when it is at rest.
  if (m_flyingEffect)
    m_flyingEffect->SetIntensity(motion.getLengthSquared() > 0.0f || m_velocity.z != 0.0f ? 1.0f : 0.0f);
  m_owner->IncPosition(motion);
}

void VantelCollectable::payOut(int player) {
  // A pick-up pays once, however many ticks run before its removal.
  m_paidOut = true;
  const auto p = static_cast<PlayerNumber::Enum>(player);
  // The effect is detached and ended here, before the owner entity is removed at the end of this
  // method.
  if (m_flyingEffect) {
    m_flyingEffect->DetachFromParent();
    m_flyingEffect->SetFinished();
    m_flyingEffect = nullptr;
  }
  if (!mCollectSound.IsEmpty() && VantelSoundManager::sGlobalManager) {
    const hkvVec3 position = m_owner->GetPosition();
    VantelSoundManager::sGlobalManager->triggerSound(mCollectSound, 1.0f, &position);
  }
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  // Multiplayer is read from the state machine and is false when there is no state machine.
  const bool multiplayer = VantelStateMachine::sGlobalManager &&
                           VantelStateMachine::sGlobalManager->isStateSet(VantelStates::Multiplayer);
  const bool paysGold = mGold > 0.0f;
  if (players) {
    if (paysGold) {
      // A score coin adds one coin, fires OnScoreCoinCollected and, when level info exists,
      // replaces mGold with goldBudget[1] × 0.0025 before paying; a budget of 4000 pays 10 gold.
      if (mCountAsScoreCoin) {
        players->addToCoins(p, 1);
        Vantel::fireWithoutData(OnScoreCoinCollected);
        if (VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager)
          mGold = static_cast<float>(info->goldBudget[1]) * 0.0025f;
        players->addToGold(p, mGold);
      } else if (m_sharedReward && multiplayer) {
        players->addToGold(PlayerNumber::Both, mGold);
      } else {
        players->addToGold(p, mGold);
      }
    }
    if (mScore > 0.0f)
      players->addToScore(p, mScore);
    if (mHealth > 0.0f)
      players->addToHealth(p, mHealth);
    const auto other = p == PlayerNumber::Player1 ? PlayerNumber::Player2 : PlayerNumber::Player1;
    // A shared reward in multiplayer doubles the torvalen while the other player is alive, so 5
    // becomes 10. The doubled value is also what the HUD check below sees.
    if (m_sharedReward && multiplayer && !players->getPlayerLevelState(other).isDead)
      mTorvalen *= 2.0f;
    if (mTorvalen > 0.0f)
      players->addToTorvalen(p, mTorvalen);
  }
  // What was paid flies into the player's HUD on this machine.
  VantelHUDPickUps::showPayOut(player, m_owner->GetPosition(), paysGold, mTorvalen > 0.0f, mScore > 0.0f);
  // Removal ends the pick-up; m_paidOut keeps any later flyStep from paying again.
  m_owner->Remove();
}
