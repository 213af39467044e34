/*
 * Runs one playback over a sequence: advance moves m_fTime by dt times the speed, stops or wraps
 * it at the ends, and fires the events it passes to the listeners. Play and
 * SetCurrentSequencePosition bump m_generation. advance checks that value after each event, so a
 * listener that restarts or moves the control ends the rest of that frame's events. The attached
 * config is told of new poses and of this control's destruction.
 */
#include "engine/scene/VisSkeletalAnimControl_cl.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/VisAnimConfig_cl.h"
#include "engine/world/VisTypedEngineObject_cl.h"

VisSkeletalAnimControl_cl::VisSkeletalAnimControl_cl(VisSkeletalAnimSequence_cl* sequence, unsigned flags,
                                                     float speed)
    : m_spSequence(sequence), m_iFlags(flags), m_fSpeed(std::isfinite(speed) ? speed : 1.0f) {
  // A backwards playback starts at the end of the sequence.
  m_fTime = m_fSpeed < 0.0f ? GetLength() : 0.0f;
}

VisSkeletalAnimControl_cl::~VisSkeletalAnimControl_cl() {
  if (m_pConfig)
    m_pConfig->forgetControl(this);
}

VisBaseEntity_cl* VisSkeletalAnimControl_cl::GetEntity() const {
  return m_pConfig ? m_pConfig->GetEntity() : nullptr;
}

void VisSkeletalAnimControl_cl::Play() {
  m_fTime = m_fSpeed < 0.0f ? GetLength() : 0.0f;
  m_bPlaying = true;
  m_bFinished = false;
  ++m_generation;
  if (m_pConfig)
    m_pConfig->setCurrentControl(this);
}

void VisSkeletalAnimControl_cl::Resume() {
  m_bPlaying = true;
  m_bFinished = false;
}

void VisSkeletalAnimControl_cl::SetSpeed(float speed) {
  if (std::isfinite(speed))
    m_fSpeed = speed;
}

void VisSkeletalAnimControl_cl::SetLooping(bool loop) {
  if (loop)
    m_iFlags |= VANIMCTRL_LOOP;
  else
    m_iFlags &= ~unsigned(VANIMCTRL_LOOP);
}

float VisSkeletalAnimControl_cl::GetCurrentSequencePosition() const {
  float length = GetLength();
  return length > 0.0f ? m_fTime / length : 0.0f;
}

void VisSkeletalAnimControl_cl::SetCurrentSequencePosition(float position) {
  if (!std::isfinite(position))
    return;
  m_fTime = std::clamp(position, 0.0f, 1.0f) * GetLength();
  m_bFinished = false;
  ++m_generation;
  if (m_pConfig)
    m_pConfig->poseChanged(this);
}

void VisSkeletalAnimControl_cl::AddEventListener(VisTypedEngineObject_cl* listener) {
  if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.push_back(listener);
}

void VisSkeletalAnimControl_cl::RemoveEventListener(VisTypedEngineObject_cl* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void VisSkeletalAnimControl_cl::fire(int id) {
  // Iterates over a copy and skips listeners that an earlier listener removed during the same
  // fire.
  std::vector<VisTypedEngineObject_cl*> listeners = m_listeners;
  for (VisTypedEngineObject_cl* l : listeners) {
    if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
      l->MessageFunction(VIS_MSG_EVENT, id, reinterpret_cast<intptr_t>(this));
  }
}

void VisSkeletalAnimControl_cl::advance(float dt) {
  if (!m_bPlaying || !m_spSequence || !std::isfinite(dt) || dt <= 0.0f)
    return;
  // Holds a reference so a listener that releases the control cannot destroy it in the middle of
  // advance.
  VSmartPtr<VisSkeletalAnimControl_cl> keep(this);
  const float length = GetLength();
  const bool forward = m_fSpeed >= 0.0f;
  float remaining = std::fabs(dt * m_fSpeed);
  const int generation = m_generation;
  // Passes the events of one stretch of playback: forward those in
  // (from, to], backward those in [to, from). Stops when a listener moved
  // the control (played it again, set its position).
  auto passEvents = [&](float from, float to) {
    std::vector<int> ids;
    for (const VisAnimEventList_cl::Event& e : m_events.getEvents()) {
      // Forward playback includes an event at the stopping time and excludes the start, so an
      // event exactly at the stopping point fires once rather than again next frame.
      if (forward ? (e.time > from && e.time <= to) : (e.time < from && e.time >= to))
        ids.push_back(e.id);
    }
    // The list is ascending by time, so reversing fires later events first when playing backwards.
    if (!forward)
      std::reverse(ids.begin(), ids.end());
    for (int id : ids) {
      fire(id);
      if (m_generation != generation)
        return false;
    }
    return true;
  };
  // A looping playback may wrap several times in one frame; more than this
  // many wraps only repeat the same events.
  for (int wraps = 0; wraps < 64; ++wraps) {
    float end = forward ? length : 0.0f;
    float room = std::fabs(end - m_fTime);
    // Each pass runs to the end or uses up what remains. With length 2, time 1.5, speed 1 and dt
    // 1, the first pass steps 0.5 to the end; a looping control then wraps to 0 and steps the
    // remaining 0.5.
    float step = std::min(remaining, room);
    float from = m_fTime;
    m_fTime = forward ? m_fTime + step : m_fTime - step;
    remaining -= step;
    bool atEnd = step >= room;
    if (atEnd)
      m_fTime = end;
    if (!passEvents(from, m_fTime))
      break;
    if (!atEnd)
      break;
    if (!IsLooping()) {
      m_bPlaying = false;
      m_bFinished = true;
      break;
    }
    m_fTime = forward ? 0.0f : length;
    // Stops when nothing remains; a zero-length sequence has nothing to wrap through.
    if (remaining <= 0.0f || length <= 0.0f)
      break;
  }
  // The config gets poseChanged even when a listener ended the advance early.
  if (m_pConfig)
    m_pConfig->poseChanged(this);
}
