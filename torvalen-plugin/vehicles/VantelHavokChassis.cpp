/*
 * Builds and drives a Havok vehicle around the owner's rigid body. When bInitialise is set, init
 * registers for the after-Havok-update callback and finds the owner's VantelHavokRigidBody. It
 * then collects wheel components from the owner and its descendants. buildVehicle turns those
 * wheels and the tunables into vehicle data and adds the vehicle to the world as an action. After
 * each physics update, updateAfterStep copies input, boost and player state from the compound's
 * properties into the vehicle. It then publishes speed and the airborne flag, and poses each wheel
 * component. Wheels hold a back-pointer set through setChassis, and removeWheel empties their
 * slot.
 */
#include "vehicles/VantelHavokChassis.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelApp.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "physics/binding/vHavokConversionUtils.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/kit/hkpRigidBody.h"
#include "physics/kit/hkpWorld.h"
#include "players/VantelInputProperty.h"
#include "players/VantelPlayerProperty.h"
#include "players/VantelTorvalenProperty.h"
#include "vehicles/VantelBoostProperty.h"
#include "vehicles/VantelChassisInfoProperty.h"
#include "vehicles/VantelHavokRigidBody.h"
#include "vehicles/VantelHavokWheelComponent.h"
#include "vehicles/VantelhkpVehicleInstance.h"

VTYPE_IMPLEMENT(VantelHavokChassis, IVObjectComponent, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelHavokChassis)

namespace {
// This byte is written first on save; on load readVersion compares it.
constexpr std::uint8_t kArchiveVersion = 6;
constexpr float kDegreesToRadians = 0.017453292f;
// Equals 1/3.6, so 100 km/h becomes about 27.8 m/s.
constexpr float kKmhToMs = 0.2777778f;
} // namespace

void VantelHavokChassis::VantelHavokChassis_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelHavokChassis;
  // When false, init returns at once and no vehicle is built.
  vars->AddBool("bInitialise", &C::bInitialise, "TRUE", "Soll doe Komponente automatisch Initialisiert werden ?");
  vars->AddFloat("mMaxLinearVelocityKmh", &C::mMaxLinearVelocityKmh, "400.0",
                 "Wie schnell darf das chassis maximal sein (physikalische Begrenzung, in kmh)");
  vars->AddFloat("mTopSpeed", &C::mTopSpeed, "130.0", "Maximalgeschwindigkeit des Motors (in km/h)");
  vars->AddFloat("mEngineTorque", &C::mEngineTorque, "500.0", "Drehmoment des Motors");
  vars->AddFloat("mBoostForce", &C::mBoostForce, "20000.0",
                 "Impuls, der beim Boosten auf das Chassis in Fahrtrichtung ausgeübt wird");
  vars->AddFloat("mMaxSteeringAngle", &C::mMaxSteeringAngle, "30.0", "Maximaler Lenkeinschlag in Grad");
  vars->AddFloat("mMaxSpeedFullSteeringAngle", &C::mMaxSpeedFullSteeringAngle, "100.0",
                 "Ab welcher Geschwindigkeit soll der Maximale Lenkeinschlag abnehmen? (bei KI gesteuerten "
                 "Fahrzeugen auf einen hohen wert stellen (999))");
  vars->AddFloat("mDrehKraft", &C::mDrehKraft, "1.0", "Eine zusätzliche Drehkraft auf dem Chassis beim Lenken");
  vars->AddFloat("mBoostChargeDrehkraftFaktor", &C::mBoostChargeDrehkraftFaktor, "2.5",
                 "Ein Faktor, mit dem die Drehkraft beim Boost-Charging verstärkt werden kann");
  vars->AddFloat("mKeepUprightForce", &C::mKeepUprightForce, "0.0",
                 "Mit der Kraft wird das Fahrzeug immer wieder aufgerichtet. (bei 0 wird nix gemacht, 1000 ist für "
                 "playerbuggy ein guter wert)");
}

VantelHavokChassis::VantelHavokChassis() = default;

VantelHavokChassis::~VantelHavokChassis() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  // The vehicle is torn down before the wheels still present get their chassis pointer cleared.
  removeVehicle();
  for (VantelHavokWheelComponent* wheel : m_wheels)
    if (wheel)
      wheel->setChassis(nullptr);
}

BOOL VantelHavokChassis::CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) {
  if (!IVObjectComponent::CanAttachToObject(object, error))
    return FALSE;
  if (!VantelBaseComponent::canAttachTo(object, GetClassTypeId(), error))
    return FALSE;
  if (!object->Components().GetComponentOfType(VantelHavokRigidBody::GetClassTypeId())) {
    error = "VlHavokChassisComponent needs a VantelHavokRigidBody on the same Entity";
    return FALSE;
  }
  return TRUE;
}

void VantelHavokChassis::SetOwner(VisTypedEngineObject_cl* owner) {
  VantelBaseComponent::changeOwner(this, m_owner, owner);
  IVObjectComponent::SetOwner(owner);
}

void VantelHavokChassis::Serialize(VArchive& ar) {
  IVObjectComponent::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    // The bool is stored as int32. The floats follow in this exact order, which the loader below
    // maps back through v[0] to v[8].
    ar << kArchiveVersion << static_cast<std::int32_t>(bInitialise) << mMaxSteeringAngle << mTopSpeed
       << mEngineTorque << mBoostForce << mDrehKraft << mBoostChargeDrehkraftFaktor << mMaxSpeedFullSteeringAngle
       << mMaxLinearVelocityKmh << mKeepUprightForce;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelHavokChassis", ""))
    return;
  std::int32_t initialise = 0;
  // Nine floats are read in save order into a local array, so a failed read changes no member.
  float v[9] = {};
  ar >> initialise;
  for (float& f : v)
    ar >> f;
  if (ar.hasError())
    return;
  bInitialise = initialise;
  mMaxSteeringAngle = v[0];
  mTopSpeed = v[1];
  mEngineTorque = v[2];
  mBoostForce = v[3];
  mDrehKraft = v[4];
  mBoostChargeDrehkraftFaktor = v[5];
  mMaxSpeedFullSteeringAngle = v[6];
  mMaxLinearVelocityKmh = v[7];
  mKeepUprightForce = v[8];
}

void VantelHavokChassis::attachToCompound(VantelCompoundInterface* compound) {
  // These are raw cached pointers; detachFromCompound nulls them, and updateAfterStep checks each
  // one before use.
  m_input = VantelCompoundInterface::getOrCreateProperty<VantelInputProperty>(compound);
  m_boost = VantelCompoundInterface::getOrCreateProperty<VantelBoostProperty>(compound);
  m_chassisInfo = VantelCompoundInterface::getOrCreateProperty<VantelChassisInfoProperty>(compound);
  m_player = VantelCompoundInterface::getOrCreateProperty<VantelPlayerProperty>(compound);
  m_torvalen = VantelCompoundInterface::getOrCreateProperty<VantelTorvalenProperty>(compound);
}

void VantelHavokChassis::detachFromCompound(VantelCompoundInterface*) {
  m_input = nullptr;
  m_boost = nullptr;
  m_chassisInfo = nullptr;
  m_player = nullptr;
  m_torvalen = nullptr;
}

void VantelHavokChassis::init() {
  if (!bInitialise)
    return;
  // A second init on a built vehicle only warns and changes nothing.
  if (m_vehicle) {
    Vision::Error.Warning("VantelHavokChassis::init : diese Komponente wurde bereits initalisiert! (das "
                          "playerchassis muss bInitalize=false haben!)");
    return;
  }
  // Registration happens before the wheel check, but OnHandleCallback does nothing while m_vehicle
  // is null.
  Vantel::VantelAfterHavokUpdateCallback.RegisterCallback(this);
  m_rigidBody = m_owner ? m_owner->Components().GetComponentOfType<VantelHavokRigidBody>() : nullptr;
  if (m_owner)
    collectWheels(m_owner);
  // Trailing empty slots left by removed wheels are trimmed; empty slots further in stay and are
  // filled first by collectWheels.
  while (!m_wheels.empty() && !m_wheels.back())
    m_wheels.pop_back();
  if (m_wheels.empty()) {
    Vision::Error.Warning("VantelHavokChassisComponent hat keine Räder als Children, wird NICHT initialisiert!");
    return;
  }
  buildVehicle();
}

void VantelHavokChassis::collectWheels(VisTypedEngineObject_cl* object) {
  // Only VantelBaseEntity objects are checked for a wheel. The search still descends through every
  // VisObject3D_cl child, so wheels may sit at any depth.
  if (object->IsOfType(VantelBaseEntity::GetClassTypeId())) {
    if (auto* wheel = object->Components().GetComponentOfType<VantelHavokWheelComponent>()) {
      // A slot emptied by removeWheel is reused before the list grows.
      auto empty = std::find(m_wheels.begin(), m_wheels.end(), nullptr);
      if (empty != m_wheels.end())
        *empty = wheel;
      else
        m_wheels.push_back(wheel);
      wheel->setChassis(this);
    }
  }
  if (auto* object3D = dynamic_cast<VisObject3D_cl*>(object)) {
    for (int i = 0; i < object3D->GetNumChildren(); ++i)
      if (VisObject3D_cl* child = object3D->GetChild(i))
        collectWheels(child);
  }
}

void VantelHavokChassis::removeWheel(VantelHavokWheelComponent* wheel) {
  for (VantelHavokWheelComponent*& slot : m_wheels) {
    // Every slot holding this wheel is cleared. From then on updateAfterStep stops posing wheels
    // and refreshing friction, but input and speed still flow.
    if (slot == wheel) {
      slot = nullptr;
      m_wheelRemoved = true;
    }
  }
}

void VantelHavokChassis::buildVehicle() {
  // In the editor the vehicle is built only while the game runs.
  if (Vision::Editor.IsInEditor() && !isGameRunning())
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  hkpWorld* world = module ? module->GetPhysicsWorld() : nullptr;
  hkpRigidBody* body = m_rigidBody ? m_rigidBody->GetHkRigidBody() : nullptr;
  // The rigid body must already be in the same world the vehicle is added to.
  if (!world || !body || body->getWorld() != world)
    return;
  module->MarkForWrite();
  m_chassisBody = body;
  body->setMotionType(hkpMotion::MOTION_BOX_INERTIA, HK_ENTITY_ACTIVATION_DO_ACTIVATE);

  auto* vehicle = new VantelhkpVehicleInstance(body);
  const int n = static_cast<int>(m_wheels.size());
  hkpVehicleData& data = vehicle->m_data;
  // The axes are z up, y forward and x right. Gravity is a unit vector here, so its length is 1.
  data.m_gravity.set(0.0f, 0.0f, -1.0f);
  data.m_chassisUp.set(0.0f, 0.0f, 1.0f);
  data.m_chassisForward.set(0.0f, 1.0f, 0.0f);
  data.m_chassisRight.set(1.0f, 0.0f, 0.0f);
  data.m_frictionEqualizer = 1.0f;
  data.m_extraTorqueFactor = 0.0f;
  data.m_normalClippingAngleCos = 0.2f;
  data.m_numWheels = n;

  // Example: four wheels with torque factor 0.5 and radius 0.4 give 0.8, which the transmission
  // calculation uses below.
  float wheelReach = 0.0f; // sum of torque share x radius
  for (int i = 0; i < n; ++i) {
    VantelHavokWheelComponent* w = m_wheels[static_cast<std::size_t>(i)];
    // The empty slot keeps every per-wheel array the same length as m_numWheels, so index i stays
    // the same wheel throughout.
    if (!w) {
      // A wheel went away before the build: it keeps a neutral slot.
      vehicle->m_data.m_wheelParams.emplace_back();
      vehicle->m_suspension.m_wheelParams.emplace_back();
      vehicle->m_steering.m_doesWheelSteer.push_back(false);
      vehicle->m_brake.m_wheelBrakingProperties.emplace_back();
      vehicle->m_transmission.m_wheelsTorqueRatio.push_back(0.0f);
      continue;
    }
    hkpVehicleData::WheelParameters p;
    p.m_axle = w->mAxle;
    p.m_radius = w->mRadius;
    p.m_width = w->mWidth;
    p.m_mass = w->mMass;
    p.m_viscosityFriction = w->mViscosityFriction;
    // Example: a multiplier of 1.2 on a friction of 1.0 gives 1.2, and a max factor of 1.5 gives
    // 1.8; updateAfterStep reapplies the same formula each step.
    p.m_friction = w->frictionMultiplier * w->mFriction;
    p.m_maxFriction = w->mMaxFrictionFactor * p.m_friction;
    p.m_slipAngle = 0.0f;
    p.m_forceFeedbackMultiplier = 0.1f;
    // With the unit gravity set above this comes to 2.
    p.m_maxContactBodyAcceleration = 2.0f * data.m_gravity.length3();
    data.m_wheelParams.push_back(p);
    vehicle->m_steering.m_doesWheelSteer.push_back(w->mWheelSteerable != FALSE);
    hkpVehicleBrake::WheelBrake brake;
    brake.m_maxBreakingTorque = w->mMaxBrakingTorque;
    brake.m_minPedalInputToBlock = 0.9f;
    brake.m_isConnectedToHandbrake = w->mIsConnectedToHandbrake != FALSE;
    vehicle->m_brake.m_wheelBrakingProperties.push_back(brake);
    hkpVehicleSuspension::WheelSuspension s;
    const VisObject3D_cl* wheelEntity = dynamic_cast<VisObject3D_cl*>(w->GetOwner());
    // The hardpoint is the wheel entity's position relative to its parent; a wheel without a
    // VisObject3D_cl owner sits at the origin.
    const hkvVec3 hardpoint = wheelEntity ? wheelEntity->GetLocalPosition() : hkvVec3();
    s.m_hardpoint = vHavokConversionUtils::VisPosToHkPos(hardpoint);
    s.m_direction.set(0.0f, 0.0f, -1.0f);
    s.m_length = w->mSuspensionLength;
    s.m_strength = w->mSuspensionStrength;
    s.m_dampingCompression = 3.0f;
    s.m_dampingRelaxation = 3.0f;
    vehicle->m_suspension.m_wheelParams.push_back(s);
    vehicle->m_transmission.m_wheelsTorqueRatio.push_back(w->mTorqueFactor);
    wheelReach += w->mTorqueFactor * w->mRadius;
  }

  hkpVehicleDriverInputAnalog& input = vehicle->m_driverInput;
  input.m_slopeChangePointX = 0.8f;
  input.m_initialSlope = 0.7f;
  input.m_deadZone = 0.0f;
  input.m_autoReverse = false;

  // Example: 30 degrees becomes 0.524 rad, and 100 km/h becomes 27.8 m/s.
  vehicle->m_steering.m_maxSteeringAngle = mMaxSteeringAngle * kDegreesToRadians;
  vehicle->m_steering.m_maxSpeedFullSteeringAngle = mMaxSpeedFullSteeringAngle * kKmhToMs;

  hkpVehicleEngine& engine = vehicle->m_engine;
  engine.m_maxTorque = mEngineTorque;
  engine.m_minRPM = 1000.0f;
  engine.m_optRPM = 5500.0f;
  engine.m_maxRPM = 7500.0f;
  engine.m_torqueFactorAtMinRPM = 0.8f;
  engine.m_torqueFactorAtMaxRPM = 0.8f;
  engine.m_resistanceFactorAtMinRPM = 0.05f;
  engine.m_resistanceFactorAtOptRPM = 0.1f;
  engine.m_resistanceFactorAtMaxRPM = 0.3f;

  hkpVehicleTransmission& gears = vehicle->m_transmission;
  // Four forward gears; the last one, 0.75, is the ratio passed to the top-speed calculation
  // below.
  gears.m_gearsRatio = {2.0f, 1.5f, 1.0f, 0.75f};
  gears.m_downshiftRPM = 3500.0f;
  gears.m_upshiftRPM = 6500.0f;
  gears.m_clutchDelayTime = 0.0f;
  gears.m_reverseGearRatio = 1.5f;
  // The ratio is derived so that mTopSpeed is reached at 7500 RPM, which equals m_maxRPM, in the
  // 0.75 top gear.
  gears.m_primaryTransmissionRatio =
      hkpVehicleTransmission::calculatePrimaryTransmissionRatio(mTopSpeed, wheelReach, 7500.0f, 0.75f);

  vehicle->m_brake.m_wheelsMinTimeToBlock = 0.25f;

  hkpVehicleAerodynamics& air = vehicle->m_aerodynamics;
  air.m_airDensity = 1.3f;
  air.m_frontalArea = 1.0f;
  air.m_dragCoefficient = 0.7f;
  air.m_liftCoefficient = -0.3f;
  air.m_extraGravity.set(0.0f, 0.0f, -5.0f);

  vehicle->m_velocityDamper.m_normalSpinDamping = 1.5f;
  vehicle->m_velocityDamper.m_collisionSpinDamping = 15.0f;
  vehicle->m_velocityDamper.m_collisionThreshold = 3.1415927f;

  vehicle->m_wheelCollide.m_wheelCollisionFilterInfo = body->getCollisionFilterInfo();

  vehicle->m_tyreMarks.m_numPoints = 128;
  vehicle->m_tyreMarks.m_minTyremarkEnergy = 100.0f;
  vehicle->m_tyreMarks.m_maxTyremarkEnergy = 1000.0f;

  vehicle->m_deviceStatus = hkpVehicleDriverInputAnalogStatus();

  // init runs only after all data is filled in, and the wheel collision is added to the world only
  // after init.
  vehicle->init();
  vehicle->m_wheelCollide.addToWorld(world);
  vehicle->boostChargeTurnFactor = mBoostChargeDrehkraftFaktor;
  vehicle->fullSteeringSpeed = mMaxSpeedFullSteeringAngle;
  vehicle->extraLinearDamping = extraLinearDamping;
  vehicle->maxLinearVelocity = mMaxLinearVelocityKmh;
  vehicle->topSpeed = mTopSpeed;
  vehicle->turnStrength = mDrehKraft;
  vehicle->boostForce = mBoostForce;
  // playerNumber is set only for a chassis that belongs to a player.
  if (m_player && m_player->belongsToPlayer)
    vehicle->playerNumber = m_player->playerNumber;
  vehicle->keepUprightForce = mKeepUprightForce;

  // m_vehicle is set only after the vehicle is in the world, so the callback starts updating a
  // finished vehicle.
  world->addAction(vehicle);
  m_vehicle = vehicle;
  m_rigidBody->SetDebugRendering(FALSE);
  // Example: 400 km/h becomes a cap of about 111 m/s.
  body->setMaxLinearVelocity(mMaxLinearVelocityKmh / 3.6f);
  // Deactivation is disabled so the chassis body never falls asleep while the vehicle drives it.
  body->enableDeactivation(false);
  module->UnmarkForWrite();
}

void VantelHavokChassis::removeVehicle() {
  if (!m_vehicle)
    return;
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  if (module)
    module->MarkForWrite();
  // The vehicle is removed from its world only if it is in one; its wheel collision is removed
  // next.
  if (hkpWorld* world = m_vehicle->getWorld())
    world->removeAction(m_vehicle);
  m_vehicle->m_wheelCollide.removeFromWorld();
  // The creation reference is dropped, so the pointer and the cached body are cleared below.
  m_vehicle->removeReference();
  if (module)
    module->UnmarkForWrite();
  m_vehicle = nullptr;
  m_chassisBody = nullptr;
}

void VantelHavokChassis::onStop() {
  Vantel::VantelAfterHavokUpdateCallback.DeregisterCallback(this);
  removeVehicle();
}

void VantelHavokChassis::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelAfterHavokUpdateCallback && m_vehicle)
    updateAfterStep();
}

void VantelHavokChassis::updateAfterStep() {
  VantelhkpVehicleInstance& vehicle = *m_vehicle;
  const bool hasTorvalen = m_torvalen && m_torvalen->current > 0.0f;
  // Throttle is zero when the torvalen property is missing or its current value is 0 or less;
  // steering still passes through.
  vehicle.throttleInput = m_input && hasTorvalen ? m_input->throttle : 0.0f;
  vehicle.steeringInput = m_input ? m_input->steering : 0.0f;
  vehicle.boosting = m_boost && m_boost->boosting != 0;
  vehicle.boostCharging = m_boost && m_boost->recharging != 0;
  // This only ever sets the flag to true; nothing here sets it back to false.
  if (m_player && m_player->belongsToPlayer && VantelStateMachine::sGlobalManager &&
      VantelStateMachine::sGlobalManager->isStateSet(VantelStates::Multiplayer))
    vehicle.twoPlayerCatchUp = true;
  if (m_chassisInfo)
    m_chassisInfo->speed = vehicle.speed;
  // After any wheel removal, speed is still published, but wheel poses, friction and the airborne
  // state stop updating.
  if (m_wheelRemoved)
    return;

  // Airborne stays true unless at least one wheel touches a body, so a vehicle whose wheels are
  // all skipped counts as airborne.
  m_airborne = true;
  // Taking the minimum keeps i valid for both the vehicle's wheel arrays and m_wheels.
  const int n = std::min(vehicle.getNumWheels(), static_cast<int>(m_wheels.size()));
  for (int i = 0; i < n; ++i) {
    VantelHavokWheelComponent* wheel = m_wheels[static_cast<std::size_t>(i)];
    if (!wheel)
      continue;
    hkVector4 position;
    hkQuaternion rotation;
    vehicle.calcCurrentPositionAndRotation(i, position, rotation);
    const hkpVehicleInstance::WheelInfo& info = vehicle.m_wheelsInfo[static_cast<std::size_t>(i)];
    wheel->updatePose(vHavokConversionUtils::HkPosToVisPos(position), vHavokConversionUtils::HkQuatToVisMat(rotation),
                      info.m_spinAngle, info.m_steeringAngle);
    if (info.m_contactBody)
      m_airborne = false;
    // Friction is rewritten every step, so changes to a wheel's frictionMultiplier or friction
    // values take effect while driving.
    hkpVehicleData::WheelParameters& p = vehicle.m_data.m_wheelParams[static_cast<std::size_t>(i)];
    p.m_friction = wheel->frictionMultiplier * wheel->mFriction;
    p.m_maxFriction = wheel->mMaxFrictionFactor * p.m_friction;
    p.m_viscosityFriction = wheel->mViscosityFriction;
  }
  vehicle.airborne = m_airborne;
  if (m_chassisInfo)
    m_chassisInfo->airborne = m_airborne ? 1 : 0;
}
