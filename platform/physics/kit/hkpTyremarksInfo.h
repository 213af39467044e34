#pragma once

// Settings of the tyre marks a vehicle leaves, kept for whoever draws them:
// points per wheel and the skid energy between which a mark fades in.
struct hkpTyremarksInfo {
  int m_numPoints = 128;
  float m_minTyremarkEnergy = 100.0f;
  float m_maxTyremarkEnergy = 1000.0f;
};
