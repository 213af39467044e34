/*
 * Logs how player 1's buggy meets the ground, how it lands after flights, and where the level's
 * keyed movers stand, then what became of breakable obstacles. frame is the per-frame entry. It
 * records the breakables on its first call and advances the report clock. It compares the buggy's
 * ground against the last logged one, feeds the landing watcher, and once per ReportInterval logs
 * the buggy and every mover. report, called at the end, looks each breakable up again by key and
 * counts the pieces that moved. The helpers below treat a null object and one flagged for removal
 * alike.
 */
#include "shell/DriveMoverReport.h"

#include <cstdio>

#include "engine/Vision.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "players/VantelPlayer.h"
#include "players/VantelSectorMapper.h"
#include "presentation/audio/VantelMotorSoundComponent.h"
#include "presentation/audio/VantelSoundManager.h"
#include "sound/Event.h"
#include "sound/SoundTypes.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelEasyTransform.h"
#include "vehicles/VantelFloatingObjectComponent.h"
#include "vehicles/VantelHavokBuoyancy.h"
#include "vehicles/VantelHavokChassis.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelHavokTrigger.h"
#include "vehicles/VantelHavokWheelComponent.h"
#include "vehicles/VantelPathFollower.h"

namespace {

// Null counts as removed, so callers skip both cases with one test.
bool removed(const VisObject3D_cl* object) {
  return !object || object->IsObjectFlagSet(VisTypedEngineObject_cl::OBJECTFLAG_BEING_REMOVED);
}

// The first wheel below the object, depth first.
VantelHavokWheelComponent* firstWheel(VisObject3D_cl* object) {
  // Children are searched in index order, and a child's own wheel wins over any wheel deeper in
  // that child.
  for (int i = 0; object && i < object->GetNumChildren(); ++i) {
    VisObject3D_cl* child = object->GetChild(i);
    if (removed(child))
      continue;
    if (auto* wheel = child->Components().GetComponentOfType<VantelHavokWheelComponent>())
      return wheel;
    if (auto* wheel = firstWheel(child))
      return wheel;
  }
  return nullptr;
}

// The pieces of a breakable obstacle: its children with a rigid body.
std::vector<VisObject3D_cl*> piecesOf(VisObject3D_cl* owner) {
  std::vector<VisObject3D_cl*> pieces;
  // Pieces come out in child index order; report pairs them by index with the positions stored on
  // the first frame.
  for (int i = 0; i < owner->GetNumChildren(); ++i) {
    VisObject3D_cl* child = owner->GetChild(i);
    if (!removed(child) && child->Components().GetComponentOfType<VantelHavokRigidBody>())
      pieces.push_back(child);
  }
  return pieces;
}

float kmhOf(VantelBaseEntity* buggy) {
  VantelChassisInfoProperty* info = nullptr;
  // The factor 3.6 turns metres per second into km/h, so 10 m/s logs as 36 km/h; a buggy without
  // the chassis info property reads 0.
  return VantelCompoundInterface::tryGetProperty(buggy->getCompoundInterface(), info) ? info->speed * 3.6f
                                                                                      : 0.0f;
}

// How far along the track the object is (metres; -1 off the track).
float metresAlong(const VisObject3D_cl* object) {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  // The negated test also rejects a NaN length, not only zero or negative ones.
  if (!mapper || !(mapper->totalLength > 0.0f))
    return -1.0f;
  const hkvVec3 p = object->GetPosition();
  const SectorInterpolationParams where = mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(p.x, p.y));
  // Progress is a fraction of the track, so 0.25 on an 800 m track gives 200 m.
  return where.isOnTrack() ? where.progress * mapper->totalLength : -1.0f;
}

} // namespace

// Starts from the default Ground (friction 1, damping 0, "none"), so a buggy without chassis,
// wheel or motor sound reads as plain ground; only the first wheel found is sampled.
DriveMoverReport::Ground DriveMoverReport::groundOf(VantelBaseEntity* buggy) {
  Ground g;
  if (auto* chassis = buggy->Components().GetComponentOfType<VantelHavokChassis>())
    g.damping = chassis->extraLinearDamping;
  if (VantelHavokWheelComponent* wheel = firstWheel(buggy)) {
    g.friction = wheel->frictionMultiplier;
    if (VisParticleEffect_cl* effect = wheel->getReplacementEffect())
      g.effect = *effect->GetEffectFileName() ? effect->GetEffectFileName() : "unnamed";
  }
  if (auto* motor = buggy->Components().GetComponentOfType<VantelMotorSoundComponent>()) {
    if (VantelFMODEventInstance* sound = motor->getAdditionalInstance()) {
      g.sound = sound->getPrototype() ? sound->getPrototype()->path.AsChar() : "unnamed";
      unsigned int state = 0;
      // Any missing event or failed state query reads as silent; only a successful query with the
      // playing bit set counts as playing.
      g.playing = sound->getEvent() && sound->getEvent()->getState(&state) == snd::OK &&
                  (state & snd::EVENTSTATE_PLAYING) != 0;
    }
  }
  return g;
}

void DriveMoverReport::frame(VantelBaseEntity* buggy, float dt) {
  // Called every frame, but only the first call scans, so the stored piece positions are those of
  // the first frame.
  findBreakables();
  m_time += dt;
  if (buggy && !removed(buggy)) {
    const Ground g = groundOf(buggy);
    // Written as a negated == because Ground defaults only operator==.
    if (!m_groundKnown || !(g == m_ground)) {
      // The first frame only reports a ground that is not the plain one.
      if (m_groundKnown || !(g == Ground{}))
        Vision::Error.SystemMessage(
            "drive: ground at %.2f s, %.1f m: friction %.2f, damping %.2f, wheel effect %s, extra sound %s (%s)",
            m_time, metresAlong(buggy), g.friction, g.damping, g.effect.c_str(), g.sound.c_str(),
            g.playing ? "playing" : "silent");
      // Stored even when nothing was logged, so a plain ground on the first frame silently becomes
      // the baseline.
      m_ground = g;
      m_groundKnown = true;
    }
  }
  // A removed buggy is passed as null, which makes watchLanding drop any flight in progress.
  watchLanding(buggy && !removed(buggy) ? buggy : nullptr, dt);
  if (m_time >= m_nextReport) {
    // Stepping by the interval keeps reports on whole seconds: with the next report due at 1 s, a
    // frame reaching 1.02 s reports and sets 2 s; after a long frame it catches up one report per
    // frame.
    m_nextReport += ReportInterval;
    reportMovers(buggy && !removed(buggy) ? buggy : nullptr);
  }
}

// Counts airborne time, remembers a landing that ends a long enough flight, and logs it once a
// second has passed or when the buggy is replaced.
void DriveMoverReport::watchLanding(VantelBaseEntity* buggy, float dt) {
  VantelChassisInfoProperty* info = nullptr;
  if (!buggy || !VantelCompoundInterface::tryGetProperty(buggy->getCompoundInterface(), info)) {
    // No buggy (between a death and the put-back): no flight goes on.
    m_flight = 0.0f;
    m_landedAt = -1.0f;
    m_buggy = nullptr;
    return;
  }
  if (buggy != m_buggy) {
    // Another buggy: player 1's was put back on the track (the old one is
    // still being removed, so the new one cannot have its address). A
    // landing that waits for its second ended there, not at the speed the
    // new buggy starts with; the new one's flight starts anew.
    if (m_landedAt >= 0.0f)
      Vision::Error.SystemMessage(
          "drive: landing at %.2f s, %.1f m, after %.2f s in the air: %.1f km/h, then "
          "put back on the track at %.2f s",
          m_landedAt, m_landedMetres, m_landedFlight, m_landedKmh, m_time);
    m_landedAt = -1.0f;
    m_flight = 0.0f;
    m_buggy = buggy;
  }
  // A buggy that fell below the level waits for its put-back: so does the
  // report of its landing.
  const auto* player = buggy->Components().GetComponentOfType<VantelPlayer>();
  // While the player is temporarily dead the pending landing keeps waiting; if a new buggy then
  // appears, the branch above logs it as put back instead.
  if (m_landedAt >= 0.0f && m_time >= m_landedAt + ReportInterval &&
      !(player && player->isTemporarilyDead())) {
    Vision::Error.SystemMessage(
        "drive: landing at %.2f s, %.1f m, after %.2f s in the air: %.1f km/h, %.1f km/h a second later",
        m_landedAt, m_landedMetres, m_landedFlight, m_landedKmh, kmhOf(buggy));
    m_landedAt = -1.0f;
  }
  // An airborne frame only extends the flight; the landing check runs on the first grounded frame.
  if (info->airborne) {
    m_flight += dt;
    return;
  }
  // A flight of 0.3 s is recorded and one of 0.2 s is not; while a landing is pending, a second
  // landing is not recorded and its flight is dropped below.
  if (m_flight >= MinFlight && m_landedAt < 0.0f) {
    m_landedAt = m_time;
    m_landedMetres = metresAlong(buggy);
    m_landedFlight = m_flight;
    m_landedKmh = kmhOf(buggy);
  }
  m_flight = 0.0f;
}

void DriveMoverReport::reportMovers(VantelBaseEntity* buggy) const {
  if (buggy) {
    const hkvVec3 p = buggy->GetPosition();
    Vision::Error.SystemMessage("drive: buggy at %.0f s: position %.2f %.2f %.2f, %.1f km/h", m_time, p.x, p.y,
                                p.z, kmhOf(buggy));
  }
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
    // Entities with an empty key and the buggy itself are left out.
    if (removed(entity) || !*entity->GetObjectKey() || entity == buggy)
      continue;
    auto* path = entity->Components().GetComponentOfType<VantelPathFollower>();
    auto* buoyancy = entity->Components().GetComponentOfType<VantelHavokBuoyancy>();
    // A mover is an entity with any of these four components.
    if (!path && !buoyancy && !entity->Components().GetComponentOfType<VantelEasyTransform>() &&
        !entity->Components().GetComponentOfType<VantelFloatingObjectComponent>())
      continue;
    // snprintf truncates to the 96 bytes; left empty, it adds nothing to the line.
    char extra[96] = "";
    // Path position over the metre factor gives metres: 50 with a factor of 2.5 logs 20 m; a
    // factor that is not positive falls through to the buoyancy case.
    if (path && path->getMeterToPathFactor() > 0.0f)
      std::snprintf(extra, sizeof extra, ", path %.2f m", path->getPathPosition() / path->getMeterToPathFactor());
    else if (buoyancy)
      std::snprintf(extra, sizeof extra, ", water %.2f", buoyancy->mWaterPlaneZPos);
    const hkvVec3 p = entity->GetPosition();
    const hkvVec3 o = entity->GetOrientation();
    Vision::Error.SystemMessage("drive: mover %s at %.0f s: position %.2f %.2f %.2f, orientation %.2f %.2f %.2f%s",
                                entity->GetObjectKey(), m_time, p.x, p.y, p.z, o.x, o.y, o.z, extra);
  }
}

// A breakable is any live entity with a trigger component; its key may be empty.
void DriveMoverReport::findBreakables() {
  if (m_breakablesFound)
    return;
  m_breakablesFound = true;
  for (int i = 0; i < Vision::Game.GetEntityListSize(); ++i) {
    VisBaseEntity_cl* entity = Vision::Game.GetEntity(i);
    if (removed(entity) || !entity->Components().GetComponentOfType<VantelHavokTrigger>())
      continue;
    Breakable b;
    b.key = entity->GetObjectKey();
    for (VisObject3D_cl* piece : piecesOf(entity))
      b.pieces.push_back(piece->GetPosition());
    m_breakables.push_back(std::move(b));
  }
}

void DriveMoverReport::report() const {
  for (const Breakable& b : m_breakables) {
    // An empty key is never looked up, so that obstacle reports as gone.
    VisBaseEntity_cl* entity = b.key.empty() ? nullptr : Vision::Game.SearchEntity(b.key.c_str());
    auto* trigger = entity && !removed(entity) ? entity->Components().GetComponentOfType<VantelHavokTrigger>()
                                               : nullptr;
    int moved = 0;
    if (trigger) {
      const std::vector<VisObject3D_cl*> pieces = piecesOf(entity);
      // Pairs pieces by index up to the shorter list; the bool comparison adds 1 for each piece
      // more than a metre from its start.
      for (std::size_t i = 0; i < pieces.size() && i < b.pieces.size(); ++i)
        moved += (pieces[i]->GetPosition() - b.pieces[i]).getLength() > 1.0f;
    }
    // "whole" while the trigger is armed, "broken" once it is not, "gone" when the entity or its
    // trigger can no longer be found.
    Vision::Error.SystemMessage("drive: breakable %s: %s, pieces moved %d of %d",
                                b.key.empty() ? "(no key)" : b.key.c_str(),
                                !trigger ? "gone" : trigger->isArmed() ? "whole" : "broken", moved,
                                static_cast<int>(b.pieces.size()));
  }
}
