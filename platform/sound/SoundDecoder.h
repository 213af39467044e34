#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/FileAccess.h"

namespace snd {

// Reads a sound file (WAV, Ogg Vorbis and whatever else libsndfile knows)
// through the sound system's file access as 16-bit samples.
class SoundDecoder {
public:
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Null with a reason when the file is missing, larger than a sound file
  // may be (refused before any of it is read), damaged or of an unknown
  // kind, or has a sample rate or channel count the mixer cannot play.
  static std::unique_ptr<SoundDecoder> open(const FileAccess& files, const std::string& name,
                                            std::string& error);

  int channels() const { return m_channels; }
  int sampleRate() const { return m_sampleRate; }
  // Interleaved frames into `out` (frames * channels samples); the number of
  // frames read, 0 at the end or on a failure.
  std::size_t read(std::int16_t* out, std::size_t frames);
  bool rewind();

  // The whole file, at most `maxFrames` frames, interleaved; `mono` mixes the
  // channels down to one. false with a reason on a failure.
  bool decodeAll(std::vector<std::int16_t>& samples, bool mono, std::size_t maxFrames, std::string& error);

  static constexpr int MAX_CHANNELS = 8;
  static constexpr int MIN_RATE = 1000;
  static constexpr int MAX_RATE = 384000;

private:
  SoundDecoder() = default;
  std::unique_ptr<FileStream> m_stream;
  void* m_file = nullptr; // SNDFILE*
  int m_channels = 0;
  int m_sampleRate = 0;
  std::uint64_t m_frames = 0; // as the file's header gives it; 0 when unknown
};

} // namespace snd
