/*
 * Draws a coloured dome around the camera for the active sky and answers colour queries for any
 * direction. The constructor registers each sky in a list that is never freed and as a scene draw
 * participant. The newest enabled sky in that list is the active one, and only it draws. For each
 * view, paletteFor gathers the colours (tinted when the view has a time of day) and the direction
 * to the light, and the static colorAt turns a palette plus a direction into a colour. The dome's
 * directions and indices are built once and shared by all skies, while each sky caches its vertex
 * colours until its palette changes.
 */
#include "engine/render/VisSky_cl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VRenderView.h"
#include "engine/render/VTimeOfDay.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/Vision.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT(VisSky_cl, VisObject3D_cl, &gEngineModule)

namespace {
// Serialize writes this first; loading any other value fails the archive.
constexpr std::uint8_t kArchiveVersion = 1;
// Dome resolution: slices around, rings from below the horizon to the top.
constexpr int kSlices = 48;
// Elevations are in degrees, packed closest near the horizon where the colour changes fastest. The
// rings at -90 and 90 collapse to single points, giving 13 rings.
constexpr float kRingElevations[] = {-90.0f, -30.0f, -8.0f, -2.0f, 0.0f, 3.0f, 8.0f,
                                     15.0f,  25.0f,  40.0f, 60.0f, 80.0f, 90.0f};
constexpr float kPi = 3.14159265358979f;

std::vector<VisSky_cl*>& skies() {
  // Never destroyed: skies may go after static destruction began.
  static auto* all = new std::vector<VisSky_cl*>();
  return *all;
}

float mix(float a, float b, float t) {
  return a + (b - a) * t;
}

VColorRef mixColor(VColorRef a, VColorRef b, float t) {
  // The clamp keeps glow factors above 1 from overshooting. Mixing channel values 0 and 200 at 0.5
  // gives 100, and alpha is always 255.
  t = std::clamp(t, 0.0f, 1.0f);
  return VColorRef(std::uint8_t(std::lround(mix(a.r, b.r, t))), std::uint8_t(std::lround(mix(a.g, b.g, t))),
                   std::uint8_t(std::lround(mix(a.b, b.b, t))), 255);
}
} // namespace

void VisSky_cl::VisSky_cl_BuildVarList(VisVariableList_cl* vars) {
  vars->AddColor("ZenithColor", &VisSky_cl::m_zenith, "70/120/200/255", "Colour of the sky overhead");
  vars->AddColor("HorizonColor", &VisSky_cl::m_horizon, "190/210/230/255", "Colour of the sky at eye level");
  vars->AddColor("GroundColor", &VisSky_cl::m_ground, "120/130/120/255", "Colour below the horizon");
  vars->AddFloat("SunGlow", &VisSky_cl::m_fSunGlow, "0.6", "Glow around the light's direction (0 to 1)");
  vars->AddBool("Enabled", &VisSky_cl::m_bEnabled, "TRUE", "Whether the sky shows");
}
V_REGISTER_VARIABLES(VisSky_cl)

VisSky_cl::VisSky_cl() {
  // Appended at the end, so GetActiveSky, which scans backwards, prefers the newest sky. The
  // destructor removes the entry.
  skies().push_back(this);
  Vision::Renderer.AddSceneDrawParticipant(this, VRenderOrder::SKY);
}

VisSky_cl::~VisSky_cl() {
  Vision::Renderer.RemoveSceneDrawParticipant(this);
  auto& all = skies();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void VisSky_cl::SetColors(VColorRef zenith, VColorRef horizon, VColorRef ground) {
  m_zenith = zenith;
  m_horizon = horizon;
  m_ground = ground;
}

void VisSky_cl::SetSunGlow(float glow) {
  // NaN and infinities leave the previous value; 1.5 becomes 1.
  if (std::isfinite(glow))
    m_fSunGlow = std::clamp(glow, 0.0f, 1.0f);
}

VisSky_cl* VisSky_cl::GetActiveSky() {
  const auto& all = skies();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->IsEnabled())
      return *it;
  }
  return nullptr;
}

VisSky_cl::Palette VisSky_cl::paletteFor(const hkvVec3& lightDir, const float* dayTime) const {
  Palette p;
  p.zenith = m_zenith;
  p.horizon = m_horizon;
  p.ground = m_ground;
  p.glow = m_fSunGlow;
  p.glowColor = VColorRef(255, 246, 220);
  if (dayTime) {
    VTimeOfDay::tintSky(*dayTime, p.zenith, p.horizon, p.ground);
    const VTimeOfDay::Lighting light = VTimeOfDay::lightingAt(*dayTime);
    // The floor of 1e-3 avoids dividing by zero when the light is black. The glow colour is scaled
    // so its strongest channel is 1, e.g. (0.8, 0.4, 0.2) becomes (1, 0.5, 0.25).
    const float strongest = std::max({light.lightColor[0], light.lightColor[1], light.lightColor[2], 1e-3f});
    p.glowColor = VColorRef::fromFloat(light.lightColor[0] / strongest, light.lightColor[1] / strongest,
                                       light.lightColor[2] / strongest);
    // The moon glows less than the sun.
    p.glow = m_fSunGlow * mix(0.35f, 1.0f, light.daylight);
  }
  // toSun points against the light's travel. With glow 0, the short circuit skips normalising and
  // hasSun stays false; it is also false when normalize reports failure.
  p.toSun = -lightDir;
  p.hasSun = p.glow > 0.0f && p.toSun.normalize();
  return p;
}

VColorRef VisSky_cl::colorAt(const hkvVec3& dir, const hkvVec3& lightDir) const {
  return colorAt(dir, paletteFor(lightDir, nullptr));
}

VColorRef VisSky_cl::colorAt(const hkvVec3& dir, const hkvVec3& lightDir, float dayTime) const {
  return colorAt(dir, paletteFor(lightDir, &dayTime));
}

VColorRef VisSky_cl::colorAt(const hkvVec3& dir, const Palette& palette) {
  const float up = std::clamp(dir.z, -1.0f, 1.0f);
  VColorRef c;
  // With up at 0.1, pow gives about 0.355, so a direction about 6 degrees above the horizon is
  // already a third of the way to the zenith colour.
  if (up >= 0.0f) {
    // Most of the change happens near the horizon, as with a real sky.
    c = mixColor(palette.horizon, palette.zenith, std::pow(up, 0.45f));
  } else {
    // The ground colour is reached fully at up = -1/12, about 4.8 degrees below the horizon.
    c = mixColor(palette.horizon, palette.ground, std::min(1.0f, -up * 12.0f));
  }
  if (palette.hasSun) {
    const float facing = std::max(0.0f, dir.dot(palette.toSun));
    // A sharp lobe (power 48) plus a broad one (power 6). At facing 0.9 the factor is about 0.165
    // times glow. Straight at the light it is 1.15 times glow, which mixColor clamps, so any glow
    // of about 0.87 or more gives the pure glow colour there.
    const float glow = palette.glow * (0.85f * std::pow(facing, 48.0f) + 0.3f * std::pow(facing, 6.0f));
    c = mixColor(c, palette.glowColor, glow);
  }
  return c;
}

bool VisSky_cl::Palette::operator==(const Palette& o) const {
  auto same = [](VColorRef a, VColorRef b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  // Floats are compared exactly, so any change rebuilds the cache. toSun counts only when hasSun
  // is set, because colorAt ignores it otherwise.
  return same(zenith, o.zenith) && same(horizon, o.horizon) && same(ground, o.ground) &&
         same(glowColor, o.glowColor) && glow == o.glow && hasSun == o.hasSun &&
         (!hasSun || (toSun.x == o.toSun.x && toSun.y == o.toSun.y && toSun.z == o.toSun.z));
}

namespace {
constexpr int kRings = int(std::size(kRingElevations));

// The dome's triangles: the same for every view.
const std::vector<std::uint32_t>& domeIndices() {
  // Each ring has kSlices + 1 vertices, the last repeating the first at u = 1. Each quad becomes
  // triangles (a, d, b) and (b, d, e), giving 12 × 48 × 6 = 3456 indices.
  static const std::vector<std::uint32_t> indices = [] {
    std::vector<std::uint32_t> list;
    list.reserve(std::size_t((kRings - 1) * kSlices * 6));
    for (int r = 0; r + 1 < kRings; ++r) {
      for (int s = 0; s < kSlices; ++s) {
        const std::uint32_t a = std::uint32_t(r * (kSlices + 1) + s), b = a + 1,
                            d = a + std::uint32_t(kSlices + 1), e = d + 1;
        list.insert(list.end(), {a, d, b, b, d, e});
      }
    }
    return list;
  }();
  return indices;
}

// The dome's vertex directions (unit length) and texture coordinates, ring
// after ring: the same for every view.
struct DomePoint {
  hkvVec3 dir;
  hkvVec2 uv;
};
const std::vector<DomePoint>& domePoints() {
  static const std::vector<DomePoint> points = [] {
    std::vector<DomePoint> list;
    list.reserve(std::size_t(kRings * (kSlices + 1)));
    for (int r = 0; r < kRings; ++r) {
      // Degrees become radians. z = sin(elevation) is up, which is the axis colorAt reads.
      const float elevation = kRingElevations[r] * kPi / 180.0f;
      for (int s = 0; s <= kSlices; ++s) {
        const float azimuth = float(s) / kSlices * 2.0f * kPi;
        list.push_back({hkvVec3(std::cos(elevation) * std::cos(azimuth),
                                std::cos(elevation) * std::sin(azimuth), std::sin(elevation)),
                        hkvVec2(float(s) / kSlices, float(r) / (kRings - 1))});
      }
    }
    return list;
  }();
  return points;
}
} // namespace

void VisSky_cl::drawScene(VSceneDrawContext& context) {
  // Only the active sky draws, and only when the context has both a view and a frame.
  if (GetActiveSky() != this || !context.viewInfo || !context.frame)
    return;
  const VRenderView& view = *context.viewInfo;
  // Well inside the far plane, so the dome survives clipping; anything the
  // world drew is nearer and wins the depth test.
  const float radius = std::max(view.nearClip * 4.0f, view.farClip * 0.5f);
  // Time-of-day tinting applies only while the view has it active; otherwise the sky's own colours
  // are used.
  const Palette palette = paletteFor(view.lightDir, view.timeOfDayActive ? &view.dayTime : nullptr);
  const std::vector<DomePoint>& points = domePoints();
  // Rebuilds all 637 colours (13 rings × 49) on the first draw or when the palette differs, e.g.
  // whenever the light direction moves. Otherwise a frame only repositions the cached colours.
  if (m_domeColors.size() != points.size() || !(palette == m_domePalette)) {
    m_domeColors.clear();
    m_domeColors.reserve(points.size());
    for (const DomePoint& p : points)
      m_domeColors.push_back(colorAt(p.dir, palette));
    m_domePalette = palette;
  }
  // Reuses a geometry buffer from the frame, resized to one vertex per dome point and re-centred
  // on the camera every frame.
  std::vector<VSimpleVertex> vertices = context.frame->takeGeometryBuffer();
  vertices.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    vertices[i].set(view.cameraPos + points[i].dir * radius, m_domeColors[i], points[i].uv);
  VDrawCommand& c = context.addGeometry();
  c.geometry = std::move(vertices);
  c.geometryIndices = domeIndices();
  // Drawn double-sided so winding does not matter, and without depth writes. The label is the
  // object key, or "sky" when that is empty.
  c.state = VSimpleRenderState_t(VIS_TRANSP_NONE, RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE);
  c.label = GetObjectKey() && *GetObjectKey() ? GetObjectKey() : "sky";
}

void VisSky_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    ar << kArchiveVersion;
    for (const VColorRef& c : {m_zenith, m_horizon, m_ground})
      ar << c.r << c.g << c.b << c.a;
    ar << m_fSunGlow << std::int32_t(m_bEnabled ? 1 : 0);
  } else {
    std::uint8_t version = 0;
    ar >> version;
    // The version is checked only when the read itself succeeded; a failed read is caught below.
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("%s: unknown sky version %u", GetTypeName(), version);
      return;
    }
    // Values are read into locals and applied only if the whole read succeeded, so a truncated
    // archive leaves the sky unchanged and returns before the base data.
    VColorRef colors[3];
    float glow = 0.0f;
    std::int32_t enabled = 1;
    for (VColorRef& c : colors)
      ar >> c.r >> c.g >> c.b >> c.a;
    ar >> glow >> enabled;
    if (ar.hasError())
      return;
    SetColors(colors[0], colors[1], colors[2]);
    // Loading goes through SetSunGlow, so the stored glow is clamped and non-numbers are ignored.
    SetSunGlow(glow);
    m_bEnabled = enabled ? TRUE : FALSE;
  }
  // The base object's data follows the sky's own, both when saving and when loading.
  VisObject3D_cl::Serialize(ar);
}
