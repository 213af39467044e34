/*
 * Implements a running effect. It resolves its effect file by name, builds one particle group per
 * emitter, and on each manager step moves the groups first and then runs its constraints.
 * Instances register with the global manager when constructed and unregister when destroyed.
 * DisposeObject marks the effect disposed, empties its groups and drops the manager's reference.
 * Editor variables and archives both write only the file name; ensureFile reloads the file
 * whenever that name differs from the last one loaded.
 */
#include "engine/particles/VisParticleEffect_cl.h"

#include <algorithm>
#include <cmath>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/io/VArchive.h"
#include "engine/particles/VisParticleGroupManager_cl.h"
#include "engine/world/VisVariableList_cl.h"

VTYPE_IMPLEMENT(VisParticleEffect_cl, VisObject3D_cl, &gEngineModule)

namespace {
// Written first on save; on load, any other value fails the archive before later fields are read.
constexpr std::uint8_t kArchiveVersion = 1;
}

void VisParticleEffect_cl::VisParticleEffect_cl_BuildVarList(VisVariableList_cl* vars) {
  vars->AddString("EffectFile", &VisParticleEffect_cl::m_sEffectFile, "", "Particle effect file (.xml)",
                  "filepicker(.xml)");
  vars->AddFloat("Intensity", &VisParticleEffect_cl::m_fIntensity, "1.0",
                 "Share of the emitters' rates and bursts (0..1)");
  vars->AddBool("Paused", &VisParticleEffect_cl::m_bPaused, "FALSE", "Starts without emitting");
  vars->AddBool("RemoveWhenFinished", &VisParticleEffect_cl::m_bRemoveWhenFinished, "TRUE",
                "Removed once it has played out");
}
V_REGISTER_VARIABLES(VisParticleEffect_cl)

VisParticleEffect_cl::VisParticleEffect_cl()
    : m_random(VisParticleGroupManager_cl::GlobalManager().nextSeed()) {
  // Every instance registers here, whether free-standing or placed by a scene, so the manager's
  // Tick steps it; the destructor undoes this. The seed taken above is replaced by start's seed
  // for instances made from a file.
  VisParticleGroupManager_cl::GlobalManager().registerInstance(this);
}

VisParticleEffect_cl::~VisParticleEffect_cl() {
  VisParticleGroupManager_cl::GlobalManager().unregisterInstance(this);
}

void VisParticleEffect_cl::start(VisParticleEffectFile_cl* file, float scaling, unsigned seed) {
  m_spSourceFile = file;
  m_sEffectFile = file ? file->GetFilename() : "";
  // Records the loaded name as equal to the current name, so the next ensureFile sees no change
  // and keeps this file instead of loading it again by name.
  m_sLoadedName = m_sEffectFile.str();
  // A non-finite, zero or negative scaling falls back to 1, e.g. NaN or -2 both become 1.0.
  m_fScaling = std::isfinite(scaling) && scaling > 0.0f ? scaling : 1.0f;
  m_random.seed(seed);
  buildGroups();
}

void VisParticleEffect_cl::buildGroups() {
  m_groups.clear();
  if (m_spSourceFile) {
    const VParticleEffectDesc& desc = m_spSourceFile->GetDescriptor();
    // Group i is built from emitter i and that emitter's texture; an effect with no file ends up
    // with no groups.
    for (std::size_t i = 0; i < desc.emitters.size(); ++i)
      m_groups.push_back(
          std::make_unique<VisParticleGroup_cl>(desc.emitters[i], m_spSourceFile->GetEmitterTexture(int(i))));
  }
  // A fresh set of groups starts unfinished and without a last position, so the first step emits
  // at the current place with no trail.
  m_bFinished = false;
  m_bHaveLastPosition = false;
}

void VisParticleEffect_cl::ensureFile() {
  // Compares the editor-visible name with the name last asked for, so calling this on every tick
  // costs only a string compare while nothing has changed.
  if (m_sEffectFile.str() == m_sLoadedName)
    return;
  m_sLoadedName = m_sEffectFile.str();
  // An empty name gives no file and, after buildGroups, no groups; otherwise the manager returns
  // its shared file for that name, or null when the file is not found.
  m_spSourceFile = m_sLoadedName.empty()
                       ? nullptr
                       : VisParticleGroupManager_cl::GlobalManager().LoadFromFile(m_sLoadedName.c_str());
  buildGroups();
}

bool VisParticleEffect_cl::SetEffectFile(const char* fileName) {
  m_sEffectFile = fileName ? fileName : "";
  m_sLoadedName.assign(1, '\x01'); // differs from every name: load again
  ensureFile();
  // True when a file was found, or when the name is empty so no file was asked for; a missing file
  // leaves the effect with no groups.
  return m_spSourceFile || m_sEffectFile.IsEmpty();
}

void VisParticleEffect_cl::SetIntensity(float intensity) {
  // NaN or infinity becomes 0; other values are clamped, e.g. 1.7 becomes 1 and -0.2 becomes 0.
  m_fIntensity = std::isfinite(intensity) ? std::clamp(intensity, 0.0f, 1.0f) : 0.0f;
}

bool VisParticleEffect_cl::IsFinished() const {
  if (m_bFinished || m_bDisposed)
    return true;
  // none_of over an empty range is true, so an effect with no groups (no file, or a file without
  // emitters) counts as finished.
  return std::none_of(m_groups.begin(), m_groups.end(), [](const auto& g) { return g->hasEmissionLeft(); });
}

bool VisParticleEffect_cl::IsDead() const {
  return IsFinished() && GetParticleCount() == 0;
}

void VisParticleEffect_cl::Restart() {
  // A disposed effect stays ended; its groups are not reset again.
  if (m_bDisposed)
    return;
  // Only the groups and flags are reset; constraints, intensity and pause stay as they are.
  for (auto& g : m_groups)
    g->reset();
  m_bFinished = false;
  m_bHaveLastPosition = false;
}

void VisParticleEffect_cl::AddConstraint(VisParticleConstraint_cl* constraint) {
  if (!constraint)
    return;
  // Duplicates are detected by pointer identity, and null is ignored above.
  for (const auto& c : m_constraints) {
    if (c.GetPtr() == constraint)
      return;
  }
  m_constraints.emplace_back(constraint);
}

void VisParticleEffect_cl::RemoveConstraint(VisParticleConstraint_cl* constraint) {
  // Removes every entry with this pointer; a pointer that was never added leaves the list
  // unchanged.
  m_constraints.erase(std::remove_if(m_constraints.begin(), m_constraints.end(),
                                     [&](const auto& c) { return c.GetPtr() == constraint; }),
                      m_constraints.end());
}

VisParticleConstraint_cl* VisParticleEffect_cl::GetConstraint(int index) const {
  return index >= 0 && index < GetConstraintCount() ? m_constraints[std::size_t(index)].GetPtr() : nullptr;
}

VisParticleGroup_cl* VisParticleEffect_cl::GetParticleGroup(int index) const {
  return index >= 0 && index < GetParticleGroupCount() ? m_groups[std::size_t(index)].get() : nullptr;
}

int VisParticleEffect_cl::GetParticleCount() const {
  int n = 0;
  for (const auto& g : m_groups)
    n += g->GetParticleCount();
  return n;
}

bool VisParticleEffect_cl::GetParticleBoundingBox(hkvVec3& min, hkvVec3& max) const {
  bool any = false;
  for (const auto& g : m_groups) {
    hkvVec3 lo, hi;
    // Groups without live particles give no box and are skipped.
    if (!g->getBoundingBox(lo, hi))
      continue;
    // The first box found is taken as it is, so the values passed in through min and max never
    // take part in the union.
    if (!any) {
      min = lo;
      max = hi;
      any = true;
      continue;
    }
    // Union by component, e.g. boxes x 0..2 and x -1..1 give x -1..2.
    min.set(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max.set(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
  }
  return any;
}

void VisParticleEffect_cl::tick(float dt) {
  if (m_bDisposed)
    return;
  // Runs before the dt check, so a file renamed in the editor is loaded even on a zero-length
  // step.
  ensureFile();
  // Written as !(dt > 0) so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0.0f) || m_groups.empty())
    return;
  VisParticleGroup_cl::Step step;
  step.toPosition = GetPosition();
  // Without a last position (first step, Restart, TeleportSpawnPosition), from and to are the
  // same, so the path the groups emit along has zero length.
  step.fromPosition = m_bHaveLastPosition ? m_vLastPosition : step.toPosition;
  step.rotation = GetRotationMatrix();
  step.scaling = m_fScaling;
  step.intensity = m_fIntensity;
  // Paused or finished only stops emission; the groups still simulate, so existing particles keep
  // moving.
  step.emitting = !m_bPaused && !m_bFinished;
  for (auto& g : m_groups)
    g->simulate(dt, step, m_random);
  // A constraint may drop itself or others from the effect while it runs.
  std::vector<VSmartPtr<VisParticleConstraint_cl>> constraints = m_constraints;
  // Inactive constraints are skipped; each active one sees every group in group order before the
  // next constraint runs.
  for (const auto& c : constraints) {
    if (!c->IsActive())
      continue;
    for (auto& g : m_groups)
      c->HandleParticles(g.get(), dt);
  }
  // The last position is recorded only after a real step, so skipped steps do not move the start
  // of the trail.
  m_vLastPosition = step.toPosition;
  m_bHaveLastPosition = true;
}

void VisParticleEffect_cl::DisposeObject() {
  if (m_bDisposed)
    return;
  // Holds a reference across the manager's release below; without it, dropping the manager's
  // reference could free this object before the base DisposeObject runs.
  VSmartPtr<VisParticleEffect_cl> keep(this);
  // Set before anything else, so a call that comes back here during disposal returns at the top.
  m_bDisposed = true;
  for (auto& g : m_groups)
    g->reset();
  VisParticleGroupManager_cl::GlobalManager().release(this);
  VisObject3D_cl::DisposeObject();
}

void VisParticleEffect_cl::GetDependencies(VResourceSnapshot& snapshot) {
  // Loads first, so the dependencies follow the current file name even if no tick has run since it
  // changed.
  ensureFile();
  if (m_spSourceFile)
    m_spSourceFile->GetDependencies(snapshot);
  VisObject3D_cl::GetDependencies(snapshot);
}

void VisParticleEffect_cl::OnVariableValueChanged(VisVariable_cl* variable, const char* value) {
  VisObject3D_cl::OnVariableValueChanged(variable, value);
  // The variable list writes m_fIntensity through its member pointer, so the value is clamped
  // again here; then a changed EffectFile is loaded.
  SetIntensity(m_fIntensity);
  ensureFile();
}

void VisParticleEffect_cl::Serialize(VArchive& ar) {
  if (ar.IsSaving()) {
    // Each BOOL is stored as one byte, 1 or 0; scaling comes last, before the base object's data.
    ar << kArchiveVersion << m_sEffectFile << m_fIntensity << std::uint8_t(m_bPaused ? 1 : 0)
       << std::uint8_t(m_bRemoveWhenFinished ? 1 : 0) << m_fScaling;
  } else {
    std::uint8_t version = 0, paused = 0, remove = 0;
    ar >> version;
    // The version is checked only when the read worked; a read error is caught by the hasError
    // check after the next fields.
    if (!ar.hasError() && version != kArchiveVersion) {
      ar.fail("VisParticleEffect_cl: unknown version %u", version);
      return;
    }
    VString file;
    float intensity = 1.0f, scaling = 1.0f;
    ar >> file >> intensity >> paused >> remove >> scaling;
    if (ar.hasError())
      return;
    // Every value is checked before any member is assigned, so a bad archive leaves the effect as
    // it was.
    if (!std::isfinite(intensity) || !std::isfinite(scaling) || !(scaling > 0.0f)) {
      ar.fail("VisParticleEffect_cl: intensity or scaling is not a valid number");
      return;
    }
    // Only the name is set here; the file itself is loaded by ensureFile after the base object's
    // data has been read.
    m_sEffectFile = file;
    SetIntensity(intensity);
    m_bPaused = paused ? TRUE : FALSE;
    m_bRemoveWhenFinished = remove ? TRUE : FALSE;
    m_fScaling = scaling;
  }
  VisObject3D_cl::Serialize(ar);
  // No file is loaded when the archive failed.
  if (ar.IsLoading() && !ar.hasError())
    ensureFile();
}
