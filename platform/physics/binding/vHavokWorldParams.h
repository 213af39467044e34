#pragma once
// The values the physics module creates its world with. The game edits the
// two default sets before the world exists; the module copies them into the
// world's construction info, which the OnBeforeWorldCreated handlers may
// still change.

// Set-up values.
struct vHavokPhysicsSetupWorldParams {
  // Engine units per physics unit.
  float m_fHavokToVisionScale = 1.0f;
};

// Run-time values.
struct vHavokPhysicsRuntimeWorldParams {
  // When set, the broad phase covers the loaded scene; otherwise a cube of
  // edge m_fBroadphaseManualSize centred on the origin.
  bool m_bBroadphaseAutoCompute = true;
  float m_fBroadphaseManualSize = 2000.0f;
  float m_fGravityX = 0.0f;
  float m_fGravityY = 0.0f;
  float m_fGravityZ = -9.81f;
};

extern vHavokPhysicsSetupWorldParams vHavokPhysicsModuleDefaultSetupWorldParams;
extern vHavokPhysicsRuntimeWorldParams vHavokPhysicsModuleDefaultRuntimeWorldParams;
