// Fuzzes the archive readers of the camera and effect classes: any bytes end
// with the object read or with a message (the fatal error of a wrong version
// is caught by the hook), never with a crash.
#include <cstdint>
#include <string>

#include "engine/Vision.h"
#include "engine/core/VSmartPtr.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "presentation/VantelFlickeringLight.h"
#include "presentation/VantelParticleAdjustComponent.h"
#include "presentation/camera/VantelCamera.h"
#include "presentation/camera/VantelCameraOrientationPoint.h"
#include "presentation/camera/VantelCameraTarget.h"
#include "presentation/camera/VantelCameraTargetSectorMapper.h"
#include "presentation/camera/VantelDeathCam.h"

namespace {
template <class T> void readInto(const std::uint8_t* data, std::size_t size) {
  VSmartPtr<T> object = new T();
  VMemoryInStream in(data, size);
  VArchive ar(&in);
  object->Serialize(ar);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) {});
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
