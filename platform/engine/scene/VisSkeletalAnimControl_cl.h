#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/scene/VisAnimEventList_cl.h"
#include "engine/scene/VisSkeletalAnimSequence_cl.h"

class VisAnimConfig_cl;
class VisBaseEntity_cl;
class VisTypedEngineObject_cl;

// Flags of VisAnimConfig_cl::StartSkeletalAnimation.
enum VisAnimControlFlags : unsigned {
  VANIMCTRL_LOOP = 0x1, // starts over at the end (or at the start when playing backwards)
};

// The engine message an animation event sends to the control's listeners:
// MessageFunction(VIS_MSG_EVENT, event id, the control as intptr_t).
constexpr int VIS_MSG_EVENT = 0x10000;

// One playback of an animation sequence on an entity: position, speed,
// looping, events. Made by VisAnimConfig_cl::StartSkeletalAnimation; the
// entity shows the control that was started (or played) last. The control
// may outlive its entity; it then plays nothing.
//
// Positions are in seconds of the sequence (GetCurrentSequenceTime) or as a
// fraction of its length, 0 at the start and 1 at the end
// (Get/SetCurrentSequencePosition). A negative speed plays backwards.
class VisSkeletalAnimControl_cl : public VRefCounter {
public:
  VisSkeletalAnimControl_cl(VisSkeletalAnimSequence_cl* sequence, unsigned flags, float speed);
  ~VisSkeletalAnimControl_cl() override;

  VisSkeletalAnimSequence_cl* GetSequence() const { return m_spSequence; }
  VisBaseEntity_cl* GetEntity() const;
  float GetLength() const { return m_spSequence ? m_spSequence->GetLength() : 0.0f; }

  // Plays again from the start (from the end when the speed is negative)
  // and makes this the entity's shown animation again.
  void Play();
  // Stops where it is; Resume goes on from there.
  void Pause() { m_bPlaying = false; }
  void Resume();
  // True while the animation moves (not paused, not at its end).
  bool IsPlaying() const { return m_bPlaying; }
  // True once a non-looping playback reached its end (its start when
  // playing backwards).
  bool IsFinished() const { return m_bFinished; }

  float GetSpeed() const { return m_fSpeed; }
  void SetSpeed(float speed);
  bool IsLooping() const { return (m_iFlags & VANIMCTRL_LOOP) != 0; }
  void SetLooping(bool loop);

  float GetCurrentSequenceTime() const { return m_fTime; }
  float GetCurrentSequencePosition() const;
  // Moves to a position (fraction of the length, clamped to 0..1) without
  // firing the events in between.
  void SetCurrentSequencePosition(float position);

  VisAnimEventList_cl* GetEventList() { return &m_events; }
  // Objects that get the events (each once; not owned: remove a listener
  // before it goes).
  void AddEventListener(VisTypedEngineObject_cl* listener);
  void RemoveEventListener(VisTypedEngineObject_cl* listener);
  int GetEventListenerCount() const { return int(m_listeners.size()); }

  // Engine side: advances by dt seconds of game time (times the speed) and
  // sends the events passed, each once per pass.
  void advance(float dt);
  void setConfig(VisAnimConfig_cl* config) { m_pConfig = config; }
  VisAnimConfig_cl* getConfig() const { return m_pConfig; }

private:
  void fire(int id);

  VSmartPtr<VisSkeletalAnimSequence_cl> m_spSequence;
  VisAnimConfig_cl* m_pConfig = nullptr;
  unsigned m_iFlags;
  float m_fSpeed;
  float m_fTime = 0.0f;
  bool m_bPlaying = true;
  bool m_bFinished = false;
  int m_generation = 0;
  VisAnimEventList_cl m_events;
  std::vector<VisTypedEngineObject_cl*> m_listeners;
};
