#pragma once

// A value chased towards a target by a speed controller with a limited
// speed and acceleration: the shop's category wheel (degrees) and the world
// map's horizontal scroll (pixels). The seven floats keep this order.
struct SmoothFollowValue {
  float value = 0.0f;
  float target = 0.0f;
  float speed = 0.0f;
  float maximumSpeed = 0.0f;
  float acceleration = 0.0f;
  float valueWindow = 0.0f;
  float speedWindow = 0.0f;

  // One step of dt seconds. Inside the value window the wanted speed falls
  // off linearly towards the target; inside the speed window the
  // acceleration does. Close enough and slow enough, it snaps to the target.
  void step(float dt);
};

// The angle equal to `angle` (modulo 360) that lies nearest to `current`,
// so that a wheel at 350 degrees turns to 370 instead of back to 10.
float shortestAngleTarget(float angle, float current);
