#include "shell/DriveStart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "combat/VantelDamageable.h"
#include "engine/Vision.h"
#include "engine/core/DynArray_cl.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/scene/VPrefab.h"
#include "engine/scene/VPrefabInstanceInfo.h"
#include "engine/scene/VPrefabManager.h"
#include "engine/scene/VSceneLoader.h"
#include "engine/time/IVTimer.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelLevelCompleteCallbackDataObject.h"
#include "framework/VantelLevelManager.h"
#include "framework/VantelStateMachine.h"
#include "players/VantelInventoryManager.h"
#include "players/VantelLevelInfoManager.h"
#include "players/VantelPlayer.h"
#include "players/VantelPlayerManager.h"
#include "players/VantelPlayerSpawnerEntity.h"
#include "players/VantelSectorMapper.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/camera/VantelCameraManager.h"
#include "sound/EventSystem.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelHavokChassis.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelKIInputScriptable.h"

namespace {
constexpr float kRadiansToDegrees = 57.295776f;
// Where the camera sits behind and above the buggy (metres), and how fast
// it catches up (per second).
constexpr float kCameraBehind = 9.0f;
constexpr float kCameraAbove = 3.5f;
constexpr float kCameraFollowRate = 5.0f;
// A single-player game in the player manager's game mode, which the screens
// after the level go by (the hub's back and quit buttons among them).
VantelGlobalStates drivingStates() {
  const bool freeplay = VantelPlayerManager::sGlobalManager &&
                        VantelPlayerManager::sGlobalManager->getGameMode() == GameMode::Freeplay;
  return {VantelStates::InGame, VantelStates::SinglePlayer,
          freeplay ? VantelStates::Freeplay : VantelStates::Storymode};
}
} // namespace

DriveStart::DriveStart(std::string scene, bool aiDriver, int difficulty)
    : m_scene(std::move(scene)), m_aiDriver(aiDriver), m_difficulty(difficulty) {
  if (m_scene.size() < 7 || m_scene.compare(m_scene.size() - 7, 7, ".vscene") != 0)
    m_scene += ".vscene";
}

DriveStart::~DriveStart() {
  Vantel::VantelCallback5.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
}

int DriveStart::GetCallbackSortingKey(VisCallback_cl* callback) {
  // Player 1's level as it ended, before the player manager's bookkeeping
  // starts the next level's.
  return callback == &Vantel::VantelLevelCompleteCallback ? -20 : 0;
}

void DriveStart::report() const {
  if (!m_buggy)
    return;
  SectorInterpolationParams where;
  float length = 0.0f;
  const hkvVec3 position = m_buggy->GetPosition();
  if (VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager) {
    where = mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(position.x, position.y));
    length = mapper->totalLength;
  }
  float speed = 0.0f;
  VantelChassisInfoProperty* info = nullptr;
  if (VantelCompoundInterface::tryGetProperty(m_buggy->getCompoundInterface(), info))
    speed = info->speed * 3.6f;
  const float progressMetres = where.isOnTrack() ? where.progress * length : -1.0f;
  Vision::Error.SystemMessage(
      "drive: track progress %.4f (%.1f m of %.1f m), lateral %.3f, %.1f km/h, upright %.3f", where.progress,
      progressMetres, length, where.lateral, speed, m_buggy->GetRotationMatrix().getColumn(2).z);
  if (VantelPlayerManager* players = VantelPlayerManager::sGlobalManager) {
    const PlayerLevelState& s =
        m_levelCompleted ? m_levelEnd : players->getPlayerLevelState(PlayerNumber::Player1);
    // The level state takes the health over after the next physics step; a
    // run that ends with the death does not wait for it.
    const float health =
        s.isDead && m_death.died() && m_death.health() >= 0.0f ? m_death.health() : s.healthFraction;
    Vision::Error.SystemMessage(
        "drive: player 1 gold %.0f, score %.0f, coins %d, health %.3f, torvalen %.3f, %s", s.gold, s.score,
        s.coins, health, s.torvalenFraction, s.isDead ? "dead" : "alive");
    m_death.report();
  }
  // What the guns did to the level's damageable units.
  watchUnits();
  int units = 0, hurt = 0, destroyed = 0;
  for (const auto& [id, seen] : m_units) {
    ++units;
    hurt += seen.hurt;
    destroyed += seen.dead;
  }
  Vision::Error.SystemMessage("drive: %d damageable units, %d hurt, %d destroyed", units, hurt, destroyed);
  reportListener();
  m_enemies.report();
  m_movers.report();
  m_tally.report();
}

void DriveStart::reportListener() const {
  VantelSoundManager* sound = VantelSoundManager::sGlobalManager;
  snd::EventSystem* events = sound ? sound->getEventSystem() : nullptr;
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisContextCamera_cl* camera = context ? context->GetCamera() : nullptr;
  snd::Vector listener;
  if (!events || !camera || events->get3DListenerAttributes(0, &listener, nullptr, nullptr, nullptr) != snd::OK)
    return;
  const hkvVec3 view = camera->GetPosition();
  Vision::Error.SystemMessage("drive: sound listener at %.2f %.2f %.2f, camera at %.2f %.2f %.2f", listener.x,
                              listener.y, listener.z, view.x, view.y, view.z);
}

bool DriveStart::start(std::string& error) {
  // A single-player game runs while the scene loads, so that a level's
  // player spawner brings player 1's buggy.
  if (VantelStateMachine::sGlobalManager)
    VantelStateMachine::sGlobalManager->resetStates(drivingStates());
  // The difficulty before anything of the level reads it (the spawners, the
  // buggies' health).
  if (m_difficulty >= 0 && VantelPlayerManager::sGlobalManager)
    VantelPlayerManager::sGlobalManager->setDifficulty(static_cast<Difficulty::Enum>(std::min(m_difficulty, 2)));
  if (!equip(error))
    return false;
  VSceneLoader loader;
  if (!loader.LoadScene(m_scene.c_str())) {
    error = "the scene " + m_scene + " cannot be loaded";
    return false;
  }
  // The level's spawners bring the buggy at once, as at the end of a level's
  // intro.
  DynArray_cl<VisBaseEntity_cl*> spawners;
  const int spawnerCount = Vision::Game.SearchEntities("player", spawners);
  for (int i = 0; i < spawnerCount; ++i) {
    if (spawners.Get(i)->IsOfType(VantelPlayerSpawnerEntity::GetClassTypeId()))
      static_cast<VantelPlayerSpawnerEntity*>(spawners.Get(i))->spawnPlayerOnLevelStart();
  }
  if (VantelPlayerManager::sGlobalManager &&
      (m_buggy = VantelPlayerManager::sGlobalManager->getPlayerEntity(PlayerNumber::Player1))) {
    m_fromSpawner = true;
  } else {
    hkvVec3 position;
    float yaw = 0.0f;
    findStart(position, yaw);
    const hkvVec3 spawnPosition = position + hkvVec3(0.0f, 0.0f, 1.2f);
    const hkvVec3 spawnOrientation(yaw, 0.0f, 0.0f);
    if (VantelPlayerManager* players = VantelPlayerManager::sGlobalManager) {
      // Player 1's buggy as the game spawns it: with the equipped body,
      // weapons and ram, the player component and player 1's driver.
      m_buggy = players->spawnPlayerBuggy(spawnPosition, spawnOrientation, PlayerNumber::Player1, true, true);
      if (!m_buggy) {
        error = std::string("the buggy ") + BuggyPrefab + " cannot be spawned";
        return false;
      }
      // A fall puts a new buggy of player 1 back on the track.
      m_fromSpawner = true;
    } else if (!spawnBareBuggy(spawnPosition, spawnOrientation, error)) {
      return false;
    }
    if (VantelStateMachine::sGlobalManager)
      VantelStateMachine::sGlobalManager->resetStates(drivingStates());
  }
  // The camera manager's follow camera frames the buggy (its camera target)
  // from the track's orientation points; the chase camera of this class only
  // stands in without one.
  if (VantelCameraManager::sGlobalManager)
    VantelCameraManager::sGlobalManager->activateCamera(CameraType::FollowTarget);
  Vantel::VantelCallback5.RegisterCallback(this);
  Vantel::VantelLevelCompleteCallback.RegisterCallback(this);
  installAiDriver();
  followBuggy(0.0f);
  m_death.watch(m_buggy);
  return true;
}

bool DriveStart::equip(std::string& error) const {
  if (m_equipment.empty())
    return true;
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  const VantelInventoryManager* inventory = VantelInventoryManager::sGlobalManager;
  if (!players || !inventory) {
    error = "no player manager or inventory to equip the buggy from";
    return false;
  }
  for (unsigned id : m_equipment) {
    if (!inventory->isKnownId(id)) {
      error = "the inventory has no item " + std::to_string(id) + " to equip";
      return false;
    }
    players->equipItem(PlayerNumber::Player1, id);
  }
  return true;
}

void DriveStart::installAiDriver() {
  if (!m_aiDriver)
    return;
  VantelBaseEntity* buggy = m_buggy;
  if (VantelPlayerManager::sGlobalManager)
    if (VantelBaseEntity* player =
            VantelPlayerManager::sGlobalManager->getPlayerEntity(PlayerNumber::Player1))
      buggy = player;
  if (!putAiDriverOn(buggy))
    return;
  ++m_aiDriverInstalls;
  Vision::Error.SystemMessage("drive: the AI driver drives player 1's buggy (%d)", m_aiDriverInstalls);
}

bool DriveStart::putAiDriverOn(VantelBaseEntity* buggy) {
  VantelKIInputScriptable* driver = VantelKIInputScriptable::driveForPlayer(buggy, AiDriverRampTime);
  if (!driver)
    return false;
  driver->enableStuckRecovery();
  return true;
}

bool DriveStart::spawnBareBuggy(const hkvVec3& position, const hkvVec3& orientation, std::string& error) {
  VPrefab* prefab = VPrefabManager::GlobalManager().LoadPrefab(BuggyPrefab);
  VPrefabInstanceInfo info;
  info.m_vInstancePos = position;
  info.m_vInstanceEuler = orientation;
  if (!prefab || !prefab->Instantiate(info) || info.m_Instances.empty()) {
    error = std::string("the buggy ") + BuggyPrefab + " cannot be spawned";
    return false;
  }
  VisObject3D_cl* first = info.m_Instances.front();
  m_buggy =
      first->IsOfType(VantelBaseEntity::GetClassTypeId()) ? static_cast<VantelBaseEntity*>(first) : nullptr;
  if (!m_buggy) {
    error = std::string("the first object of ") + BuggyPrefab + " is no game entity";
    return false;
  }
  // Player 1 drives with "derizu"; the other driver figure goes.
  for (int i = 0; i < m_buggy->GetNumChildren(); ++i) {
    VisObject3D_cl* child = m_buggy->GetChild(i);
    if (child && std::strcmp(child->GetObjectKey(), "divu") == 0) {
      if (auto* entity = dynamic_cast<VisBaseEntity_cl*>(child))
        entity->Remove();
      break;
    }
  }
  // As the player manager does once a buggy's modules are attached.
  if (auto* chassis = m_buggy->Components().GetComponentOfType<VantelHavokChassis>()) {
    chassis->bInitialise = TRUE;
    chassis->init();
  }
  return true;
}

void DriveStart::findStart(hkvVec3& position, float& yaw) const {
  // The track's start: a little way along the sector map, in the middle of
  // the road, facing along it (the buggy drives along its local +y).
  VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  if (mapper && mapper->isSectormapperReady() && mapper->totalLength > 0.0f) {
    hkvVec3 direction;
    const float progress = std::min(0.5f, 8.0f / mapper->totalLength);
    mapper->getWorldPosAndDirection(progress, 0.5f, position, direction);
    yaw = (std::atan2(direction.y, direction.x) - std::atan2(1.0f, 0.0f)) * kRadiansToDegrees;
    // The road's height there: the highest level geometry under the point.
    position.z = 0.0f;
    if (VisBaseEntity_cl* start = Vision::Game.SearchEntity("navmesh_L_START"))
      position.z = start->GetPosition().z;
    return;
  }
  if (VisBaseEntity_cl* start = Vision::Game.SearchEntity("start")) {
    position = start->GetPosition();
    yaw = start->GetOrientation().x;
    return;
  }
  position = hkvVec3(0.0f, 0.0f, 0.0f);
  yaw = 0.0f;
}

void DriveStart::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelLevelCompleteCallback) {
    noteOutro(*static_cast<VantelLevelCompleteCallbackDataObject*>(data));
  } else if (data && data->m_pSender == &Vantel::VantelCallback5) {
    // First the level's end: the story's end leaves the level at once.
    checkLevelEnd();
    checkDeath();
    if (handOverWhenTheGameLoads())
      return;
    if (m_fromSpawner && VantelPlayerManager::sGlobalManager)
      m_buggy = VantelPlayerManager::sGlobalManager->getPlayerEntity(PlayerNumber::Player1);
    m_death.watch(m_buggy);
    installAiDriver();
    watchUnits();
    const float dt = Vision::GetTimer()->GetTimeDifference();
    m_movers.frame(m_buggy, dt);
    followBuggy(dt);
    m_tally.frame(m_buggy, m_levelCompleted);
    if (VantelPlayerManager::sGlobalManager)
      m_wreck.frame(m_buggy,
                    VantelPlayerManager::sGlobalManager->getPlayerLevelState(PlayerNumber::Player1).isDead,
                    VantelStateMachine::sGlobalManager &&
                        VantelStateMachine::sGlobalManager->isStateSet(VantelStates::PlayerDead),
                    dt);
    watchSecondary(dt);
  }
}

void DriveStart::watchSecondary(float dt) {
  m_time += dt;
  const VantelPlayer* player = m_buggy ? m_buggy->Components().GetComponentOfType<VantelPlayer>() : nullptr;
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!player || !players)
    return;
  const float gauge = player->getSecondaryWeaponValue();
  const float health = players->getPlayerLevelState(PlayerNumber::Player1).healthFraction;
  if (gauge > 0.0f && !(m_secondaryGauge > 0.0f)) {
    // The health of the frame before: a repair kit heals in the frame it is used.
    Vision::Error.SystemMessage("drive: secondary weapon used at %.2f s, gauge %.2f, health %.3f", m_time, gauge,
                                m_health);
    m_nextGaugeReport = m_time + 1.0f;
    m_watchedEnemy = nullptr;
    reportNearestEnemy("");
    m_enemyCheckAt = m_time + 1.0f;
  } else if (gauge > 0.0f && m_time >= m_nextGaugeReport) {
    Vision::Error.SystemMessage("drive: secondary gauge %.2f at %.2f s, health %.3f", gauge, m_time, health);
    m_nextGaugeReport += 1.0f;
  } else if (!(gauge > 0.0f) && m_secondaryGauge > 0.0f) {
    Vision::Error.SystemMessage("drive: secondary weapon ready at %.2f s, health %.3f", m_time, health);
  }
  if (m_enemyCheckAt >= 0.0f && m_time >= m_enemyCheckAt) {
    m_enemyCheckAt = -1.0f;
    reportNearestEnemy(" 1 s later");
  }
  m_secondaryGauge = gauge;
  m_health = health;
}

void DriveStart::reportNearestEnemy(const char* when) {
  const VantelLevelInfoManager* levels = VantelLevelInfoManager::sGlobalManager;
  if (!m_buggy || !levels)
    return;
  const hkvVec3 from = m_buggy->GetPosition();
  if (!m_watchedEnemy) {
    float nearest = 40.0f;
    for (int i = 0; i < levels->enemies.GetSize(); ++i) {
      VisBaseEntity_cl* enemy = levels->enemies.Get(i);
      if (enemy && !enemy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED) &&
          (enemy->GetPosition() - from).getLength() < nearest) {
        nearest = (enemy->GetPosition() - from).getLength();
        m_watchedEnemy = enemy;
      }
    }
  }
  VisBaseEntity_cl* enemy = m_watchedEnemy;
  if (!enemy || enemy->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED))
    return;
  const auto* body = enemy->Components().GetComponentOfType<VantelHavokRigidBody>();
  hkvVec3 away = enemy->GetPosition() - from;
  const float distance = away.getLength();
  if (!body || !(distance > 0.0f))
    return;
  away /= distance;
  Vision::Error.SystemMessage("drive: nearest enemy %s at %.1f m, moving away at %.1f m/s%s", enemy->GetObjectKey(),
                              distance, body->GetLinearVelocity().dot(away), when);
}

void DriveStart::watchUnits() const {
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
    auto* damageable =
        entity && entity != m_buggy ? entity->Components().GetComponentOfType<VantelDamageable>() : nullptr;
    if (!damageable)
      continue;
    UnitSeen& seen = m_units[entity->GetUniqueID()];
    seen.hurt = seen.hurt || damageable->getDamage() > 0.0f;
    seen.dead = seen.dead || damageable->isDead();
  }
}

bool DriveStart::handOverWhenTheGameLoads() {
  VantelStateMachine* states = VantelStateMachine::sGlobalManager;
  // A run that ends with the level ends before anything else loads.
  if (m_handedOver || !m_handOver || !states || (m_endsWithTheLevel && m_levelCompleted) || m_deadForGood)
    return false;
  if (!states->isStateSet(VantelStates::Loading) &&
      VantelLevelManager::localStateFor(states->getCurrentStates()) == VantelLevelManager::InLevel)
    return false;
  m_handedOver = true;
  // What the drive got to, before its scene goes; then its player is no
  // longer there to report on.
  report();
  m_enemies.stop();
  Vantel::VantelCallback5.DeregisterCallback(this);
  Vantel::VantelLevelCompleteCallback.DeregisterCallback(this);
  m_buggy = nullptr;
  m_death.watch(nullptr);
  // A level of the game goes on as that level (its act's hub, its restart);
  // any other scene stands in for the levels, from the story's first act.
  std::string overrideLevel = m_scene;
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (const VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager; info && players) {
    int found = -1;
    for (std::size_t id = 0; id < info->levels.size(); ++id) {
      if (!info->levels[id].relativeFilename.IsEmpty() &&
          info->levels[id].relativeFilename.EqualsNoCase(m_scene.c_str()))
        found = static_cast<int>(id);
    }
    if (found >= 0) {
      players->setCurrentLevelID(found);
      overrideLevel.clear();
    } else {
      players->setCurrentLevelID(info->getStartingLevelID());
    }
  }
  Vision::Error.SystemMessage("drive: the game loads its own scenes from here on");
  m_handOver(overrideLevel.c_str());
  return true;
}

void DriveStart::noteOutro(const VantelLevelCompleteCallbackDataObject& complete) {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!complete.isOutro || m_levelCompleted || !players)
    return;
  // The level's script completed the level and ended the story; the outro
  // takes over from every state of the level.
  m_levelCompleted = true;
  m_levelEnd = players->getPlayerLevelState(PlayerNumber::Player1);
  Vision::Error.SystemMessage("drive: the story ends, the outro follows");
}

void DriveStart::checkLevelEnd() {
  VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  VantelStateMachine* states = VantelStateMachine::sGlobalManager;
  if (m_levelEndLogged || !players || !states)
    return;
  if (!m_levelCompleted) {
    if (!states->isStateSet(VantelStates::LevelComplete))
      return;
    m_levelCompleted = true;
    m_levelEnd = players->getPlayerLevelState(PlayerNumber::Player1);
    // Otherwise the results screen shows the level's end, and its continue
    // completes the level.
    if (m_endsWithTheLevel) {
      VantelLevelCompleteCallbackDataObject data(&Vantel::VantelLevelCompleteCallback);
      data.levelId = players->getCurrentLevelID();
      Vantel::VantelLevelCompleteCallback.TriggerCallbacks(&data);
    }
  }
  m_levelEndLogged = true;
  const int checkpoints = m_levelEnd.checkpoints;
  if (const VantelLevelInfoManager* info = VantelLevelInfoManager::sGlobalManager) {
    const int d = std::clamp(static_cast<int>(players->getDifficulty()), 0, 2);
    Vision::Error.SystemMessage(
        "drive: level values %s: enemies %d, coins %d, gold budget %d, torvalen budget %.1f, time stars %.0f "
        "%.0f %.0f %.0f s",
        info->infoLoaded ? "loaded" : "not loaded", info->enemyCount, info->coinCount, info->goldBudget[d],
        static_cast<double>(info->torvalenBudget[d]), static_cast<double>(info->timeStarLimits[0]),
        static_cast<double>(info->timeStarLimits[1]), static_cast<double>(info->timeStarLimits[2]),
        static_cast<double>(info->timeStarLimits[3]));
  }
  // What the level's completion hands on to the player's game (its score and
  // gold, as the bookkeeping takes them over).
  const PlayerLevelState& level = players->getPlayerLevelState(PlayerNumber::Player1);
  Vision::Error.SystemMessage("drive: level complete after %d checkpoints, score %d, gold %d, game time %.1f s",
                              checkpoints, static_cast<int>(level.score), static_cast<int>(level.gold),
                              Vision::GetTimer()->GetTime());
}

void DriveStart::checkDeath() {
  const VantelPlayerManager* players = VantelPlayerManager::sGlobalManager;
  if (!m_endsWithTheLevel || m_levelCompleted || m_deadForGood || !players ||
      !players->getPlayerLevelState(PlayerNumber::Player1).isDead)
    return;
  // Dead, not fallen: a fall the buggy survives is put back, a death is not
  // (the death camera and menu follow); the level cannot be completed any
  // more.
  m_deadForGood = true;
  Vision::Error.SystemMessage("drive: player 1 is dead for good, the run ends at game time %.1f s",
                              Vision::GetTimer()->GetTime());
}

void DriveStart::followBuggy(float dt) {
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  VisContextCamera_cl* camera = context ? context->GetCamera() : nullptr;
  if (!camera || !m_buggy || VantelCameraManager::sGlobalManager)
    return;
  const hkvMat3& rotation = m_buggy->GetRotationMatrix();
  hkvVec3 forward = rotation.getColumn(1);
  forward.z = 0.0f;
  const float length = forward.getLength();
  forward = length > 1e-3f ? forward / length : hkvVec3(0.0f, 1.0f, 0.0f);
  const hkvVec3 target = m_buggy->GetPosition();
  const hkvVec3 wanted = target - forward * kCameraBehind + hkvVec3(0.0f, 0.0f, kCameraAbove);
  if (!m_cameraPlaced) {
    m_cameraPosition = wanted;
    m_cameraPlaced = true;
  } else {
    const float t = 1.0f - std::exp(-kCameraFollowRate * dt);
    m_cameraPosition += (wanted - m_cameraPosition) * t;
  }
  camera->SetPosition(m_cameraPosition);
  hkvVec3 look = target + hkvVec3(0.0f, 0.0f, 1.0f) - m_cameraPosition;
  if (look.getLength() > 1e-3f)
    camera->SetDirection(look);
}
