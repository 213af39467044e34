/*
 * Wraps one OpenAL device and context. open picks either a loopback device that mixes into memory
 * on request or a real sound device, creates the context, and fills a pool of sources that
 * acquireSource and releaseSource hand out and take back. AL calls act on the process's current
 * context, so each method that touches sources or the listener first calls makeCurrent. close
 * undoes open, and both open and the destructor run it.
 */
#include "sound/internal/OpenALOutput.h"

#include <AL/alext.h>

#include <algorithm>
#include <cstring>

namespace snd::detail {
namespace {

// The context last made current through any output here; cleared when that context is destroyed so
// a later makeCurrent binds again.
ALCcontext* gCurrent = nullptr;

// Any other count, such as 3, gives 0, which open rejects before opening a device.
ALCenum channelsFormat(int channels) {
  switch (channels) {
  case 1:
    return ALC_MONO_SOFT;
  case 2:
    return ALC_STEREO_SOFT;
  case 4:
    return ALC_QUAD_SOFT;
  case 6:
    return ALC_5POINT1_SOFT;
  case 8:
    return ALC_7POINT1_SOFT;
  default:
    return 0;
  }
}

// ALC lists are NUL-ended strings closed by an empty one: "A\0B\0\0" yields {"A","B"}; a null list
// yields nothing.
std::vector<std::string> splitList(const ALCchar* list) {
  std::vector<std::string> names;
  while (list && *list) {
    names.emplace_back(list);
    list += std::strlen(list) + 1;
  }
  return names;
}

} // namespace

OpenALOutput::~OpenALOutput() {
  close();
}

std::vector<std::string> OpenALOutput::deviceNames() {
  // Without the all-devices extension, the basic specifiers supply both the list and the default.
  const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
  std::vector<std::string> names =
      splitList(alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
  const ALCchar* def =
      alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
  if (def && *def) {
    // Moves the default to the front and keeps the rest in order: {A,B,C} with default C becomes
    // {C,A,B}. A default not in the list changes nothing.
    auto it = std::find(names.begin(), names.end(), std::string(def));
    if (it != names.end())
      std::rotate(names.begin(), it, it + 1);
  }
  return names;
}

Result OpenALOutput::open(const Config& config, std::string& error) {
  close();
  m_memory = config.memory;
  std::vector<ALCint> attributes;
  if (m_memory) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
      error = "OpenAL has no loopback device";
      return ERR_OUTPUT_INIT;
    }
    // The loopback functions are extensions looked up at run time; a missing one or an unsupported
    // channel count fails before any device exists.
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    m_renderSamples = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ALCenum channels = channelsFormat(config.channels);
    if (!openLoopback || !formatSupported || !m_renderSamples || channels == 0) {
      error = "OpenAL's loopback device is incomplete";
      return ERR_OUTPUT_INIT;
    }
    m_device = openLoopback(nullptr);
    if (!m_device) {
      error = "OpenAL could not open a loopback device";
      return ERR_OUTPUT_INIT;
    }
    // Float samples are asked for because render writes straight into a vector<float>.
    if (formatSupported(m_device, config.sampleRate, channels, ALC_FLOAT_SOFT) != ALC_TRUE) {
      error = "OpenAL cannot render " + std::to_string(config.channels) + " channels at " +
              std::to_string(config.sampleRate) + " Hz";
      close();
      return ERR_UNSUPPORTED;
    }
    m_channels = config.channels;
    attributes = {ALC_FORMAT_CHANNELS_SOFT, channels, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT};
  } else {
    m_device = alcOpenDevice(config.deviceName.empty() ? nullptr : config.deviceName.c_str());
    if (!m_device) {
      error = "OpenAL could not open the sound device";
      return ERR_OUTPUT_INIT;
    }
    m_channels = 2;
    if (config.refreshHz > 0) {
      attributes.push_back(ALC_REFRESH);
      attributes.push_back(config.refreshHz);
    }
  }
  // alcCreateContext needs the closing 0; mono and stereo limits both take config.sources.
  attributes.insert(attributes.end(), {ALC_FREQUENCY, config.sampleRate, ALC_MONO_SOURCES, config.sources,
                                       ALC_STEREO_SOURCES, config.sources, ALC_HRTF_SOFT, ALC_FALSE, 0});
  m_context = alcCreateContext(m_device, attributes.data());
  if (!m_context) {
    error = "OpenAL could not create a context";
    close();
    return ERR_OUTPUT_INIT;
  }
  makeCurrent();
  // The device may run at another rate than asked; the queried rate wins unless it is not
  // positive.
  ALCint rate = config.sampleRate;
  alcGetIntegerv(m_device, ALC_FREQUENCY, 1, &rate);
  m_sampleRate = rate > 0 ? rate : config.sampleRate;

  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1.0f);
  alSpeedOfSound(343.3f);
  // Clears any pending error so the loop's check sees only alGenSources failures. The sources made
  // before the first failure are kept; only none at all is an error.
  alGetError();
  for (int i = 0; i < config.sources; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
      break;
    m_allSources.push_back(source);
  }
  if (m_allSources.empty()) {
    error = "OpenAL gave no sources";
    close();
    return ERR_OUTPUT_INIT;
  }
  // Reversed so acquireSource, popping from the back, hands them out in creation order: {a,b,c}
  // gives a first.
  m_freeSources.assign(m_allSources.rbegin(), m_allSources.rend());
  return OK;
}

void OpenALOutput::close() {
  if (m_context) {
    // Sources are stopped and deleted in their own context, and the context is detached before it
    // is destroyed.
    makeCurrent();
    for (ALuint source : m_allSources) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
    }
    if (!m_allSources.empty())
      alDeleteSources(static_cast<ALsizei>(m_allSources.size()), m_allSources.data());
    alcMakeContextCurrent(nullptr);
    gCurrent = nullptr;
    alcDestroyContext(m_context);
    m_context = nullptr;
  }
  m_allSources.clear();
  m_freeSources.clear();
  if (m_device) {
    alcCloseDevice(m_device);
    m_device = nullptr;
  }
}

void OpenALOutput::makeCurrent() {
  if (m_context && gCurrent != m_context) {
    alcMakeContextCurrent(m_context);
    gCurrent = m_context;
  }
}

ALuint OpenALOutput::acquireSource() {
  if (m_freeSources.empty())
    return 0;
  ALuint source = m_freeSources.back();
  m_freeSources.pop_back();
  return source;
}

void OpenALOutput::releaseSource(ALuint source) {
  // Zero, what acquireSource gives when the pool is empty, is ignored; after close there is no
  // context to reset sources in.
  if (!source || !m_context)
    return;
  makeCurrent();
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  // Looping, relative mode, position, velocity, gain, pitch and rolloff return to OpenAL's
  // defaults so the next user starts clean.
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
  const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
  alSourcefv(source, AL_POSITION, zero);
  alSourcefv(source, AL_VELOCITY, zero);
  alSourcef(source, AL_GAIN, 1.0f);
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
  m_freeSources.push_back(source);
}

void OpenALOutput::render(int frames, std::vector<float>* out) {
  if (!m_memory || !m_device || frames <= 0)
    return;
  makeCurrent();
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(m_renderSamples);
  // Interleaved: 800 frames on 2 channels take 1600 floats, appended after what `out` already
  // holds.
  const std::size_t count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_channels);
  if (out) {
    std::size_t start = out->size();
    out->resize(start + count);
    renderSamples(m_device, out->data() + start, frames);
  } else {
    // Without a vector the mix still advances, into a reused scratch buffer whose samples are
    // dropped.
    m_scratch.resize(count);
    renderSamples(m_device, m_scratch.data(), frames);
  }
}

void OpenALOutput::setListener(const Vector& position, const Vector& velocity, const Vector& forward,
                               const Vector& up) {
  if (!m_context)
    return;
  makeCurrent();
  ALfloat p[3];
  ALfloat v[3];
  ALfloat orientation[6];
  toAL(position, p);
  toAL(velocity, v);
  // AL_ORIENTATION takes forward then up as six floats, both mirrored by toAL like the position.
  toAL(forward, orientation);
  toAL(up, orientation + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_VELOCITY, v);
  alListenerfv(AL_ORIENTATION, orientation);
}

} // namespace snd::detail
