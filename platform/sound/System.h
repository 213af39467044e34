#pragma once
#include <vector>

#include "sound/SoundTypes.h"

namespace snd {
namespace detail {
class Core;
}

// The low-level side of a sound system (EventSystem::getSystemObject): the
// output, its format and the file access. Output settings apply to the next
// EventSystem::init and are refused (ERR_INITIALIZED) afterwards.
class System {
public:
  // Which outputs systems created from now on may use (see OutputChoice).
  static void setOutputChoice(OutputChoice choice);
  static OutputChoice getOutputChoice();

  Result getVersion(unsigned int* version) const;

  // The sound devices this system may use: none when the output choice
  // keeps it in memory. Driver 0 is the default device.
  Result getNumDrivers(int* count);
  // The driver's name, cut to nameLength - 1 bytes and always terminated.
  Result getDriverInfo(int id, char* name, int nameLength);
  Result getDriverCaps(int id, unsigned int* caps, int* minFrequency, int* maxFrequency, SpeakerMode* mode);

  Result setOutput(OutputType output);
  Result getOutput(OutputType* output) const;
  Result setSpeakerMode(SpeakerMode mode);
  Result getSpeakerMode(SpeakerMode* mode) const;
  // The device mixes `length` samples at a time with `count` such blocks
  // queued; the block length sets how often it mixes.
  Result setDSPBufferSize(unsigned int length, int count);
  Result getDSPBufferSize(unsigned int* length, int* count) const;
  // Mixing rate and format. numOutputChannels 0 takes the speaker mode's
  // channels. The memory output always renders 32-bit floats.
  Result setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels, int maxInputChannels,
                           Resampler resampler);
  Result getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels,
                           int* maxInputChannels, Resampler* resampler) const;
  // File access for project and sound files: all four callbacks, or all
  // null for the C library. blockAlign is the size of every read.
  Result setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read,
                       FileSeekCallback seek, int blockAlign);

  // The memory output (no sound device): every EventSystem::update mixes a
  // block of frames (a 60th of a second unless set), kept as interleaved
  // floats for whoever wants to listen (tests, benchmarks).
  bool isRenderingToMemory() const;
  int getOutputRate() const;
  int getOutputChannels() const;
  Result setRenderFramesPerUpdate(int frames);
  // Mixes `frames` frames now.
  Result renderToMemory(int frames);
  const std::vector<float>& getRenderedOutput() const;
  void clearRenderedOutput();
  // The latest `frames` frames are kept at least (2 seconds at 48 kHz unless
  // set; older ones are dropped in batches); 0 keeps nothing.
  void setRenderedOutputLimit(int frames);

  System(const System&) = delete;
  System& operator=(const System&) = delete;

private:
  friend class detail::Core;
  explicit System(detail::Core* core) : m_core(core) {}
  detail::Core* m_core;
};

} // namespace snd
