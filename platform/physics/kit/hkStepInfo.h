#pragma once

// The step an action is applied in.
struct hkStepInfo {
  float m_deltaTime = 0.0f;
  float m_invDeltaTime = 0.0f;
  float m_startTime = 0.0f; // world time at the start of the step
};
