#pragma once

// Motion types of rigid bodies.
class hkpMotion {
public:
  enum MotionType : int {
    MOTION_INVALID = 0,
    // Dynamic bodies; the three differ only in how the inertia is taken from
    // the shape (the shape's own, a sphere's, its bounding box's).
    MOTION_DYNAMIC = 1,
    MOTION_SPHERE_INERTIA = 2,
    MOTION_BOX_INERTIA = 3,
    // Moved by the velocity set on it, unaffected by gravity and contacts;
    // pushes dynamic bodies.
    MOTION_KEYFRAMED = 4,
    // Never moves.
    MOTION_FIXED = 5,
  };
};

// Whether a body is activated after a change.
enum hkpEntityActivation {
  HK_ENTITY_ACTIVATION_DO_NOT_ACTIVATE = 0,
  HK_ENTITY_ACTIVATION_DO_ACTIVATE = 1,
};

// How the pairs of a body are re-checked after a change (one way: all of
// them against the collision filter).
enum hkpUpdateCollisionFilterOnEntityMode {
  HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK = 0,
};
