#pragma once
// Classes of the scene test plug-in: an entity and a component with editor
// variables of every type, and a custom-chunk handler. The test programs
// link the plug-in; the export tool loads it by name.
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/VColorRef.h"
#include "engine/world/IVObjectComponent.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisVariableList_cl.h"

#define SCENE_TEST_API __attribute__((visibility("default")))

// Everything the plug-in's objects and handler saw, in order.
SCENE_TEST_API std::vector<std::string>& sceneTestEvents();

class SCENE_TEST_API StTrackEntity : public VisBaseEntity_cl {
  VTYPE_DECLARE(StTrackEntity)
public:
  std::int32_t mLaps = 0;
  float mSpeed = 0.0f;
  BOOL mActive = FALSE;
  std::int32_t mMode = 0;
  VString mLabel;
  hkvVec3 mOffset;
  VColorRef mColor;

  static void StTrackEntity_BuildVarList(VisVariableList_cl* vars);
  void InitFunction() override;
  void DeInitFunction() override;
  void Serialize(VArchive& ar) override;
  bool WantsDeserializationCallback() override { return true; }
  void OnDeserializationCallback() override;
};

class SCENE_TEST_API StTagComponent : public IVObjectComponent {
  VTYPE_DECLARE(StTagComponent)
public:
  VString mTag;
  float mWeight = 0.0f;

  static void StTagComponent_BuildVarList(VisVariableList_cl* vars);
  void Serialize(VArchive& ar) override;
};

// Writes the chunk 'STAT' on export (number of track entities and their laps)
// and logs every scene event and chunk it sees.
class SCENE_TEST_API StChunkHandler : public IVisCallbackHandler_cl {
public:
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
