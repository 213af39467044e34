#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VRandom.h"
#include "engine/core/VSmartPtr.h"
#include "engine/particles/VParticleRenderer.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleEffect_cl.h"

// The engine's particle group manager: loads and shares effect files, keeps
// every effect instance and steps them all once per frame on the engine
// timer (after the scene's update, Vision::Callbacks.OnUpdateSceneFinished).
// Effects that have played out and are set to be removed when finished are
// disposed of after the step. Unloading a scene disposes of every effect;
// files nobody uses any more are then dropped.
class VisParticleGroupManager_cl {
public:
  static VisParticleGroupManager_cl& GlobalManager();

  // The effect file of that name (backslashes and any case are accepted, as
  // by the file system), loaded on first use and shared afterwards. Null for
  // an empty name, and with a warning for a missing file. A damaged file is
  // reported and replaced by a stand-in that shows where the effect would
  // be (IsStandIn).
  VisParticleEffectFile_cl* LoadFromFile(const char* fileName);
  // The file of that name when it is loaded already (nothing is read).
  VisParticleEffectFile_cl* FindFile(const char* fileName) const;
  int GetEffectFileCount() const { return int(m_files.size()); }
  // Drops the files that only the manager holds.
  void PurgeUnusedFiles();

  // Effect instances alive (disposed ones included until they are freed).
  int GetInstanceCount() const;
  VisParticleEffect_cl* GetInstance(int index) const;
  // Live particles of every effect.
  int GetParticleCount() const;
  // Disposes of every effect.
  void RemoveAllInstances();

  // Steps every effect by dt seconds and removes those that have played out.
  void Tick(float dt);

  // Engine side.
  std::vector<VisParticleEffect_cl*> getLiveInstances() const;
  void registerInstance(VisParticleEffect_cl* effect);
  void unregisterInstance(VisParticleEffect_cl* effect);
  // Keeps an instance alive until it is released (made by a file).
  void adopt(VisParticleEffect_cl* effect);
  void release(VisParticleEffect_cl* effect);
  // Seeds for new instances; restarted when the engine starts.
  unsigned nextSeed();
  void resetSeeds() { m_seeds.seed(1); }
  void start();
  void stop();

private:
  // Runs an action of the manager when a callback fires.
  struct Hook : IVisCallbackHandler_cl {
    std::function<void()> action;
    void OnHandleCallback(IVisCallbackDataObject_cl*) override { action(); }
  };
  VisParticleGroupManager_cl();

  std::map<std::string, VSmartPtr<VisParticleEffectFile_cl>> m_files; // by lookup key
  std::vector<VisParticleEffect_cl*> m_instances;                     // null: freed during a step
  std::vector<VSmartPtr<VisParticleEffect_cl>> m_owned;
  int m_ticking = 0;
  VParticleRenderer m_renderer;
  Hook m_frameHook, m_unloadHook, m_unloadedHook;
  VRandom m_seeds;
};
