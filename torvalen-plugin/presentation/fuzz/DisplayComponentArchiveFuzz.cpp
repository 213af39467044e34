// Whatever a scene or prefab says about an image on a world object, a
// creature animation or a debug aid, loading gives an archive error (or the
// engine's fatal message for an old export) or a component that attaches and
// runs a frame, never a crash. The first byte picks the component; the rest
// follows the engine component's own data.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/scene/VDynamicMesh.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/DebugComponents.h"
#include "framework/VantelBaseEntity.h"
#include "framework/fuzz/ArchiveFuzz.h"
#include "presentation/VantelAnimationComponents.h"
#include "presentation/VantelImageWorldSpace.h"

namespace {

std::vector<unsigned char> g_prefix;

using Make = std::function<IVObjectComponent*()>;
const Make kMakers[] = {
    [] { return new VantelImageWorldSpace(); },
    [] { return new VantelGUICollectable(); },
    [] { return new VantelGUIScore(); },
    [] { return new VantelAnimationZivedavedeRacing(); },
    [] { return new VantelAnimationRandom(); },
    [] { return new DebugMovement(); },
    [] { return new DebugMovementOnSectorGrid(); },
    [] { return new DebugVehicleHUD(); },
};
constexpr std::size_t kKinds = sizeof(kMakers) / sizeof(kMakers[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_prefix = archivefuzz::startEngine<DebugMovement>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  const std::vector<unsigned char> bytes = archivefuzz::componentArchive(g_prefix, data + 1, size - 1);
  VSmartPtr<IVObjectComponent> c = kMakers[data[0] % kKinds]();
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  c->Serialize(ar);
  if (!ar.hasError()) {
    VantelBaseEntity* e =
        static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
    if (e->AddComponent(c) == 1) {
      // A frame of the debug aids with what they read.
      if (auto* movement = dynamic_cast<DebugMovement*>(c.GetPtr()))
        movement->tick(1.0f / 60.0f);
      if (auto* grid = dynamic_cast<DebugMovementOnSectorGrid*>(c.GetPtr())) {
        grid->onStart();
        grid->tick(1.0f / 60.0f);
        grid->onStop();
      }
      if (auto* hud = dynamic_cast<DebugVehicleHUD*>(c.GetPtr()))
        hud->tick();
    }
    e->Remove();
    Vision::Game.ProcessMessageQueue();
    Vision::Message.clear(); // no frame draws the printed lines
  }
  return 0;
}
