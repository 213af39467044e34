/*
 * Decodes a sound file, opened through the engine's file access, into interleaved 16-bit samples
 * using libsndfile. open gets a FileStream, enforces the size limit and hands the stream to
 * sf_open_virtual through callbacks that forward to it. It then rejects channel counts and sample
 * rates outside the supported limits. The decoder owns both the stream and the SNDFILE. read pulls
 * raw frames, and decodeAll reads the whole sound, optionally averaging it down to mono.
 */
#include "sound/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>

#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"

namespace snd {
namespace {

sf_count_t vioLength(void* user) {
  return static_cast<sf_count_t>(static_cast<FileStream*>(user)->size());
}

// Turns whence into an absolute position: with SEEK_END, an offset of -4 on a 100-byte stream
// gives 96. Negative targets and failed seeks return -1.
sf_count_t vioSeek(sf_count_t offset, int whence, void* user) {
  auto* stream = static_cast<FileStream*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<sf_count_t>(stream->tell());
  else if (whence == SEEK_END)
    base = static_cast<sf_count_t>(stream->size());
  sf_count_t target = base + offset;
  if (target < 0 || !stream->seek(static_cast<std::uint64_t>(target)))
    return -1;
  return target;
}

sf_count_t vioRead(void* buffer, sf_count_t count, void* user) {
  if (count <= 0)
    return 0;
  return static_cast<sf_count_t>(
      static_cast<FileStream*>(user)->read(buffer, static_cast<std::size_t>(count)));
}

// Always reports that nothing was written; files are opened only with SFM_READ.
sf_count_t vioWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t vioTell(void* user) {
  return static_cast<sf_count_t>(static_cast<FileStream*>(user)->tell());
}

} // namespace

// The destructor body runs before member destructors, so the SNDFILE is closed while the stream it
// reads from still exists.
SoundDecoder::~SoundDecoder() {
  if (m_file)
    sf_close(static_cast<SNDFILE*>(m_file));
}

// Any nullptr return destroys the decoder, and its destructor closes the file. That is why m_file
// is stored before the channel and sample-rate checks.
std::unique_ptr<SoundDecoder> SoundDecoder::open(const FileAccess& files, const std::string& name,
                                                 std::string& error) {
  Result result = OK;
  std::unique_ptr<SoundDecoder> decoder(new SoundDecoder());
  decoder->m_stream = files.open(name, result);
  if (!decoder->m_stream) {
    error = errorString(result);
    return nullptr;
  }
  if (std::int64_t(decoder->m_stream->size()) > VFileLimits::Sound) {
    error = VisFile_cl::tooLarge(std::int64_t(decoder->m_stream->size()), VFileLimits::Sound);
    return nullptr;
  }
  SF_VIRTUAL_IO io{vioLength, vioSeek, vioRead, vioWrite, vioTell};
  SF_INFO info{};
  // The raw stream pointer stays owned by decoder->m_stream for as long as libsndfile uses it.
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, decoder->m_stream.get());
  if (!file) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  decoder->m_file = file;
  if (info.channels < 1 || info.channels > MAX_CHANNELS) {
    error = "unsupported channel count " + std::to_string(info.channels);
    return nullptr;
  }
  if (info.samplerate < MIN_RATE || info.samplerate > MAX_RATE) {
    error = "unsupported sample rate " + std::to_string(info.samplerate);
    return nullptr;
  }
  decoder->m_channels = info.channels;
  decoder->m_sampleRate = info.samplerate;
  // An unknown or negative frame count becomes 0; decodeAll uses it only as a reservation hint.
  decoder->m_frames = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
  return decoder;
}

// frames counts whole frames, so out must hold frames times m_channels samples. End of file and
// errors both return 0.
std::size_t SoundDecoder::read(std::int16_t* out, std::size_t frames) {
  if (frames == 0)
    return 0;
  sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(m_file), out, static_cast<sf_count_t>(frames));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SoundDecoder::rewind() {
  return sf_seek(static_cast<SNDFILE*>(m_file), 0, SEEK_SET) == 0;
}

bool SoundDecoder::decodeAll(std::vector<std::int16_t>& samples, bool mono, std::size_t maxFrames,
                             std::string& error) {
  samples.clear();
  const std::size_t channels = static_cast<std::size_t>(m_channels);
  // Room for the length the file's header gives (never more than a sound may
  // last), so that the samples are not copied again and again as they grow.
  const std::size_t expected = static_cast<std::size_t>(std::min<std::uint64_t>(m_frames, maxFrames));
  samples.reserve(expected * (mono ? 1 : channels));
  std::vector<std::int16_t> block(4096 * channels);
  std::size_t total = 0;
  for (;;) {
    std::size_t got = read(block.data(), 4096);
    if (got == 0)
      break;
    // The limit is checked before appending, so a sound one block too long is rejected without
    // keeping partial samples.
    if (total + got > maxFrames) {
      error = "longer than the " + std::to_string(maxFrames / static_cast<std::size_t>(m_sampleRate)) +
              " seconds a sound may last";
      samples.clear();
      return false;
    }
    if (!mono || channels == 1) {
      samples.insert(samples.end(), block.begin(),
                     block.begin() + static_cast<std::ptrdiff_t>(got * channels));
    } else {
      for (std::size_t f = 0; f < got; ++f) {
        // An int sum avoids 16-bit overflow. Two channels of 30000 sum to 60000, which averages
        // back to 30000; the division truncates toward zero.
        int sum = 0;
        for (std::size_t c = 0; c < channels; ++c)
          sum += block[f * channels + c];
        samples.push_back(static_cast<std::int16_t>(sum / static_cast<int>(channels)));
      }
    }
    total += got;
  }
  // A read returning 0 can mean either the end of the file or an error, so the library's error
  // state is checked after the loop.
  if (sf_error(static_cast<SNDFILE*>(m_file)) != SF_ERR_NO_ERROR) {
    error = sf_strerror(static_cast<SNDFILE*>(m_file));
    samples.clear();
    return false;
  }
  // A file that decodes to zero frames fails; samples is already empty.
  if (total == 0) {
    error = "the file holds no sound";
    return false;
  }
  return true;
}

} // namespace snd
