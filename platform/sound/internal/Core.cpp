/*
 * Shared state behind one sound system: output choice and opening, the update clock, memory
 * rendering with a bounded history, categories, event instances, teardown, and on-demand loading
 * of event sounds. Sound data flows from the file access through SoundDecoder as 16-bit samples
 * into an OpenAL buffer. That buffer is cached by file and channel layout through weak pointers,
 * so templates that use the same file share it. Shutdown unloads projects and events first, then
 * deletes the buffers still alive while the output is open, and only then closes the output.
 */
#include "sound/internal/Core.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/video/VisVideo_cl.h"
#include "sound/Event.h"
#include "sound/EventCategory.h"
#include "sound/EventProject.h"
#include "sound/MusicSystem.h"
#include "sound/SoundDecoder.h"
#include "sound/System.h"

namespace snd::detail {
namespace {

// Longest sound an event may load whole (music streams instead).
constexpr std::size_t MAX_EVENT_SOUND_SECONDS = 120;

// Process-wide: read by every Core when it decides whether devices are allowed.
OutputChoice gOutputChoice = OutputChoice::Automatic;
// Also process-wide, so the no-device message appears once per process, not once per system.
bool gToldNoDevice = false;

void sayNoDeviceOnce(const std::string& why) {
  if (gToldNoDevice)
    return;
  gToldNoDevice = true;
  Vision::Error.SystemMessage("Sound: %s; the game goes on without sound.", why.c_str());
}

// Raw and Stereo, like any unlisted mode, fall to two channels.
int speakerChannels(SpeakerMode mode) {
  switch (mode) {
  case SpeakerMode::Mono:
    return 1;
  case SpeakerMode::Quad:
    return 4;
  case SpeakerMode::Surround51:
    return 6;
  case SpeakerMode::Surround71:
    return 8;
  default:
    return 2;
  }
}

} // namespace

void setOutputChoice(OutputChoice choice) {
  gOutputChoice = choice;
}
OutputChoice outputChoice() {
  return gOutputChoice;
}

SoundBuffer::~SoundBuffer() {
  // The delete is skipped once the output is closed; shutdown deletes cached buffers itself and
  // zeroes their id first.
  if (id && output && output->isOpen()) {
    output->makeCurrent();
    alDeleteBuffers(1, &id);
  }
}

Core::Core() : system(new System(this)) {}

Core::~Core() {
  shutdown();
}

bool Core::devicesAllowed() const {
  switch (gOutputChoice) {
  case OutputChoice::Device:
    return true;
  case OutputChoice::Memory:
    return false;
  case OutputChoice::Automatic:
    break;
  }
  // With the Automatic choice, a device is allowed only when the engine's video is up and not
  // headless.
  return Vision::Video.IsInitialized() && !Vision::Video.IsHeadless();
}

Result Core::initOutput(int maxChannels) {
  OpenALOutput::Config config;
  config.sampleRate = sampleRate;
  config.channels = outputChannels > 0 ? outputChannels : speakerChannels(speakerMode);
  // For example, 32 event channels ask for 34 sources.
  config.sources = maxChannels + 2; // two more for the music
  config.linearResampler = resampler != Resampler::NoInterpolation;
  std::string error;
  const bool wantDevice = outputType != OutputType::NoSound && devicesAllowed();
  if (wantDevice) {
    if (!driversListed) {
      drivers = OpenALOutput::deviceNames();
      driversListed = true;
    }
    if (drivers.empty()) {
      sayNoDeviceOnce("no sound device was found");
    } else {
      config.memory = false;
      config.deviceName = drivers.front();
      // For example, 48000 Hz with 1024-sample blocks gives 46; a block longer than one second of
      // audio still gives 1.
      config.refreshHz = dspLength > 0 ? std::max(1, sampleRate / static_cast<int>(dspLength)) : 0;
      if (output.open(config, error) == OK)
        return OK;
      sayNoDeviceOnce("the sound device could not be opened (" + error + ")");
    }
  } else if (outputType == OutputType::NoSound && devicesAllowed()) {
    sayNoDeviceOnce("no sound device was found");
  }
  // Every path that did not open a device falls back to the memory output.
  config.memory = true;
  Result r = output.open(config, error);
  if (r != OK)
    Vision::Error.Warning("Sound: %s", error.c_str());
  return r;
}

double Core::advanceClock() {
  if (output.isMemory()) {
    // At 48000 Hz with no frame count set this mixes 800 frames, a step of 1/60 s, independent of
    // wall time.
    int frames = framesPerUpdate > 0 ? framesPerUpdate : std::max(1, output.sampleRate() / 60);
    return static_cast<double>(frames) / output.sampleRate();
  }
  auto now = std::chrono::steady_clock::now();
  double dt = clockStarted ? std::chrono::duration<double>(now - lastUpdate).count() : 0.0;
  lastUpdate = now;
  clockStarted = true;
  // The first call returns 0, and any later gap over a quarter second is cut to 0.25, so one
  // update never advances further.
  return std::clamp(dt, 0.0, 0.25);
}

void Core::renderToMemory(int frames) {
  if (!output.isMemory() || frames <= 0)
    return;
  // With no history wanted, the mix is rendered but not stored.
  output.render(frames, renderedLimitFrames > 0 ? &rendered : nullptr);
  const std::size_t channels = static_cast<std::size_t>(output.channels());
  // With a limit of 2 seconds at 48 kHz stereo, limit is 192000 samples; the history grows to
  // 392192 before it is cut back to the latest 192000.
  const std::size_t limit = renderedLimitFrames * channels;
  // Trim in batches so that keeping the latest frames stays cheap.
  if (rendered.size() > 2 * limit + 4096 * channels || (limit == 0 && !rendered.empty()))
    rendered.erase(rendered.begin(), rendered.end() - static_cast<std::ptrdiff_t>(limit));
}

void Core::warnOnce(const std::string& file, const std::string& why, const std::string& owner) {
  // Insert fails for a file already warned about, so each file is named once per system, however
  // many events use it.
  if (!warnedFiles.insert(file).second)
    return;
  Vision::Error.Warning("Sound: %s cannot be played (%s); %s stays silent.", file.c_str(), why.c_str(),
                        owner.c_str());
}

bool Core::ensureLoaded(EventTemplate& t, std::size_t index) {
  if (index >= t.data.sounds.size())
    return false;
  // Sizes follow the sound list lazily; resizing keeps existing entries.
  if (t.buffers.size() != t.data.sounds.size()) {
    t.buffers.resize(t.data.sounds.size());
    t.failed.resize(t.data.sounds.size(), false);
  }
  if (t.buffers[index])
    return true;
  // A failed file is not retried, and nothing loads until an output is open.
  if (t.failed[index] || !output.isOpen())
    return false;
  const std::string file = t.folder + t.data.sounds[index];
  const bool mono = t.data.is3D;
  // The same file loads once as mono and once as-is, because 3D and 2D events need different
  // layouts.
  const std::string key = file + (mono ? "|mono" : "|as-is");
  if (auto it = bufferCache.find(key); it != bufferCache.end()) {
    // The cache holds weak pointers, so an entry whose buffer no template still holds is decoded
    // again.
    if (std::shared_ptr<SoundBuffer> cached = it->second.lock()) {
      t.buffers[index] = cached;
      return true;
    }
  }
  std::string error;
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::open(files, file, error);
  std::vector<std::int16_t> samples;
  if (decoder) {
    // 3D sounds must be mono to be placed; anything beyond stereo is mixed down.
    const bool toMono = mono || decoder->channels() > 2;
    // At 44100 Hz this allows 5,292,000 frames.
    std::size_t maxFrames = MAX_EVENT_SOUND_SECONDS * static_cast<std::size_t>(decoder->sampleRate());
    if (decoder->decodeAll(samples, toMono, maxFrames, error)) {
      output.makeCurrent();
      auto buffer = std::make_shared<SoundBuffer>();
      buffer->output = &output;
      // Clears any earlier OpenAL error so the check below sees only this upload.
      alGetError();
      alGenBuffers(1, &buffer->id);
      const bool stereo = !toMono && decoder->channels() == 2;
      alBufferData(buffer->id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                   static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), decoder->sampleRate());
      if (alGetError() == AL_NO_ERROR) {
        bufferCache[key] = buffer;
        t.buffers[index] = buffer;
        return true;
      }
      error = "OpenAL refused its sample data";
    }
  }
  // Open, decode and upload failures all end here with their reason.
  t.failed[index] = true;
  warnOnce(file, error, "the event " + t.path);
  return false;
}

void Core::freeEventData(EventTemplate& t) {
  for (std::shared_ptr<SoundBuffer>& b : t.buffers)
    b.reset();
}

void Core::queueLoad(const std::shared_ptr<EventTemplate>& t) {
  if (t->queued)
    return;
  t->queued = true;
  loadQueue.push_back(t);
}

void Core::processLoadQueue(int maxSounds) {
  int loaded = 0;
  while (!loadQueue.empty() && loaded < maxSounds) {
    // Weak entries let a template be destroyed while queued; its entry is then skipped.
    std::shared_ptr<EventTemplate> t = loadQueue.front().lock();
    loadQueue.pop_front();
    if (!t)
      continue;
    t->queued = false;
    // maxSounds is checked only between templates, so every missing sound of a template is tried
    // even past the budget; each attempt counts, whether it succeeds or fails.
    for (std::size_t i = 0; i < t->data.sounds.size(); ++i) {
      if (t->buffers.size() <= i || !t->buffers[i]) {
        ensureLoaded(*t, i);
        ++loaded;
      }
    }
  }
}

EventCategory* Core::findCategory(const std::string& name) const {
  for (const std::unique_ptr<EventCategory>& c : categories) {
    if (c->m_name == name)
      return c.get();
  }
  return nullptr;
}

EventCategory* Core::addCategory(const std::string& name, float volume) {
  if (EventCategory* existing = findCategory(name))
    return existing;
  categories.emplace_back(new EventCategory(this, name, volume));
  return categories.back().get();
}

void Core::applyMixAll() {
  for (Event* e : instances)
    e->applyMix();
}

Event* Core::infoEvent(const std::shared_ptr<EventTemplate>& t) {
  if (!t->info) {
    // One info-only event per template, created on first request and owned by infoEvents.
    infoEvents.emplace_back(new Event(shared_from_this(), t, true));
    t->info = infoEvents.back().get();
  }
  return t->info;
}

void Core::removeInstance(Event* e) {
  instances.erase(std::remove(instances.begin(), instances.end(), e), instances.end());
}

void Core::unloadProjects() {
  // Events that were released while fading out belong to nobody else.
  std::vector<Event*> current = instances;
  for (Event* e : current) {
    e->invalidate();
    if (e->m_released) {
      removeInstance(e);
      delete e;
    }
  }
  for (std::unique_ptr<Event>& e : infoEvents)
    e->invalidate();
  if (music)
    music->clear();
  loadQueue.clear();
  projects.clear();
}

void Core::shutdown() {
  if (released)
    return;
  // Set first, so a second call, including the one from the destructor, does nothing.
  released = true;
  unloadProjects();
  if (music)
    music->shutdown();
  // Buffers still held by someone are deleted here while the output is still open.
  for (auto& [key, weak] : bufferCache) {
    if (std::shared_ptr<SoundBuffer> b = weak.lock()) {
      if (b->id && output.isOpen()) {
        output.makeCurrent();
        alDeleteBuffers(1, &b->id);
      }
      // Zeroed so the SoundBuffer destructor, run later by whoever still holds the buffer, does
      // not delete the id again.
      b->id = 0;
    }
  }
  bufferCache.clear();
  output.close();
  initialized = false;
}

} // namespace snd::detail
