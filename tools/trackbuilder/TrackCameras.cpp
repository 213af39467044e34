/*
 * Builds the XML for a track's cameras from its geometry and returns it as indented object
 * elements for inside a scene. It walks the road at even steps, placing a camera orientation point
 * at each via g.placeAt and giving each the radius, look-ahead and x scaling constants. It ends
 * with one fixed camera set behind and above the start, facing along the start's heading. Geometry
 * with no samples yields an empty string.
 */
#include "TrackCameras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Formats three floats into a 96-byte buffer; snprintf cuts off longer output. The single-value
// calls pass 0 for the unused arguments.
std::string format(const char* pattern, float a, float b, float c) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}
} // namespace

namespace TrackCameras {
std::string sceneXml(const TrackGeometry& g) {
  std::string out;
  const float length = g.length();
  if (g.samples().empty())
    return out;
  // One point every SPACING metres, the first half a spacing in; a short
  // track still gets one in its middle.
  int count = std::max(1, static_cast<int>(std::floor(length / SPACING)));
  const float step = length / float(count);
  for (int i = 0; i < count; ++i) {
    const TrackGeometry::Placement at = g.placeAt(step * (float(i) + 0.5f), 0.5f, 0.0f, 0.0f);
    out += "  <object class=\"VantelCameraOrientationPoint\" name=\"Camera Orientation Point " +
           std::to_string(i + 1) + "\" position=\"" + format("%.3f %.3f %.3f", at.x, at.y, at.z) +
           "\" orientation=\"" + format("%.3f %.3f %.3f", at.yaw, PITCH, 0.0f) + "\">\n";
    out += format("    <variable name=\"mRadius\" value=\"%.1f\"/>\n", RADIUS, 0, 0);
    out += format("    <variable name=\"mPosOffsetInDrivingDirection\" value=\"%.1f\"/>\n", LOOK_AHEAD, 0, 0);
    out += format("    <variable name=\"ScalingX\" value=\"%.1f\"/>\n", SCALING_X, 0, 0);
    out += "  </object>\n";
  }
  // The fixed camera: behind the start, above the road, looking along it.
  const TrackGeometry::Placement start = g.placeAt(0.0f, 0.5f, 0.0f, 0.0f);
  const float back = 14.0f, up = 8.0f;
  // The yaw is in degrees, so it is turned into radians for cos and sin. With a heading of 0, the
  // camera sits 14 metres back along x and 8 metres up in z.
  const float heading = start.yaw * 3.14159265f / 180.0f;
  out += std::string("  <object class=\"VantelBaseEntity\" key=\"") + START_CAMERA_KEY +
         "\" name=\"Start Camera\" position=\"" +
         format("%.3f %.3f %.3f", start.x - std::cos(heading) * back, start.y - std::sin(heading) * back,
                start.z + up) +
         "\" orientation=\"" + format("%.3f %.3f %.3f", start.yaw, 25.0f, 0.0f) + "\">\n";
  out += "    <component class=\"VantelCamera\">\n";
  out += "      <variable name=\"mAutoActivate\" value=\"FALSE\"/>\n";
  out += "    </component>\n";
  out += "  </object>\n";
  return out;
}
} // namespace TrackCameras
