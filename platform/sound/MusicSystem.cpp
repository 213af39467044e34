/*
 * Streams music cues through a fixed pool of OpenAL sources, one per voice, each with its own set
 * of buffers. Prompts call begin, end and isActive with a cue index and the generation they were
 * made in; clear bumps the generation, so prompts from before it stop working. begin claims a
 * voice and fades out the others. feed decodes a tenth of a second per buffer into free buffers,
 * and nextSegment picks the intro or a loop from the current parameter values whenever a decoder
 * runs dry. update, called with the elapsed time, advances fades, recycles played buffers, refills
 * queues and restarts sources that ran dry.
 */
#include "sound/MusicSystem.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>
#include <strings.h>

#include "sound/MusicPrompt.h"
#include "sound/SoundDecoder.h"
#include "sound/internal/Core.h"

namespace snd {
namespace {

constexpr int VOICES = 2;             // the current cue and one fading out
constexpr int BUFFERS_PER_VOICE = 8;  // queued ahead of the play position
constexpr int CHUNKS_PER_SECOND = 10; // so about 0.8 s of music is queued
constexpr float END_FADE_SECONDS = 0.5f;
// Consecutive segments decoding to nothing before a voice gives up, so a cue made only of empty
// files does not spin forever in feed.
constexpr int MAX_EMPTY_SEGMENTS = 4;

} // namespace

// One streaming slot. It owns its buffers for its whole life, and freeBuffers holds those not
// queued on the source, so queued() counts the buffers waiting or playing.
struct MusicSystem::Voice {
  ALuint source = 0;
  std::vector<ALuint> buffers;
  std::vector<ALuint> freeBuffers;
  int cue = -1; // -1: idle
  bool ending = false;
  float fade = 1.0f;
  int segment = -2; // -2 not started, -1 intro, else loop index
  std::unique_ptr<SoundDecoder> decoder;
  int rate = 0; // sample rate of what is queued
  bool finished = false;
  // Segments in a row that gave no frames; reset by any successful read.
  int emptySegments = 0;
  std::vector<std::int16_t> scratch;

  int queued() const { return static_cast<int>(buffers.size() - freeBuffers.size()); }
};

MusicSystem::MusicSystem(detail::Core* core) : m_core(core) {
  detail::OpenALOutput& out = m_core->output;
  out.makeCurrent();
  for (int i = 0; i < VOICES; ++i) {
    auto voice = std::make_unique<Voice>();
    voice->source = out.acquireSource();
    // A voice whose source comes back as 0 gets no buffers and is never chosen by begin.
    if (voice->source) {
      voice->buffers.resize(BUFFERS_PER_VOICE);
      alGenBuffers(BUFFERS_PER_VOICE, voice->buffers.data());
      voice->freeBuffers = voice->buffers;
    }
    m_voices.push_back(std::move(voice));
  }
}

MusicSystem::~MusicSystem() {
  shutdown();
}

void MusicSystem::shutdown() {
  clear();
  detail::OpenALOutput& out = m_core->output;
  for (std::unique_ptr<Voice>& v : m_voices) {
    if (!v->source)
      continue;
    // With the output closed no AL call is made; the handles are only forgotten.
    if (out.isOpen()) {
      out.releaseSource(v->source);
      out.makeCurrent();
      alDeleteBuffers(static_cast<ALsizei>(v->buffers.size()), v->buffers.data());
    }
    v->source = 0;
    v->buffers.clear();
    v->freeBuffers.clear();
  }
}

// Parameters are merged across projects by exact name, so two projects that name the same
// parameter share one value. index maps each project-local parameter index to its slot in
// m_parameters.
void MusicSystem::addProject(const MusicData& music, const std::string& folder) {
  std::vector<int> index(music.parameters.size());
  for (std::size_t i = 0; i < music.parameters.size(); ++i) {
    const MusicParameterData& p = music.parameters[i];
    auto same = std::find_if(m_parameters.begin(), m_parameters.end(),
                             [&](const Parameter& q) { return q.data.name == p.name; });
    if (same != m_parameters.end()) {
      index[i] = static_cast<int>(same - m_parameters.begin());
    } else {
      index[i] = static_cast<int>(m_parameters.size());
      m_parameters.push_back(Parameter{p, p.initial});
    }
  }
  // Out-of-range and -1 indices become -1, which nextSegment treats as always playing for a loop
  // and never skipping for an intro.
  auto remap = [&](int i) {
    return i >= 0 && i < static_cast<int>(index.size()) ? index[static_cast<std::size_t>(i)] : -1;
  };
  for (const MusicCueData& c : music.cues) {
    // Cue ids are positions in m_cues, so they follow project load order.
    Cue cue{c, folder, music.volume};
    cue.data.skipIntroParameter = remap(c.skipIntroParameter);
    for (MusicLoopData& loop : cue.data.loops)
      loop.parameter = remap(loop.parameter);
    m_cues.push_back(std::move(cue));
  }
}

void MusicSystem::clear() {
  reset();
  m_cues.clear();
  m_parameters.clear();
  // Prompts made before this carry the old generation and are refused from now on, even if a new
  // project puts a cue at the same id.
  ++m_generation;
}

Result MusicSystem::getNumCues(int* count) const {
  if (!count)
    return ERR_INVALID_PARAM;
  *count = static_cast<int>(m_cues.size());
  return OK;
}

Result MusicSystem::getCueInfo(int index, CueInfo* info) const {
  if (!info || index < 0 || index >= static_cast<int>(m_cues.size()))
    return ERR_INVALID_PARAM;
  info->name = m_cues[static_cast<std::size_t>(index)].data.name.c_str();
  info->id = static_cast<unsigned int>(index);
  return OK;
}

Result MusicSystem::prepareCue(unsigned int id, MusicPrompt** prompt) {
  if (!prompt)
    return ERR_INVALID_PARAM;
  *prompt = nullptr;
  if (id >= m_cues.size())
    return ERR_MUSIC_NOT_FOUND;
  *prompt = new MusicPrompt(m_core->shared_from_this(), id, m_generation);
  return OK;
}

Result MusicSystem::getParameterId(const char* name, unsigned int* id) const {
  if (!name || !id)
    return ERR_INVALID_PARAM;
  for (std::size_t i = 0; i < m_parameters.size(); ++i) {
    if (strcasecmp(name, m_parameters[i].data.name.c_str()) == 0) {
      *id = static_cast<unsigned int>(i);
      return OK;
    }
  }
  return ERR_MUSIC_NOT_FOUND;
}

Result MusicSystem::setParameterValue(unsigned int id, float value) {
  if (id >= m_parameters.size())
    return ERR_MUSIC_NOT_FOUND;
  if (!std::isfinite(value))
    return ERR_INVALID_PARAM;
  Parameter& p = m_parameters[id];
  // Out-of-range values are clamped: a parameter with range 0..1 set to 3 stores 1.
  p.value = std::clamp(value, p.data.minimum, p.data.maximum);
  return OK;
}

Result MusicSystem::getParameterValue(unsigned int id, float* value) const {
  if (!value)
    return ERR_INVALID_PARAM;
  if (id >= m_parameters.size())
    return ERR_MUSIC_NOT_FOUND;
  *value = m_parameters[id].value;
  return OK;
}

Result MusicSystem::reset() {
  for (std::unique_ptr<Voice>& v : m_voices) {
    if (v->cue < 0)
      continue;
    if (m_core->output.isOpen() && v->source) {
      m_core->output.makeCurrent();
      alSourceStop(v->source);
      alSourcei(v->source, AL_BUFFER, 0);
    }
    // Stopping the source and detaching AL_BUFFER empties its queue, so every buffer is free
    // again.
    v->freeBuffers = v->buffers;
    v->cue = -1;
    v->decoder.reset();
  }
  for (Parameter& p : m_parameters)
    p.value = p.data.initial;
  return OK;
}

Result MusicSystem::setVolume(float volume) {
  if (!std::isfinite(volume) || volume < 0.0f)
    return ERR_INVALID_PARAM;
  m_volume = volume;
  return OK;
}

Result MusicSystem::getVolume(float* volume) const {
  if (!volume)
    return ERR_INVALID_PARAM;
  *volume = m_volume;
  return OK;
}

Result MusicSystem::loadSoundData(MusicResource resource, bool blocking) {
  (void)resource;
  (void)blocking;
  // Each file is opened once, however many cues play it (a failure is
  // reported once per file anyway).
  std::set<std::string> checked;
  for (const Cue& cue : m_cues) {
    std::vector<std::string> files;
    if (!cue.data.intro.empty())
      files.push_back(cue.data.intro);
    for (const MusicLoopData& loop : cue.data.loops)
      files.push_back(loop.file);
    for (const std::string& f : files) {
      if (!checked.insert(cue.folder + f).second)
        continue;
      std::string error;
      // The decoder is opened only to test that the file can be read, and is dropped at once.
      if (!SoundDecoder::open(m_core->files, cue.folder + f, error))
        m_core->warnOnce(cue.folder + f, error, "a segment of the music cue " + cue.data.name);
    }
  }
  return OK;
}

Result MusicSystem::freeSoundData(bool waitUntilReady) {
  // Music streams from its files while it plays; nothing is held otherwise.
  (void)waitUntilReady;
  return OK;
}

Result MusicSystem::getCurrentCue(CueInfo* info) const {
  if (!info)
    return ERR_INVALID_PARAM;
  for (const std::unique_ptr<Voice>& v : m_voices) {
    // A fading voice is not the current cue, so once begin has faded the others out, only the new
    // voice is reported.
    if (v->cue >= 0 && !v->ending) {
      info->name = m_cues[static_cast<std::size_t>(v->cue)].data.name.c_str();
      info->id = static_cast<unsigned int>(v->cue);
      return OK;
    }
  }
  return ERR_MUSIC_NOT_FOUND;
}

bool MusicSystem::isActive(unsigned int cue, unsigned int generation) const {
  // A prompt from before the last clear answers false instead of matching an unrelated cue at the
  // same index.
  if (generation != m_generation)
    return false;
  return std::any_of(m_voices.begin(), m_voices.end(), [&](const std::unique_ptr<Voice>& v) {
    return v->cue == static_cast<int>(cue) && !v->ending;
  });
}

bool MusicSystem::end(unsigned int cue, unsigned int generation) {
  if (generation != m_generation)
    return false;
  for (std::unique_ptr<Voice>& v : m_voices) {
    // Marks every voice playing the cue; the fade itself runs in update. Returns true even when
    // the cue was not playing.
    if (v->cue == static_cast<int>(cue))
      v->ending = true;
  }
  return true;
}

bool MusicSystem::begin(unsigned int cue, unsigned int generation) {
  if (generation != m_generation || cue >= m_cues.size())
    return false;
  // A cue that is fading out counts as not active, so begin starts it afresh on another voice.
  if (isActive(cue, generation))
    return true;
  // One cue plays at a time: whatever else plays fades out.
  for (std::unique_ptr<Voice>& v : m_voices) {
    if (v->cue >= 0)
      v->ending = true;
  }
  Voice* voice = nullptr;
  for (std::unique_ptr<Voice>& v : m_voices) {
    if (v->source && v->cue < 0) {
      voice = v.get();
      break;
    }
  }
  if (!voice) {
    // Cut the quietest of the fading voices.
    for (std::unique_ptr<Voice>& v : m_voices) {
      // The lowest fade is the voice furthest into its fade-out: with both voices busy, one at
      // fade 0.3 is taken over before one at 0.8.
      if (v->source && (!voice || v->fade < voice->fade))
        voice = v.get();
    }
  }
  // No voice has a source: the call still succeeds, with no sound.
  if (!voice)
    return true;
  detail::OpenALOutput& out = m_core->output;
  out.makeCurrent();
  alSourceStop(voice->source);
  alSourcei(voice->source, AL_BUFFER, 0);
  // Relative position with no rolloff keeps the music at the listener wherever the 3D listener is.
  alSourcei(voice->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(voice->source, AL_ROLLOFF_FACTOR, 0.0f);
  voice->freeBuffers = voice->buffers;
  voice->cue = static_cast<int>(cue);
  voice->ending = false;
  voice->fade = 1.0f;
  voice->segment = -2;
  voice->decoder.reset();
  voice->rate = 0;
  voice->finished = false;
  voice->emptySegments = 0;
  // Fills the queue before the gain is set and playback starts; if the first file fails, nothing
  // is queued and update later frees the voice as finished.
  feed(*voice);
  alSourcef(voice->source, AL_GAIN, m_volume * m_cues[cue].volume);
  if (voice->queued() > 0)
    alSourcePlay(voice->source);
  return true;
}

bool MusicSystem::nextSegment(Voice& v) {
  const Cue& cue = m_cues[static_cast<std::size_t>(v.cue)];
  std::string file;
  const bool skipIntro = cue.data.skipIntroParameter >= 0 &&
                         m_parameters[static_cast<std::size_t>(cue.data.skipIntroParameter)].value >= 0.5f;
  // The intro is considered only at the very start (segment -2); every later boundary picks a
  // loop.
  if (v.segment == -2 && !cue.data.intro.empty() && !skipIntro) {
    v.segment = -1;
    file = cue.data.intro;
  } else {
    const std::vector<MusicLoopData>& loops = cue.data.loops;
    // When no condition holds, the last loop plays. Example: with loops for 0..0.4 and 0.5..1 and
    // a value of 0.45, the second plays. With no loops, chosen is -1 and the cue ends.
    int chosen = static_cast<int>(loops.size()) - 1;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      const MusicLoopData& loop = loops[i];
      if (loop.parameter < 0) {
        chosen = static_cast<int>(i);
        break;
      }
      float value = m_parameters[static_cast<std::size_t>(loop.parameter)].value;
      if (value >= loop.minimum && value <= loop.maximum) {
        chosen = static_cast<int>(i);
        break;
      }
    }
    if (chosen < 0)
      return false;
    v.segment = chosen;
    file = loops[static_cast<std::size_t>(chosen)].file;
  }
  std::string error;
  v.decoder = SoundDecoder::open(m_core->files, cue.folder + file, error);
  if (!v.decoder) {
    m_core->warnOnce(cue.folder + file, error, "the music cue " + cue.data.name);
    return false;
  }
  return true;
}

void MusicSystem::feed(Voice& v) {
  // Keeps decoding until every buffer is queued or the cue has run out.
  while (!v.freeBuffers.empty() && !v.finished) {
    if (!v.decoder && !nextSegment(v)) {
      v.finished = true;
      break;
    }
    const int rate = v.decoder->sampleRate();
    if (v.rate != rate) {
      // A source plays one format: let the queue run out before switching.
      if (v.queued() > 0)
        break;
      v.rate = rate;
    }
    // One chunk is rate/10 frames: 4410 frames at 44100 Hz.
    const std::size_t frames = static_cast<std::size_t>(std::max(1, rate / CHUNKS_PER_SECOND));
    const int channels = v.decoder->channels();
    v.scratch.resize(frames * static_cast<std::size_t>(channels));
    std::size_t got = v.decoder->read(v.scratch.data(), frames);
    // An exhausted decoder is dropped, so the next pass asks nextSegment for the following
    // segment; a loop chosen again reopens its file from the start.
    if (got == 0) {
      v.decoder.reset();
      // The fifth empty segment in a row ends the cue.
      if (++v.emptySegments > MAX_EMPTY_SEGMENTS)
        v.finished = true;
      continue;
    }
    v.emptySegments = 0;
    if (channels != 2) {
      // Mono is heard in the middle; more channels fold to their first two.
      std::vector<std::int16_t> stereo(got * 2);
      for (std::size_t f = 0; f < got; ++f) {
        const std::int16_t* frame = &v.scratch[f * static_cast<std::size_t>(channels)];
        stereo[2 * f] = frame[0];
        stereo[2 * f + 1] = channels == 1 ? frame[0] : frame[1];
      }
      v.scratch.swap(stereo);
    }
    ALuint buffer = v.freeBuffers.back();
    v.freeBuffers.pop_back();
    // Bytes are frames × 2 channels × 2 bytes: 4410 frames give 17640 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, v.scratch.data(),
                 static_cast<ALsizei>(got * 2 * sizeof(std::int16_t)), rate);
    alSourceQueueBuffers(v.source, 1, &buffer);
  }
}

void MusicSystem::update(double dt) {
  detail::OpenALOutput& out = m_core->output;
  if (!out.isOpen())
    return;
  out.makeCurrent();
  for (std::unique_ptr<Voice>& vp : m_voices) {
    Voice& v = *vp;
    if (v.cue < 0)
      continue;
    if (v.ending) {
      // The fade falls linearly over END_FADE_SECONDS: with dt 0.1 it loses 0.2 per update.
      v.fade -= static_cast<float>(dt) / END_FADE_SECONDS;
      if (v.fade <= 0.0f) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.freeBuffers = v.buffers;
        v.cue = -1;
        v.decoder.reset();
        continue;
      }
    }
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    // Only buffers the source has finished return to the free list; feed below refills them.
    for (ALint i = 0; i < processed; ++i) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(v.source, 1, &buffer);
      v.freeBuffers.push_back(buffer);
    }
    if (v.queued() == 0)
      alSourcei(v.source, AL_BUFFER, 0); // ready for another format
    feed(v);
    alSourcef(v.source, AL_GAIN, m_volume * m_cues[static_cast<std::size_t>(v.cue)].volume * v.fade);
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A finished cue frees its voice only once its last buffer has played out, not when decoding
    // ends.
    if (v.queued() == 0) {
      if (v.finished) {
        v.cue = -1;
        v.decoder.reset();
      }
    } else if (state != AL_PLAYING) {
      alSourcePlay(v.source); // ran dry between updates, or a new format
    }
  }
}

Result MusicPrompt::begin() {
  MusicSystem* m = music();
  if (!m)
    return ERR_INVALID_HANDLE;
  // A stale generation or an out-of-range cue id is reported as an invalid handle.
  return m->begin(m_cue, m_generation) ? OK : ERR_INVALID_HANDLE;
}

Result MusicPrompt::end() {
  MusicSystem* m = music();
  if (!m)
    return ERR_INVALID_HANDLE;
  return m->end(m_cue, m_generation) ? OK : ERR_INVALID_HANDLE;
}

Result MusicPrompt::isActive(bool* active) const {
  if (!active)
    return ERR_INVALID_PARAM;
  MusicSystem* m = music();
  *active = m && m->isActive(m_cue, m_generation);
  return OK;
}

Result MusicPrompt::release() {
  delete this;
  return OK;
}

MusicSystem* MusicPrompt::music() const {
  // Once the Core is no longer initialised, every prompt call fails with ERR_INVALID_HANDLE, while
  // the shared_ptr keeps the Core itself readable.
  return m_core->initialized ? m_core->music.get() : nullptr;
}

} // namespace snd
