/*
 * A single sound event instance. It keeps its template's data and one EventParameter per template
 * parameter. When started it takes an OpenAL source and a loaded buffer from the shared core, and
 * it pushes gain, pitch and 3D position to that source whenever they change. Gain and pitch
 * combine the template's values, the instance's own settings, the category volume and the factor
 * of every parameter. tick advances fade-outs and notices voices that have ended; its result says
 * whether the event should stay. release either deletes the object at once or, while a fade-out is
 * running, leaves it to the update.
 */
#include "sound/Event.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "sound/EventCategory.h"
#include "sound/EventParameter.h"
#include "sound/internal/Core.h"

namespace snd {
namespace {

// These bounds are 2^-4 and 2^4, so the combined pitch spans four octaves each way. setPitch
// already limits the event's own share to ±4 octaves, but the template and parameter shifts can
// add to it.
constexpr float MIN_PITCH_FACTOR = 1.0f / 16.0f;
constexpr float MAX_PITCH_FACTOR = 16.0f;

bool finite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// An info-only event keeps no shared hold on the core, only the raw pointer. Each parameter points
// at this event and at an entry of the template's data. The template is held by shared_ptr, which
// keeps those entries alive for the event's lifetime.
Event::Event(const std::shared_ptr<detail::Core>& core, const std::shared_ptr<detail::EventTemplate>& t,
             bool infoOnly)
    : m_keepAlive(infoOnly ? nullptr : core), m_core(core.get()), m_template(t), m_infoOnly(infoOnly) {
  for (const ParameterData& p : m_template->data.parameters)
    m_parameters.emplace_back(new EventParameter(this, &p));
}

// The destructor hands a held source back to the output.
Event::~Event() {
  stopVoice();
}

// A released or invalidated handle is reported before an uninitialized core, so a dead handle
// always gets ERR_INVALID_HANDLE.
Result Event::usable() const {
  if (!m_valid || m_released)
    return ERR_INVALID_HANDLE;
  if (!m_core->initialized)
    return ERR_UNINITIALIZED;
  return OK;
}

// Example: template volume 0.8, m_volume 0.5 and m_fade 0.5 give 0.2, which is then scaled by the
// category and by each parameter's factor. A negative product becomes 0.
float Event::effectiveGain() const {
  const EventData& d = m_template->data;
  float gain = d.volume * m_volume * m_fade;
  if (m_template->category)
    gain *= m_template->category->volume();
  for (const std::unique_ptr<EventParameter>& p : m_parameters)
    gain *= p->volumeFactor();
  return std::max(gain, 0.0f);
}

// Octaves add up before the single exp2. For example, a template at 0 plus setPitch(12, Semitones)
// is 1 octave, giving factor 2. A total of 5 octaves gives 32, which is clamped to 16.
float Event::effectivePitch() const {
  float octaves = m_template->data.pitch + m_pitch;
  for (const std::unique_ptr<EventParameter>& p : m_parameters)
    octaves += p->pitchOctaves();
  return std::clamp(std::exp2(octaves), MIN_PITCH_FACTOR, MAX_PITCH_FACTOR);
}

void Event::applyMix() {
  // Without a source or an open output there is nothing to update. The values are still applied on
  // the next start, because start calls applyMix.
  if (!m_source || !m_core->output.isOpen())
    return;
  // AL calls act on the current context, so the output's context is made current before each group
  // of calls.
  m_core->output.makeCurrent();
  alSourcef(m_source, AL_GAIN, effectiveGain());
  alSourcef(m_source, AL_PITCH, effectivePitch());
}

void Event::apply3D() {
  if (!m_source || !m_template->data.is3D || !m_core->output.isOpen())
    return;
  m_core->output.makeCurrent();
  ALfloat p[3];
  ALfloat v[3];
  detail::OpenALOutput::toAL(m_position, p);
  detail::OpenALOutput::toAL(m_velocity, v);
  alSourcefv(m_source, AL_POSITION, p);
  alSourcefv(m_source, AL_VELOCITY, v);
}

// The fade state is reset too, so the next start begins at full volume. The buffer reference is
// dropped together with the source.
void Event::stopVoice() {
  if (m_source)
    m_core->output.releaseSource(m_source);
  m_source = 0;
  m_buffer.reset();
  m_playing = false;
  m_fading = false;
  m_fade = 1.0f;
}

// This is not only a query: a source that AL reports as stopped or never started is released here.
// After that, m_playing is false.
bool Event::voicePlaying() {
  if (!m_source)
    return false;
  m_core->output.makeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  if (state == AL_STOPPED || state == AL_INITIAL) {
    stopVoice();
    return false;
  }
  return true;
}

// The result is false only once the event is released and no longer playing, which tells the
// caller it may drop it. Example: with fadeOut 0.5 s and dt 1/60, m_fade falls by 1/30 per tick
// and reaches 0 after 30 ticks. With fadeOut 0, the voice stops on the first tick.
bool Event::tick(double dt) {
  if (!m_playing)
    return !m_released;
  if (m_fading) {
    const float fadeOut = m_template->data.fadeOut;
    m_fade -= fadeOut > 0.0f ? static_cast<float>(dt) / fadeOut : 1.0f;
    if (m_fade <= 0.0f) {
      stopVoice();
      return !m_released;
    }
    applyMix();
  }
  // A paused source is not polled, so its voice is kept while paused.
  if (!m_paused)
    voicePlaying();
  return m_playing || !m_released;
}

void Event::invalidate() {
  stopVoice();
  m_valid = false;
}

Result Event::start() {
  if (Result r = usable(); r != OK)
    return r;
  if (m_infoOnly)
    return ERR_EVENT_INFO_ONLY;
  // Starting again drops any earlier voice first, so one event never holds two sources.
  stopVoice();
  m_error = false;
  const EventData& d = m_template->data;
  if (d.sounds.empty())
    return OK; // an event without sounds plays nothing and ends at once
  std::size_t index = 0;
  if (d.sounds.size() > 1)
    index = static_cast<std::size_t>(m_core->random() % d.sounds.size());
  if (!m_core->ensureLoaded(*m_template, index)) {
    // m_error stays set until the next start, and getState reports it.
    m_error = true;
    return ERR_BAD_FORMAT;
  }
  m_source = m_core->output.acquireSource();
  if (!m_source) {
    m_error = true;
    return ERR_EVENT_FAILED;
  }
  m_buffer = m_template->buffers[index];
  m_core->output.makeCurrent();
  alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffer->id));
  alSourcei(m_source, AL_LOOPING, d.loop ? AL_TRUE : AL_FALSE);
  if (d.is3D) {
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcef(m_source, AL_REFERENCE_DISTANCE, d.minDistance);
    alSourcef(m_source, AL_MAX_DISTANCE, d.maxDistance);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 1.0f);
    apply3D();
  } else {
    // Heard as it is, wherever the listener stands.
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    alSourcefv(m_source, AL_POSITION, zero);
    alSourcefv(m_source, AL_VELOCITY, zero);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  // The fade and playing flags are set before applyMix, so the first gain uses a full fade.
  m_fade = 1.0f;
  m_fading = false;
  m_playing = true;
  applyMix();
  alSourcePlay(m_source);
  // An event started while paused is paused straight after play. Its AL state is then AL_PAUSED,
  // which is what setPaused(false) checks before resuming.
  if (m_paused)
    alSourcePause(m_source);
  return OK;
}

Result Event::stop(bool immediate) {
  if (Result r = usable(); r != OK)
    return r;
  if (m_infoOnly)
    return ERR_EVENT_INFO_ONLY;
  if (!m_playing)
    return OK;
  // Only a requested, non-immediate stop of an unpaused event with a positive fadeOut fades; tick
  // then ends the voice. Every other stop ends it here.
  if (!immediate && m_template->data.fadeOut > 0.0f && !m_paused) {
    m_fading = true;
    return OK;
  }
  stopVoice();
  return OK;
}

Result Event::setPaused(bool paused) {
  if (Result r = usable(); r != OK)
    return r;
  if (m_infoOnly)
    return ERR_EVENT_INFO_ONLY;
  if (m_paused == paused)
    return OK;
  m_paused = paused;
  if (m_source) {
    m_core->output.makeCurrent();
    if (paused) {
      alSourcePause(m_source);
    } else {
      ALint state = AL_STOPPED;
      alGetSourcei(m_source, AL_SOURCE_STATE, &state);
      // Only a source that AL reports as paused is resumed. A source that has already stopped is
      // left for voicePlaying to release.
      if (state == AL_PAUSED)
        alSourcePlay(m_source);
    }
  }
  return OK;
}

Result Event::getPaused(bool* paused) const {
  if (!paused)
    return ERR_INVALID_PARAM;
  *paused = m_paused;
  return OK;
}

Result Event::setVolume(float volume) {
  if (Result r = usable(); r != OK)
    return r;
  if (m_infoOnly)
    return ERR_EVENT_INFO_ONLY;
  // Negative or non-finite volumes are refused and the old value is kept.
  if (!std::isfinite(volume) || volume < 0.0f)
    return ERR_INVALID_PARAM;
  m_volume = volume;
  applyMix();
  return OK;
}

Result Event::getVolume(float* volume) const {
  if (!volume)
    return ERR_INVALID_PARAM;
  *volume = m_volume;
  return OK;
}

Result Event::setPitch(float pitch, PitchUnits units) {
  if (Result r = usable(); r != OK)
    return r;
  if (m_infoOnly)
    return ERR_EVENT_INFO_ONLY;
  if (!std::isfinite(pitch))
    return ERR_INVALID_PARAM;
  // Semitones are converted to octaves, so 60 semitones is 5 octaves, which is stored as 4.
  // getPitch converts back by the same factor of 12.
  float octaves = units == PitchUnits::Semitones ? pitch / 12.0f : pitch;
  m_pitch = std::clamp(octaves, -4.0f, 4.0f);
  applyMix();
  return OK;
}

Result Event::getPitch(float* pitch, PitchUnits units) const {
  if (!pitch)
    return ERR_INVALID_PARAM;
  *pitch = units == PitchUnits::Semitones ? m_pitch * 12.0f : m_pitch;
  return OK;
}

Result Event::set3DAttributes(const Vector* position, const Vector* velocity, const Vector* orientation) {
  if (Result r = usable(); r != OK)
    return r;
  if (m_infoOnly)
    return ERR_EVENT_INFO_ONLY;
  // All three vectors are checked before any is stored, so one bad vector leaves every attribute
  // unchanged. A null pointer leaves that attribute as it is.
  if ((position && !finite(*position)) || (velocity && !finite(*velocity)) ||
      (orientation && !finite(*orientation)))
    return ERR_INVALID_PARAM;
  if (position)
    m_position = *position;
  if (velocity)
    m_velocity = *velocity;
  if (orientation)
    m_orientation = *orientation;
  apply3D();
  return OK;
}

Result Event::get3DAttributes(Vector* position, Vector* velocity, Vector* orientation) const {
  if (position)
    *position = m_position;
  if (velocity)
    *velocity = m_velocity;
  if (orientation)
    *orientation = m_orientation;
  return OK;
}

Result Event::getParameter(const char* name, EventParameter** parameter) {
  if (!name || !parameter)
    return ERR_INVALID_PARAM;
  *parameter = nullptr;
  if (!m_valid)
    return ERR_INVALID_HANDLE;
  for (const std::unique_ptr<EventParameter>& p : m_parameters) {
    // Names match case-insensitively, and the first match in template order wins. On any failure
    // after the argument check, *parameter is left null.
    if (strcasecmp(name, p->m_data->name.c_str()) == 0) {
      *parameter = p.get();
      return OK;
    }
  }
  return ERR_EVENT_NOT_FOUND;
}

Result Event::getNumParameters(int* count) const {
  if (!count)
    return ERR_INVALID_PARAM;
  *count = static_cast<int>(m_parameters.size());
  return OK;
}

Result Event::getParameterByIndex(int index, EventParameter** parameter) {
  if (!parameter || index < 0 || index >= static_cast<int>(m_parameters.size()))
    return ERR_INVALID_PARAM;
  *parameter = m_parameters[static_cast<std::size_t>(index)].get();
  return OK;
}

Result Event::getState(unsigned int* state) {
  if (!state)
    return ERR_INVALID_PARAM;
  *state = 0;
  if (Result r = usable(); r != OK) {
    *state = EVENTSTATE_ERROR;
    return r;
  }
  const detail::EventTemplate& t = *m_template;
  // READY means every sound has a loaded buffer, or the event has no sounds at all.
  bool loaded = !t.data.sounds.empty() && t.buffers.size() == t.data.sounds.size() &&
                std::all_of(t.buffers.begin(), t.buffers.end(), [](const auto& b) { return b != nullptr; });
  if (loaded || t.data.sounds.empty())
    *state |= EVENTSTATE_READY;
  if (t.queued)
    *state |= EVENTSTATE_LOADING;
  if (m_error)
    *state |= EVENTSTATE_ERROR;
  // A paused voice counts as playing without asking AL. Otherwise voicePlaying may release a
  // finished source, so this getter can change the event.
  if (m_playing && (m_paused || voicePlaying()))
    *state |= EVENTSTATE_PLAYING;
  return OK;
}

Result Event::getName(const char** name) const {
  if (!name)
    return ERR_INVALID_PARAM;
  *name = m_template->data.name.c_str();
  return OK;
}

Result Event::getPath(const char** path) const {
  if (!path)
    return ERR_INVALID_PARAM;
  *path = m_template->path.c_str();
  return OK;
}

Result Event::getCategory(EventCategory** category) const {
  if (!category)
    return ERR_INVALID_PARAM;
  *category = m_template->category;
  // With no category, null is written and ERR_EVENT_NOT_FOUND returned.
  return m_template->category ? OK : ERR_EVENT_NOT_FOUND;
}

Result Event::release(bool freeEventData, bool waitUntilReady) {
  (void)waitUntilReady;
  if (m_released)
    return ERR_INVALID_HANDLE;
  // Template data may be freed even when the call then returns early for an info-only event.
  if (freeEventData && m_valid)
    m_core->freeEventData(*m_template);
  // An info-only event is neither marked released nor deleted, so it can be released again.
  if (m_infoOnly)
    return OK;
  m_released = true;
  // A fade-out in progress finishes; the update deletes the event then.
  if (m_valid && m_playing && m_fading)
    return OK;
  // After this, the pointer is gone; the caller must not use the event again.
  m_core->removeInstance(this);
  delete this;
  return OK;
}

} // namespace snd
