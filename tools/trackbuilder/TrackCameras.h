#pragma once
#include <string>

#include "TrackDescription.h"
#include "TrackGeometry.h"

// The cameras every track gets: camera orientation points along the road
// that make the follow camera look along the driving direction from behind
// and above, and one fixed camera overlooking the start that scripts can
// switch to.
namespace TrackCameras {
// Metres between two orientation points; each reaches RADIUS metres, so
// neighbours overlap and the view turns smoothly from one to the next.
constexpr float SPACING = 40.0f;
constexpr float RADIUS = 60.0f;
// Degrees the view looks down, the camera distance (ten times the x
// scaling) and how far ahead of the targets the camera aims.
constexpr float PITCH = 35.0f;
constexpr float SCALING_X = 2.0f;
constexpr float LOOK_AHEAD = 2.0f;
// The key of the fixed camera at the start.
constexpr const char* START_CAMERA_KEY = "camera_start";

// The XML of the camera objects (to go inside <scene>).
std::string sceneXml(const TrackGeometry& geometry);
} // namespace TrackCameras
