#pragma once

// What drives the main camera during a level.
struct CameraType {
  enum Enum : int {
    FollowTarget = 0,  // frames the target points from the camera zones
    None = 1,          // origin plus shake, identity rotation
    Interpolation = 2, // flies between two poses
    Fixed = 3,         // the pose of the current VantelCamera's owner
  };
};
