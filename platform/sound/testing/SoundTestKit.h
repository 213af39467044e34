#pragma once
// Test helper: tones written as sound files, event projects built from their
// XML source, and measurements of what the memory output rendered.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "sound/ProjectFile.h"
#include "sound/ProjectSource.h"
#include "sound/SoundFileWriter.h"

namespace SoundTestKit {

// A sine tone of `hz` (mono, or the same on every channel).
inline bool writeTone(const std::string& path, double hz, double seconds, int rate = 44100, int channels = 1,
                      float amplitude = 0.5f,
                      snd::SoundFileWriter::Kind kind = snd::SoundFileWriter::Kind::Wav16) {
  const std::size_t frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(f) / rate));
    for (int c = 0; c < channels; ++c)
      samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
  }
  std::string error;
  return snd::SoundFileWriter::write(path, samples, channels, rate, kind, error);
}

// Builds the binary project from XML source; the error text on failure.
inline std::string buildProject(const std::string& xml, const std::string& path) {
  snd::ProjectData data;
  std::string error;
  if (!snd::ProjectSource::parse(xml, data, error))
    return error;
  std::vector<std::uint8_t> bytes;
  if (!snd::ProjectFile::write(data, bytes, error))
    return error;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return {};
}

// Root mean square of one channel of interleaved samples.
inline double rms(const std::vector<float>& samples, int channels, int channel) {
  double sum = 0.0;
  std::size_t n = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size();
       i += static_cast<std::size_t>(channels)) {
    sum += static_cast<double>(samples[i]) * samples[i];
    ++n;
  }
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// Frequency of a steady tone on one channel, from its zero crossings.
inline double toneFrequency(const std::vector<float>& samples, int channels, int channel, int rate) {
  int crossings = 0;
  std::size_t first = 0;
  std::size_t last = 0;
  float previous = 0.0f;
  bool havePrevious = false;
  std::size_t frame = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size();
       i += static_cast<std::size_t>(channels), ++frame) {
    float s = samples[i];
    if (havePrevious && previous < 0.0f && s >= 0.0f) {
      if (crossings == 0)
        first = frame;
      last = frame;
      ++crossings;
    }
    previous = s;
    havePrevious = true;
  }
  if (crossings < 2)
    return 0.0;
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

} // namespace SoundTestKit
