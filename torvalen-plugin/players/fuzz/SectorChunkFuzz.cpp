// Fuzzes the reader of the scene's sector map chunk ('SECM'): any payload
// ends with a sane map (or none) and a warning, never with a crash, and the
// queries stay safe on whatever was loaded.
#include <cstdint>
#include <vector>

#include "FuzzChunk.h"
#include "engine/Vision.h"
#include "players/VantelSectorMapper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VChunkFile out, in;
  if (!openFuzzChunk(out, in, VantelSectorMapper::SECM_CHUNK_ID, data, size))
    return 0;
  static VantelSectorMapper mapper;
  if (mapper.mSectorMapperInformationList.empty()) {
    SectorMapperInformation info;
    info.objectKey = "navmesh_L";
    mapper.offerInformation(info, false);
  }
  mapper.readSectorChunk(in);
  // Exercise the queries on what was loaded.
  if (!mapper.sectors.empty()) {
    const SectorInfo& s = mapper.sectors.front();
    const hkvVec2 probe = (s.p0 + s.p2) * 0.5f;
    mapper.getSectorInterpolationFromWorldPos(probe);
    mapper.getSectorInterpolationFromWorldPosExact(probe);
    mapper.getWorldPosFromSectorInterpolation({0.5f, 0.5f, 0.0f, 0.0f});
  }
  return 0;
}
