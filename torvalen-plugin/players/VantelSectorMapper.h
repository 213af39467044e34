#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"

// Maps world positions onto the track (sectors from the scene's 'SECM' chunk).
// Its queries, sector building and debug display come with the sector map.
class VantelSectorMapper : public IVisCallbackHandler_cl {
public:
  VantelSectorMapper();
  ~VantelSectorMapper() override;
  VantelSectorMapper(const VantelSectorMapper&) = delete;
  VantelSectorMapper& operator=(const VantelSectorMapper&) = delete;

  static VantelSectorMapper& GlobalSectorMapper() { return *sGlobalManager; }
  static VantelSectorMapper* sGlobalManager;

  float totalLength = 0.0f;
  int sectorCount = 0;
  bool loaded = false;
  bool inEditor = false;

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
