#pragma once
#include <vector>

#include "physics/kit/hkQuaternion.h"
#include "physics/kit/hkVector4.h"
#include "physics/kit/hkpTyremarksInfo.h"
#include "physics/kit/hkpUnaryAction.h"
#include "physics/kit/hkpVehicleAerodynamics.h"
#include "physics/kit/hkpVehicleBrake.h"
#include "physics/kit/hkpVehicleData.h"
#include "physics/kit/hkpVehicleDriverInputAnalog.h"
#include "physics/kit/hkpVehicleEngine.h"
#include "physics/kit/hkpVehicleRayCastWheelCollide.h"
#include "physics/kit/hkpVehicleSteering.h"
#include "physics/kit/hkpVehicleSuspension.h"
#include "physics/kit/hkpVehicleTransmission.h"
#include "physics/kit/hkpVehicleVelocityDamper.h"

// A ray-cast vehicle: an action on its chassis body that, every step, finds
// the ground under each wheel with a ray, pushes the chassis up with the
// suspension, drives and brakes the wheels through engine, gears and brakes,
// holds the tyres on the ground with friction, and adds air drag, lift and
// spin damping. The wheels are not bodies: they exist as rays and as the
// state in m_wheelsInfo.
//
// Units: SI. Lengths in metres, time in seconds, masses in kilograms, forces
// in newtons, torques in newton metres, angles in radians, engine speed in
// revolutions per minute; speeds in m/s except calcKMPH. The chassis mass is
// the chassis body's; suspension strength and damping are per kilogram of it
// (see hkpVehicleSuspension), so 4 wheels x strength 50 x 0.2 m compression
// carry the chassis against a gravity of 40 m/s^2. Wheel masses only make the
// wheels' spin inertia.
//
// Set-up: fill the components (sized for m_data.m_numWheels), call init,
// then add the wheel collide and the vehicle itself to the chassis's world
// (adding the vehicle adds the wheel collide too). The chassis should be a
// dynamic body that does not deactivate while driven.
//
// Every step the vehicle publishes: the forward speed (calcKMPH), whether it
// is reversing, the engine's revolutions and gear, and per wheel its contact,
// suspension length, steering angle, spin angle and spin velocity
// (m_wheelsInfo; calcCurrentPositionAndRotation gives a wheel's pose). The
// wheels' friction values in m_data may be changed between steps.
class hkpVehicleInstance : public hkpUnaryAction {
public:
  struct WheelInfo {
    bool m_inContact = false;
    hkVector4 m_contactPosition;
    hkVector4 m_contactNormal;
    hkpRigidBody* m_contactBody = nullptr; // valid until the next step
    hkVector4 m_hardPointWs;
    hkVector4 m_rayEndPointWs;
    hkVector4 m_suspensionDirectionWs;
    hkVector4 m_spinAxisWs;
    float m_currentSuspensionLength = 0.0f; // hardpoint to wheel centre
    float m_suspensionForce = 0.0f;         // N, pushing the chassis
    float m_steeringAngle = 0.0f;           // radians, positive to the right
    float m_spinVelocity = 0.0f;            // rad/s, positive rolling forward
    float m_spinAngle = 0.0f;               // radians, 0..2 pi
    float m_sideSlipVelocity = 0.0f;        // m/s
    float m_forwardSlipVelocity = 0.0f;     // m/s
    float m_skidEnergyDensity = 0.0f;       // J per m of sliding, for tyre marks
    bool m_isBlocked = false;               // brake or handbrake locked the wheel
    float m_timeAtBlockingPedal = 0.0f;
  };

  // Friction iterations per step (sequential impulses over all wheels).
  static constexpr int FrictionIterations = 4;

  explicit hkpVehicleInstance(hkpRigidBody* chassis);
  ~hkpVehicleInstance() override;

  // Checks the set-up and sizes the wheels' state. False (with a warning)
  // when the vehicle cannot drive: it then does nothing in its steps.
  bool init();
  bool isInitialized() const { return m_initialized; }

  hkpRigidBody* getChassis() const { return getEntity(); }
  int getNumWheels() const { return static_cast<int>(m_wheelsInfo.size()); }

  void applyAction(const hkStepInfo& stepInfo) override;
  // The vehicle's step (applyAction runs it).
  void stepVehicle(const hkStepInfo& stepInfo);
  // The wheel collide follows the vehicle into and out of the world.
  void addedToWorld(hkpWorld* world) override;
  void removedFromWorld(hkpWorld* world) override;

  // Forward speed in km/h (negative backwards), as of now.
  float calcKMPH() const;
  bool isReversing() const { return m_isReversing; }
  // The wheel's centre and rotation (steering and spin) in the world.
  void calcCurrentPositionAndRotation(int wheel, hkVector4& positionOut, hkQuaternion& rotationOut) const;

  hkpVehicleData m_data;
  hkpVehicleDriverInputAnalog m_driverInput;
  hkpVehicleDriverInputAnalogStatus m_deviceStatus;
  hkpVehicleSteering m_steering;
  hkpVehicleEngine m_engine;
  hkpVehicleTransmission m_transmission;
  hkpVehicleBrake m_brake;
  hkpVehicleSuspension m_suspension;
  hkpVehicleAerodynamics m_aerodynamics;
  hkpVehicleVelocityDamper m_velocityDamper;
  hkpVehicleRayCastWheelCollide m_wheelCollide;
  hkpTyremarksInfo m_tyreMarks;

  std::vector<WheelInfo> m_wheelsInfo;
  float m_mainSteeringAngle = 0.0f;
  float m_rpm = 0.0f;
  int m_currentGear = 0;
  float m_torque = 0.0f; // the engine's net torque this step
  float m_clutchDelayCountdown = 0.0f;

private:
  struct StepInput;
  void readDriverInput(StepInput& in);
  void updateWheelGeometry();
  void collideWheels();
  void applySuspension(float dt, float chassisMass);
  void updateTransmission(const StepInput& in, float dt, std::vector<float>& driveTorque);
  void applyFriction(const StepInput& in, float dt, const std::vector<float>& driveTorque);
  void updateWheelSpin(const StepInput& in, float dt, const std::vector<float>& driveTorque);
  void applyAerodynamics(float dt, float chassisMass);
  void applyVelocityDamper(float dt);

  bool m_initialized = false;
  bool m_isReversing = false;
};
