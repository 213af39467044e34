/*
 * Thin facade over a detail::Core: getters read core fields, and the output, speaker mode, buffer
 * size, software format and file-access setters check their input. Those setters write core fields
 * only while the core is neither initialised nor released, and return ERR_INITIALIZED otherwise.
 * The device list is read from OpenAL on the first getNumDrivers and cached in the core, where
 * initOutput fills and reads the same cache. The memory-output calls forward to the core's render
 * buffer.
 */
#include "sound/System.h"

#include <algorithm>
#include <cstring>

#include "sound/internal/Core.h"

namespace snd {

void System::setOutputChoice(OutputChoice choice) {
  detail::setOutputChoice(choice);
}

OutputChoice System::getOutputChoice() {
  return detail::outputChoice();
}

Result System::getVersion(unsigned int* version) const {
  if (!version)
    return ERR_INVALID_PARAM;
  *version = VERSION;
  return OK;
}

Result System::getNumDrivers(int* count) {
  if (!count)
    return ERR_INVALID_PARAM;
  // When the output choice forbids devices, no driver is reported and OpenAL is never queried.
  if (!m_core->devicesAllowed()) {
    *count = 0;
    return OK;
  }
  if (!m_core->driversListed) {
    m_core->drivers = detail::OpenALOutput::deviceNames();
    m_core->driversListed = true;
  }
  *count = static_cast<int>(m_core->drivers.size());
  return OK;
}

Result System::getDriverInfo(int id, char* name, int nameLength) {
  int count = 0;
  // Called to fill the driver cache; with devices forbidden the count stays 0 and every id is
  // refused.
  getNumDrivers(&count);
  if (id < 0 || id >= count || !name || nameLength <= 0)
    return ERR_INVALID_PARAM;
  const std::string& driver = m_core->drivers[static_cast<std::size_t>(id)];
  // At most nameLength - 1 bytes are copied: a 12-byte name into a 5-byte buffer keeps its first 4
  // bytes plus the terminator.
  std::size_t n = std::min(driver.size(), static_cast<std::size_t>(nameLength - 1));
  std::memcpy(name, driver.data(), n);
  name[n] = '\0';
  return OK;
}

Result System::getDriverCaps(int id, unsigned int* caps, int* minFrequency, int* maxFrequency,
                             SpeakerMode* mode) {
  int count = 0;
  getNumDrivers(&count);
  if (id < 0 || id >= count)
    return ERR_INVALID_PARAM;
  // OpenAL mixes in software at any rate it is given and plays stereo
  // everywhere; it needs no special buffering.
  if (caps)
    *caps = CAPS_NONE;
  // These limits match the rate range setSoftwareFormat accepts.
  if (minFrequency)
    *minFrequency = 8000;
  if (maxFrequency)
    *maxFrequency = 192000;
  if (mode)
    *mode = SpeakerMode::Stereo;
  return OK;
}

Result System::setOutput(OutputType output) {
  if (m_core->initialized || m_core->released)
    return ERR_INITIALIZED;
  // Also refuses values cast into the enumeration from other numbers.
  if (output != OutputType::AutoDetect && output != OutputType::OpenAL && output != OutputType::NoSound)
    return ERR_INVALID_PARAM;
  m_core->outputType = output;
  return OK;
}

Result System::getOutput(OutputType* output) const {
  if (!output)
    return ERR_INVALID_PARAM;
  *output = m_core->outputType;
  return OK;
}

Result System::setSpeakerMode(SpeakerMode mode) {
  if (m_core->initialized || m_core->released)
    return ERR_INITIALIZED;
  switch (mode) {
  case SpeakerMode::Raw:
  case SpeakerMode::Mono:
  case SpeakerMode::Stereo:
  case SpeakerMode::Quad:
  case SpeakerMode::Surround51:
  case SpeakerMode::Surround71:
    m_core->speakerMode = mode;
    return OK;
  }
  // Reached by any value cast in from outside the listed modes.
  return ERR_INVALID_PARAM;
}

Result System::getSpeakerMode(SpeakerMode* mode) const {
  if (!mode)
    return ERR_INVALID_PARAM;
  *mode = m_core->speakerMode;
  return OK;
}

Result System::setDSPBufferSize(unsigned int length, int count) {
  if (m_core->initialized || m_core->released)
    return ERR_INITIALIZED;
  // initOutput derives the device refresh rate as sampleRate / length, so 48000 Hz with
  // 1024-sample blocks mixes about 46 times a second.
  if (length < 64 || length > 65536 || count < 2 || count > 64)
    return ERR_INVALID_PARAM;
  m_core->dspLength = length;
  m_core->dspCount = count;
  return OK;
}

Result System::getDSPBufferSize(unsigned int* length, int* count) const {
  if (length)
    *length = m_core->dspLength;
  if (count)
    *count = m_core->dspCount;
  return OK;
}

Result System::setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels,
                                 int maxInputChannels, Resampler resampler) {
  if (m_core->initialized || m_core->released)
    return ERR_INITIALIZED;
  // Zero defers to the speaker mode's channel count in initOutput; 3, 5 and 7 are refused.
  const bool channelsOk = numOutputChannels == 0 || numOutputChannels == 1 || numOutputChannels == 2 ||
                          numOutputChannels == 4 || numOutputChannels == 6 || numOutputChannels == 8;
  // The enum bound checks catch formats and resamplers cast from plain ints.
  if (sampleRate < 8000 || sampleRate > 192000 || !channelsOk || maxInputChannels < 0 ||
      maxInputChannels > 16 || static_cast<int>(format) < 0 ||
      static_cast<int>(format) > static_cast<int>(SoundFormat::PcmFloat) || static_cast<int>(resampler) < 0 ||
      static_cast<int>(resampler) > static_cast<int>(Resampler::Cubic))
    return ERR_INVALID_PARAM;
  m_core->sampleRate = sampleRate;
  m_core->format = format;
  m_core->outputChannels = numOutputChannels;
  m_core->maxInputChannels = maxInputChannels;
  m_core->resampler = resampler;
  return OK;
}

Result System::getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels,
                                 int* maxInputChannels, Resampler* resampler) const {
  if (sampleRate)
    *sampleRate = m_core->sampleRate;
  if (format)
    *format = m_core->format;
  if (numOutputChannels)
    *numOutputChannels = m_core->outputChannels;
  if (maxInputChannels)
    *maxInputChannels = m_core->maxInputChannels;
  if (resampler)
    *resampler = m_core->resampler;
  return OK;
}

Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                             FileSeekCallback seek, int blockAlign) {
  if (m_core->initialized || m_core->released)
    return ERR_INITIALIZED;
  return m_core->files.setCallbacks(open, close, read, seek, blockAlign);
}

bool System::isRenderingToMemory() const {
  // A closed output counts as not rendering, even when memory output was chosen.
  return m_core->output.isOpen() && m_core->output.isMemory();
}

int System::getOutputRate() const {
  return m_core->output.isOpen() ? m_core->output.sampleRate() : 0;
}

int System::getOutputChannels() const {
  return m_core->output.isOpen() ? m_core->output.channels() : 0;
}

Result System::setRenderFramesPerUpdate(int frames) {
  // 1 << 20 is 1,048,576 frames; 0 makes each update mix a 60th of the output rate.
  if (frames < 0 || frames > 1 << 20)
    return ERR_INVALID_PARAM;
  m_core->framesPerUpdate = frames;
  return OK;
}

Result System::renderToMemory(int frames) {
  if (!m_core->initialized)
    return ERR_UNINITIALIZED;
  // Refused while a device output is open.
  if (!m_core->output.isMemory())
    return ERR_UNSUPPORTED;
  if (frames < 0 || frames > 1 << 20)
    return ERR_INVALID_PARAM;
  m_core->renderToMemory(frames);
  return OK;
}

const std::vector<float>& System::getRenderedOutput() const {
  return m_core->rendered;
}

void System::clearRenderedOutput() {
  m_core->rendered.clear();
}

void System::setRenderedOutputLimit(int frames) {
  // Negative limits count as 0, which keeps no rendered frames at all.
  m_core->renderedLimitFrames = static_cast<std::size_t>(std::max(frames, 0));
}

} // namespace snd
