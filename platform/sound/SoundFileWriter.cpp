/*
 * Writes interleaved float samples to a WAV or Ogg Vorbis file with libsndfile. It checks the
 * layout, clips a copy of every sample to -1..1, and closes the file before judging whether the
 * write succeeded.
 */
#include "sound/SoundFileWriter.h"

#include <sndfile.h>

#include <algorithm>

namespace snd::SoundFileWriter {

bool write(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
           Kind kind, std::string& error, double vorbisQuality) {
  // The sample count must split evenly into frames: 6 samples in 2 channels give 3 frames, while 5
  // samples are refused before any file is created.
  if (channels < 1 || sampleRate < 1000 || samples.size() % static_cast<std::size_t>(channels) != 0) {
    error = "bad channel count, sample rate or sample count";
    return false;
  }
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = kind == Kind::Wav16 ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = sf_strerror(nullptr);
    return false;
  }
  if (kind == Kind::OggVorbis) {
    // Out-of-range qualities are pulled to the nearest end, so 1.5 encodes as 1.0.
    double quality = std::clamp(vorbisQuality, 0.0, 1.0);
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  }
  std::vector<float> clipped(samples.size());
  std::transform(samples.begin(), samples.end(), clipped.begin(),
                 [](float s) { return std::clamp(s, -1.0f, 1.0f); });
  sf_count_t frames = static_cast<sf_count_t>(clipped.size() / static_cast<std::size_t>(channels));
  sf_count_t written = sf_writef_float(file, clipped.data(), frames);
  // The file is closed before the check, so a short write still releases it.
  int closed = sf_close(file);
  if (written != frames || closed != 0) {
    error = "could not write all samples";
    return false;
  }
  return true;
}

} // namespace snd::SoundFileWriter
