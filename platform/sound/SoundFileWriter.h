#pragma once
#include <string>
#include <vector>

namespace snd {

// Writes sound files with libsndfile: the sound tools and the tests make
// their sounds with it.
namespace SoundFileWriter {

enum class Kind {
  Wav16,     // 16-bit PCM WAV
  OggVorbis, // Ogg Vorbis at the given quality
};

// `samples` are interleaved, -1..1 (clipped). false with a reason on failure.
bool write(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate,
           Kind kind, std::string& error, double vorbisQuality = 0.5);

} // namespace SoundFileWriter
} // namespace snd
