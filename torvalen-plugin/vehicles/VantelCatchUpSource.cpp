#include "vehicles/VantelCatchUpSource.h"

#include "players/VantelSectorMapper.h"

VantelCatchUpSource* VantelCatchUpSource::sSource = nullptr;

float VantelCatchUpSource::getTrackProgress(float x, float y) const {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  return mapper ? mapper->getSectorInterpolationFromWorldPosExact(hkvVec2(x, y)).progress : -1.0f;
}

float VantelCatchUpSource::getProgressPerMetre() const {
  const VantelSectorMapper* mapper = VantelSectorMapper::sGlobalManager;
  return mapper && mapper->totalLength > 0.0f ? mapper->inverseTotalLength : 0.0f;
}
