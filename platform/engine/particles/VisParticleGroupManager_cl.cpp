/*
 * Runs the single global particle manager. It caches effect files by a normalised name, tracks
 * every effect instance, owns the free-standing ones and steps all instances once per frame. A
 * static engine service starts it, hooking the frame and scene-unload callbacks, the renderer and
 * the .xml resource loader, and later stops it. Tick tolerates instances that unregister while it
 * walks the list, then disposes of dead instances that are set to be removed. A scene unload
 * disposes of every instance; after it, files no longer held elsewhere are dropped.
 */
#include "engine/particles/VisParticleGroupManager_cl.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/app/IVisEngineService.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/render/VisTextureManager_cl.h"
#include "engine/scene/VResourceSnapshot.h"
#include "engine/time/IVTimer.h"

namespace {
// Starts the manager with the engine and takes every effect and file down
// with it. It stops after the world (which disposes of effects hanging below
// entities) and before the renderer.
class ParticleService : public IVisEngineService {
public:
  ParticleService() { Vision::addService(this); }
  int getServiceOrder() const override { return 900; }
  const char* getServiceName() const override { return "Particles"; }
  bool initService(const VisAppConfig_cl&) override {
    VisParticleGroupManager_cl::GlobalManager().start();
    return true;
  }
  void deInitService() override { VisParticleGroupManager_cl::GlobalManager().stop(); }
};
// Constructed during static initialisation, which registers the service with the engine.
ParticleService g_particleService;
} // namespace

VisParticleGroupManager_cl& VisParticleGroupManager_cl::GlobalManager() {
  // Never destroyed: effects still held at exit unregister from it.
  static VisParticleGroupManager_cl* manager = new VisParticleGroupManager_cl();
  return *manager;
}

VisParticleGroupManager_cl::VisParticleGroupManager_cl() {
  // Each frame's step uses the timer's time difference; the hook fires only between start and
  // stop.
  m_frameHook.action = [this] { Tick(Vision::GetTimer()->GetTimeDifference()); };
  m_unloadHook.action = [this] { RemoveAllInstances(); };
  m_unloadedHook.action = [this] { PurgeUnusedFiles(); };
}

void VisParticleGroupManager_cl::start() {
  // Resetting the seed generator makes instance seeds repeat from each start.
  resetSeeds();
  Vision::Callbacks.OnUpdateSceneFinished.RegisterCallback(&m_frameHook);
  Vision::Callbacks.OnBeforeSceneUnloaded.RegisterCallback(&m_unloadHook);
  Vision::Callbacks.OnAfterSceneUnloaded.RegisterCallback(&m_unloadedHook);
  Vision::Renderer.AddSceneDrawParticipant(&m_renderer, VRenderOrder::PARTICLES);
  // Background loading of resource lists loads effect files through here.
  VResourceSnapshot::setResourceLoader(".xml",
                                       [this](const char* name) { return LoadFromFile(name) != nullptr; });
}

void VisParticleGroupManager_cl::stop() {
  Vision::Callbacks.OnUpdateSceneFinished.DeregisterCallback(&m_frameHook);
  Vision::Callbacks.OnBeforeSceneUnloaded.DeregisterCallback(&m_unloadHook);
  Vision::Callbacks.OnAfterSceneUnloaded.DeregisterCallback(&m_unloadedHook);
  VResourceSnapshot::setResourceLoader(".xml", {});
  Vision::Renderer.RemoveSceneDrawParticipant(&m_renderer);
  // Instances are disposed before the file cache is cleared; effects still referenced elsewhere
  // keep their own file references.
  RemoveAllInstances();
  m_files.clear();
}

VisParticleEffectFile_cl* VisParticleGroupManager_cl::LoadFromFile(const char* fileName) {
  if (!fileName || !*fileName)
    return nullptr;
  // Two spellings that produce the same key share one file object.
  std::string key = VisTextureManager_cl::makeKey(fileName);
  auto it = m_files.find(key);
  if (it != m_files.end())
    return it->second;
  std::vector<unsigned char> bytes;
  std::string error;
  if (!Vision::File.ReadFile(fileName, bytes, VFileLimits::ParticleEffect, error) &&
      error == VisFile_cl::NotFound) {
    Vision::Error.Warning("Particle effect file '%s' not found", fileName);
    return nullptr;
  }
  VParticleEffectDesc desc;
  std::vector<std::string> notes;
  bool standIn = false;
  // Parsing runs only after a clean read, and a successful parse clears error.
  if (error.empty() && desc.parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), error, &notes))
    error.clear();
  if (!error.empty()) {
    Vision::Error.Warning("Particle effect file '%s' is damaged (%s); a stand-in is shown", fileName,
                          error.c_str());
    desc = VParticleEffectDesc::makeStandIn();
    standIn = true;
  }
  // Parse notes are reported whether the file parsed or not.
  for (const std::string& note : notes)
    Vision::Error.Warning("Particle effect file '%s': %s", fileName, note.c_str());
  VSmartPtr<VisParticleEffectFile_cl> file = new VisParticleEffectFile_cl(fileName, std::move(desc), standIn);
  m_files[key] = file;
  return file;
}

VisParticleEffectFile_cl* VisParticleGroupManager_cl::FindFile(const char* fileName) const {
  if (!fileName || !*fileName)
    return nullptr;
  auto it = m_files.find(VisTextureManager_cl::makeKey(fileName));
  return it != m_files.end() ? it->second.GetPtr() : nullptr;
}

void VisParticleGroupManager_cl::PurgeUnusedFiles() {
  for (auto it = m_files.begin(); it != m_files.end();) {
    // A count of 1 means only this map holds the file; files still held by effects or by callers
    // stay cached.
    if (it->second->GetRefCount() == 1)
      it = m_files.erase(it);
    else
      ++it;
  }
}

std::vector<VisParticleEffect_cl*> VisParticleGroupManager_cl::getLiveInstances() const {
  std::vector<VisParticleEffect_cl*> out;
  // Slots nulled during a Tick are skipped.
  for (VisParticleEffect_cl* e : m_instances) {
    if (e)
      out.push_back(e);
  }
  return out;
}

int VisParticleGroupManager_cl::GetInstanceCount() const {
  return int(std::count_if(m_instances.begin(), m_instances.end(), [](auto* e) { return e != nullptr; }));
}

VisParticleEffect_cl* VisParticleGroupManager_cl::GetInstance(int index) const {
  // Indices count only live instances, so index i can change while a tick leaves null slots; each
  // call builds the list anew.
  std::vector<VisParticleEffect_cl*> live = getLiveInstances();
  return index >= 0 && index < int(live.size()) ? live[std::size_t(index)] : nullptr;
}

int VisParticleGroupManager_cl::GetParticleCount() const {
  int n = 0;
  for (VisParticleEffect_cl* e : m_instances) {
    if (e)
      n += e->GetParticleCount();
  }
  return n;
}

void VisParticleGroupManager_cl::registerInstance(VisParticleEffect_cl* effect) {
  // No duplicate check: each constructor registers its object exactly once.
  m_instances.push_back(effect);
}

void VisParticleGroupManager_cl::unregisterInstance(VisParticleEffect_cl* effect) {
  auto it = std::find(m_instances.begin(), m_instances.end(), effect);
  if (it == m_instances.end())
    return;
  if (m_ticking > 0)
    *it = nullptr; // the step's walk keeps its indices; compacted afterwards
  else
    m_instances.erase(it);
}

void VisParticleGroupManager_cl::adopt(VisParticleEffect_cl* effect) {
  // Null is ignored; the manager's reference keeps the effect alive until release.
  if (effect)
    m_owned.emplace_back(effect);
}

void VisParticleGroupManager_cl::release(VisParticleEffect_cl* effect) {
  auto it = std::find_if(m_owned.begin(), m_owned.end(), [&](const auto& e) { return e.GetPtr() == effect; });
  if (it == m_owned.end())
    return;
  VSmartPtr<VisParticleEffect_cl> last = std::move(*it); // may free the effect: after the erase
  m_owned.erase(it);
}

unsigned VisParticleGroupManager_cl::nextSeed() {
  // Two draws make a seed of 30 bits; never 0.
  unsigned seed = (unsigned(m_seeds.next()) << 15) ^ unsigned(m_seeds.next());
  return seed ? seed : 1u;
}

void VisParticleGroupManager_cl::Tick(float dt) {
  // A depth counter, not a flag, so if Tick is entered again from inside a step, erasing stays
  // deferred until the outermost call finishes.
  ++m_ticking;
  std::vector<VisParticleEffect_cl*> finished;
  // The size is read on every pass, so instances registered during the walk are stepped in the
  // same Tick; slots nulled by destruction are skipped.
  for (std::size_t i = 0; i < m_instances.size(); ++i) {
    VisParticleEffect_cl* e = m_instances[i];
    if (!e || e->IsDisposed())
      continue;
    e->tick(dt);
    // An effect without a file counts as dead (no groups, no particles) but is never removed here.
    if (e->GetSourceEffect() && e->GetRemoveWhenFinished() && e->IsDead())
      finished.push_back(e);
  }
  --m_ticking;
  // Null slots are compacted only by the outermost call, once no walk by index is running.
  if (m_ticking == 0)
    m_instances.erase(std::remove(m_instances.begin(), m_instances.end(), nullptr), m_instances.end());
  for (VisParticleEffect_cl* e : finished) {
    // Disposing one effect may destroy another one in this list; a destroyed effect has left
    // m_instances, so it is found no more and is not touched.
    if (std::find(m_instances.begin(), m_instances.end(), e) != m_instances.end())
      e->DisposeObject();
  }
}

void VisParticleGroupManager_cl::RemoveAllInstances() {
  // Disposing may free effects and, with them, others below them.
  for (int guard = 0; guard < 4; ++guard) {
    std::vector<VSmartPtr<VisParticleEffect_cl>> all;
    for (VisParticleEffect_cl* e : m_instances) {
      // Only effects already held somewhere are collected; the smart pointers keep each one alive
      // through its DisposeObject.
      if (e && !e->IsDisposed() && e->GetRefCount() > 0)
        all.emplace_back(e);
    }
    if (all.empty())
      break;
    for (auto& e : all)
      e->DisposeObject();
  }
  // Drops whatever manager-owned references are left after the passes.
  m_owned.clear();
}
