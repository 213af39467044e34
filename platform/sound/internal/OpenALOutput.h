#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <string>
#include <vector>

#include "sound/SoundTypes.h"

namespace snd::detail {

// The OpenAL Soft device and context behind one sound system: a sound
// device, or a loopback device whose mix is rendered into memory on request.
// Hands out the sources the events and the music play on.
class OpenALOutput {
public:
  struct Config {
    bool memory = true;
    std::string deviceName; // empty: the default device
    int sampleRate = 48000;
    int channels = 2;  // memory output: 1, 2, 4, 6 or 8
    int refreshHz = 0; // device: mixing updates per second, 0 the device's choice
    int sources = 256;
    bool linearResampler = true;
  };

  OpenALOutput() = default;
  ~OpenALOutput();
  OpenALOutput(const OpenALOutput&) = delete;
  OpenALOutput& operator=(const OpenALOutput&) = delete;

  // The names of the sound devices OpenAL lists, the default one first.
  static std::vector<std::string> deviceNames();

  Result open(const Config& config, std::string& error);
  void close();
  bool isOpen() const { return m_context != nullptr; }
  bool isMemory() const { return m_memory; }
  int sampleRate() const { return m_sampleRate; }
  int channels() const { return m_channels; }
  int sourceCount() const { return static_cast<int>(m_allSources.size()); }

  // Makes this output's context the current one (OpenAL has one per process).
  void makeCurrent();

  // 0 when every source is taken.
  ALuint acquireSource();
  // Stops the source, detaches its buffers and resets it for the next user.
  void releaseSource(ALuint source);

  // Memory output: mixes `frames` frames and appends them (interleaved
  // floats) to `out` when it is not null.
  void render(int frames, std::vector<float>* out);

  // Listener in OpenAL's frame (see toAL).
  void setListener(const Vector& position, const Vector& velocity, const Vector& forward, const Vector& up);

  // Our frame is left-handed, OpenAL's right-handed: mirror z.
  static void toAL(const Vector& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
  }

private:
  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
  bool m_memory = true;
  int m_sampleRate = 0;
  int m_channels = 2;
  std::vector<ALuint> m_allSources;
  std::vector<ALuint> m_freeSources;
  void* m_renderSamples = nullptr; // alcRenderSamplesSOFT
  std::vector<float> m_scratch;
};

} // namespace snd::detail
