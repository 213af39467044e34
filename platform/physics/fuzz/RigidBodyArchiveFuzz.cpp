// Whatever a scene says about a rigid body, loading it gives an archive
// error or a component whose body can be built and stepped, never a crash.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/Vision.h"
#include "engine/app/VisAppConfig_cl.h"
#include "engine/app/VisPluginManager_cl.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/io/VMemoryOutStream.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "physics/binding/vHavokPhysicsModule.h"
#include "physics/binding/vHavokRigidBody.h"
#include "physics/kit/hkpRigidBody.h"

namespace {

// The bytes of the component's base part (valid), before its own data.
std::vector<unsigned char> g_prefix;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vision::Error.setEchoToStderr(false);
  Vision::Error.setFatalHook([](const std::string&) { std::abort(); });
  if (!VisPluginManager_cl::LoadEnginePlugin("vHavok") || !Vision::Init(VisAppConfig_cl()))
    std::abort();
  VSmartPtr<vHavokRigidBody> rb = new vHavokRigidBody();
  VMemoryOutStream out;
  VArchive ar(&out);
  rb->IVObjectComponent::Serialize(ar);
  ar.Close();
  g_prefix = out.GetData();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<unsigned char> bytes = g_prefix;
  bytes.insert(bytes.end(), data, data + size);
  VSmartPtr<vHavokRigidBody> rb = new vHavokRigidBody();
  VMemoryInStream in(bytes.data(), bytes.size());
  VArchive ar(&in);
  rb->Serialize(ar);
  if (ar.hasError())
    return 0;
  VisBaseEntity_cl* e = Vision::Game.CreateEntity("VisBaseEntity_cl", hkvVec3(0, 0, 0));
  if (!e || e->AddComponent(rb) != 1)
    std::abort();
  vHavokPhysicsModule* module = vHavokPhysicsModule::GetInstance();
  for (int i = 0; i < 3; ++i) {
    module->RunPhysics(1.0f / 60.0f);
    module->FetchPhysicsResults();
  }
  if (hkpRigidBody* body = rb->GetHkRigidBody(); body && !body->getPosition().isOk3())
    std::abort();
  e->Remove();
  Vision::Game.ProcessMessageQueue();
  return 0;
}
