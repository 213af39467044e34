#pragma once

class VantelCamera;

// The fixed camera: the current VantelCamera component, whose owner's pose
// the camera takes while the camera type is Fixed.
class VantelFixedCamera {
public:
  // Stores the camera; a camera (not null) also makes sure the camera parent
  // exists, puts the main camera on it and switches to the fixed type.
  void setCurrentCamera(VantelCamera* camera);
  VantelCamera* getCurrentCamera() const { return m_camera; }

private:
  VantelCamera* m_camera = nullptr;
};
