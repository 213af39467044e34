#pragma once
#include <memory>
#include <vector>

#include "engine/core/VBaseTypes.h"
#include "engine/core/VRandom.h"
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/particles/VisParticleConstraint_cl.h"
#include "engine/particles/VisParticleEffectFile_cl.h"
#include "engine/particles/VisParticleGroup_cl.h"
#include "engine/world/VisObject3D_cl.h"

class VisVariableList_cl;

// A running particle effect: a 3D object whose place is where its emitters
// emit. It may stand free or hang below another object (AttachToParent;
// scenes and prefabs place effects as keyed child objects), and it is
// simulated on the engine timer by the particle group manager, every frame
// after the scene's update.
//
// Particles live in the world: once emitted they no longer follow the
// effect. The effect's orientation turns its emitters' directions and
// offsets.
//
// Life: the effect emits while it is neither paused nor finished and its
// emitters have time left; SetFinished stops the emission for good, and once
// the last particle is gone the effect is dead (IsDead). A dead effect that is
// set to be removed when finished (the default) is disposed of by the
// manager; otherwise it stays until Restart or DisposeObject.
//
// In scenes and prefabs the effect is the class "VisParticleEffect_cl" with
// the variables EffectFile, Intensity, Paused and RemoveWhenFinished.
class VisParticleEffect_cl : public VisObject3D_cl {
  VTYPE_DECLARE(VisParticleEffect_cl)
public:
  VisParticleEffect_cl();
  ~VisParticleEffect_cl() override;

  // The effect file; setting another one starts the effect anew. False with a
  // warning when the file is missing (the effect then shows nothing).
  bool SetEffectFile(const char* fileName);
  const char* GetEffectFileName() const { return m_sEffectFile.AsChar(); }
  VisParticleEffectFile_cl* GetSourceEffect() const { return m_spSourceFile; }

  // Share of the emitters' rates and bursts, 0..1 (values outside are clamped).
  void SetIntensity(float intensity);
  float GetIntensity() const { return m_fIntensity; }
  // A paused effect emits nothing (its emitters' clocks stand still); what it
  // emitted before lives on.
  void SetPause(bool paused) { m_bPaused = paused ? TRUE : FALSE; }
  bool IsPaused() const { return m_bPaused != FALSE; }
  // Stops the emission until Restart.
  void SetFinished() { m_bFinished = true; }
  // True when the effect emits no more (finished, or its emitters are done).
  bool IsFinished() const;
  // Finished and no particle left.
  bool IsDead() const;
  void SetRemoveWhenFinished(bool remove) { m_bRemoveWhenFinished = remove ? TRUE : FALSE; }
  bool GetRemoveWhenFinished() const { return m_bRemoveWhenFinished != FALSE; }
  // Starts the effect again from nothing (not after DisposeObject).
  void Restart();
  // The next particles start at the current place: no trail is drawn from
  // where the effect was before a jump.
  void TeleportSpawnPosition() { m_bHaveLastPosition = false; }
  float GetScaling() const { return m_fScaling; }

  // Constraints act on the particles at every step, in the order added. Each
  // is held (reference counted); adding one twice changes nothing.
  void AddConstraint(VisParticleConstraint_cl* constraint);
  void RemoveConstraint(VisParticleConstraint_cl* constraint);
  void RemoveAllConstraints() { m_constraints.clear(); }
  int GetConstraintCount() const { return int(m_constraints.size()); }
  VisParticleConstraint_cl* GetConstraint(int index) const;

  // One particle group per emitter of the file.
  int GetParticleGroupCount() const { return int(m_groups.size()); }
  VisParticleGroup_cl* GetParticleGroup(int index) const;
  // Live particles in all groups.
  int GetParticleCount() const;
  // World box around the live particles; false when there are none.
  bool GetParticleBoundingBox(hkvVec3& min, hkvVec3& max) const;
  // True after DisposeObject: the effect is out of the world for good.
  bool IsDisposed() const { return m_bDisposed; }

  // Ends the effect at once (its particles vanish), leaves its parent, and
  // the manager and the world let it go.
  void DisposeObject() override;
  // The effect file and its textures, then the base's.
  void GetDependencies(VResourceSnapshot& snapshot) override;
  void OnVariableValueChanged(VisVariable_cl* variable, const char* value) override;
  // Archive: version byte, effect file, intensity, pause, remove-when-finished,
  // scaling, then the 3D object's data.
  void Serialize(VArchive& ar) override;

  static void VisParticleEffect_cl_BuildVarList(VisVariableList_cl* vars);

  // Engine side: the manager's step, and the start of a new instance.
  void tick(float dt);
  void start(VisParticleEffectFile_cl* file, float scaling, unsigned seed);

private:
  void buildGroups();
  void ensureFile();

  // Editor variables.
  VString m_sEffectFile;
  float m_fIntensity = 1.0f;
  BOOL m_bPaused = FALSE;
  BOOL m_bRemoveWhenFinished = TRUE;

  VSmartPtr<VisParticleEffectFile_cl> m_spSourceFile;
  std::string m_sLoadedName; // the name m_spSourceFile was asked for
  std::vector<std::unique_ptr<VisParticleGroup_cl>> m_groups;
  std::vector<VSmartPtr<VisParticleConstraint_cl>> m_constraints;
  VRandom m_random;
  float m_fScaling = 1.0f;
  bool m_bFinished = false;
  bool m_bDisposed = false;
  bool m_bHaveLastPosition = false;
  hkvVec3 m_vLastPosition;
};
