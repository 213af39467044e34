#pragma once

// What one camera orientation point tells the follow-target camera: where it
// lies, the direction to look in, the distance (x scaling × 10), its reach
// and how far ahead the camera aims.
struct VantelCameraZone {
  float posX = 0.0f, posY = 0.0f, posZ = 0.0f;
  float dirX = 0.0f, dirY = 0.0f, dirZ = 0.0f;
  float scaleX = 0.0f;
  float radius = 0.0f;
  float lookAhead = 0.0f;
};
