/*
 * Keeps a process-wide registry of live point lights, filled by the constructor and emptied by the
 * destructor, and clamps intensity and radius through their setters. Serialize writes a version
 * byte and the light's fields before the base 3D object's data, and reads them back in the same
 * order.
 */
#include "engine/render/VisLightSource_cl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT(VisLightSource_cl, VisObject3D_cl, &gEngineModule)

namespace {
constexpr std::uint8_t kArchiveVersion = 1;

// A function-local static, so the list exists before the first light is constructed, whatever the
// static initialisation order.
std::vector<VisLightSource_cl*>& lights() {
  static std::vector<VisLightSource_cl*> all;
  return all;
}
} // namespace

// Binds the editor variables to the members, with their defaults given as strings.
void VisLightSource_cl::VisLightSource_cl_BuildVarList(VisVariableList_cl* vars) {
  vars->AddColor("Color", &VisLightSource_cl::m_color, "255/255/255/255", "Colour of the light");
  vars->AddFloat("Intensity", &VisLightSource_cl::m_fIntensity, "1.0", "Brightness factor (1: full colour)");
  vars->AddFloat("Radius", &VisLightSource_cl::m_fRadius, "10.0", "Reach in metres");
  vars->AddBool("Enabled", &VisLightSource_cl::m_bEnabled, "TRUE", "Whether the light shines");
}
V_REGISTER_VARIABLES(VisLightSource_cl)

VisLightSource_cl::VisLightSource_cl() {
  lights().push_back(this);
}

VisLightSource_cl::~VisLightSource_cl() {
  auto& all = lights();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<VisLightSource_cl*>& VisLightSource_cl::GetAllLights() {
  return lights();
}

void VisLightSource_cl::SetIntensity(float intensity) {
  // NaN and infinity are ignored; negative values become 0.
  if (std::isfinite(intensity))
    m_fIntensity = std::max(intensity, 0.0f);
}

void VisLightSource_cl::SetRadius(float radius) {
  // Non-finite or non-positive radii leave the current radius unchanged.
  if (std::isfinite(radius) && radius > 0.0f)
    m_fRadius = radius;
}

void VisLightSource_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    ar << kArchiveVersion << m_color.r << m_color.g << m_color.b << m_color.a << m_fIntensity << m_fRadius
       << std::int32_t(m_bEnabled ? 1 : 0);
  } else {
    std::uint8_t version = 0;
    ar >> version;
    // A failed read skips this check; the error is caught after the field reads.
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("%s: unknown light source version %u", GetTypeName(), version);
      return;
    }
    VColorRef color;
    float intensity = 1.0f, radius = 10.0f;
    std::int32_t enabled = 1;
    // Fields are read into locals and applied only when the whole read succeeded, through the
    // setters, so a stored radius of -3 keeps the current radius.
    ar >> color.r >> color.g >> color.b >> color.a >> intensity >> radius >> enabled;
    if (ar.hasError())
      return;
    m_color = color;
    SetIntensity(intensity);
    SetRadius(radius);
    m_bEnabled = enabled ? TRUE : FALSE;
  }
  // Runs after the light's own fields when saving and when loading; a failed load returns before
  // reaching it.
  VisObject3D_cl::Serialize(ar);
}
