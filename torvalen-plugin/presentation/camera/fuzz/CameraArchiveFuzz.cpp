// Fuzzes the archive readers of the camera and effect classes: any bytes end
// with the object read or with a message (the fatal error of a wrong version
// is caught by the hook), never with a crash.
#include <cstdint>

#include "framework/fuzz/ArchiveFuzz.h"
#include "presentation/VantelFlickeringLight.h"
#include "presentation/VantelParticleAdjustComponent.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/camera/VantelCameraOrientationPoint.h"
#include "presentation/camera/VantelCameraTarget.h"
#include "presentation/camera/VantelCameraTargetSectorMapper.h"
#include "presentation/camera/VantelDeathCam.h"

using archivefuzz::readInto;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  archivefuzz::quietErrors();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  readInto<VantelCamera>(data, size);
  readInto<VantelCameraTarget>(data, size);
  readInto<VantelCameraTargetSectorMapper>(data, size);
  readInto<VantelDeathCam>(data, size);
  readInto<VantelFlickeringLight>(data, size);
  readInto<VantelParticleAdjustComponent>(data, size);
  readInto<VantelCameraOrientationPoint>(data, size);
  return 0;
}
