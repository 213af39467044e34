/*
 * A level entity that marks a camera orientation zone for the follow-target camera and draws the
 * zone's radius in the editor. After deserialization, it gives its position, direction, radius,
 * look-ahead offset and X scaling to the camera manager's follow-target camera as a
 * VantelCameraZone, then switches off its think functions. In the editor, EditorThinkFunction
 * draws the zone as a circle.
 */
#include "presentation/camera/VantelCameraOrientationPoint.h"

#include <cmath>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/world/VisVariableList_cl.h"
#include "framework/TorvalenEnginePlugin.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/camera/VantelCameraManager.h"

VTYPE_IMPLEMENT(VantelCameraOrientationPoint, VisBaseEntity_cl, &gTorvalenModule)
V_REGISTER_VARIABLES(VantelCameraOrientationPoint)

namespace {
constexpr std::uint8_t kArchiveVersion = 0;
constexpr int kCircleSegments = 20;
} // namespace

void VantelCameraOrientationPoint::VantelCameraOrientationPoint_BuildVarList(VisVariableList_cl* vars) {
  using C = VantelCameraOrientationPoint;
  vars->AddFloat("mRadius", &C::mRadius, "120.0", "Wie groß ist der Einflussbereich? (in meter)");
  vars->AddFloat("mPosOffsetInDrivingDirection", &C::mPosOffsetInDrivingDirection, "5.0",
                 "Wie weit voraus (in Fahrtrichtung) soll die Kamera verschoben werden? (in meter)");
  vars->AddFloat("ScalingX", &C::ScalingX, "3.0",
                 "Skalierung in x: die Kamera steht zehnmal so weit weg (in meter)");
}

void VantelCameraOrientationPoint::Serialize(VArchive& ar) {
  VisBaseEntity_cl::Serialize(ar);
  if (ar.hasError())
    return;
  if (ar.IsSaving()) {
    ar << kArchiveVersion << mRadius << mPosOffsetInDrivingDirection << ScalingX;
    return;
  }
  if (!VantelBaseComponent::readVersion(ar, kArchiveVersion, "eines", "VantelCameraOrientationPoint", ""))
    return;
  // All three values are read into locals and assigned only if the archive read them without
  // error, so a partial read changes nothing.
  float radius = 0.0f, offset = 0.0f, scaling = 0.0f;
  ar >> radius >> offset >> scaling;
  if (ar.hasError())
    return;
  mRadius = radius;
  mPosOffsetInDrivingDirection = offset;
  ScalingX = scaling;
}

void VantelCameraOrientationPoint::registerZone() {
  VantelCameraManager* manager = VantelCameraManager::sGlobalManager;
  // Without a camera manager, the zone is not registered.
  if (!manager)
    return;
  const hkvVec3 p = GetPosition();
  const hkvVec3 d = GetDirection();
  VantelCameraZone zone;
  zone.posX = p.x;
  zone.posY = p.y;
  zone.posZ = p.z;
  zone.dirX = d.x;
  zone.dirY = d.y;
  zone.dirZ = d.z;
  zone.scaleX = ScalingX;
  zone.radius = mRadius;
  zone.lookAhead = mPosOffsetInDrivingDirection;
  manager->getFollowTargetCamera().addZone(zone);
}

void VantelCameraOrientationPoint::OnDeserializationCallback() {
  // The same editor test the camera manager uses: in an editor that is not playing, no zone is
  // registered.
  if (!(Vision::Editor.IsInEditor() &&
        Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_PLAYING_IN_GAME))
    registerZone();
  // The zone is registered once, above; after this the entity does no per-frame work during play.
  SetThinkFunctionStatus(FALSE);
  SetPreThinkFunctionStatus(FALSE);
}

void VantelCameraOrientationPoint::EditorThinkFunction() {
  IVRenderInterface* debug = Vision::Renderer.GetDebugRenderInterface();
  if (!debug)
    return;
  const hkvVec3 c = GetPosition();
  // 2π split into 20 gives about 0.314 rad per segment. Segment 19 ends at 2π, which closes the
  // circle.
  const float step = 6.2831853f / float(kCircleSegments);
  for (int i = 0; i < kCircleSegments; ++i) {
    const float a = step * float(i), b = step * float(i + 1);
    // The circle lies in the horizontal plane through the entity's position with radius mRadius;
    // the default of 120 draws points 120 units from the centre.
    debug->DrawLine(c + hkvVec3(std::cos(a), std::sin(a), 0.0f) * mRadius,
                    c + hkvVec3(std::cos(b), std::sin(b), 0.0f) * mRadius, VColorRef(255, 255, 255, 255),
                    VSimpleRenderState_t());
  }
}
