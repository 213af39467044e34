/*
 * Tests of the low-level system and the event system outside the fixture, each test building and
 * releasing its own. The tests cover which settings are accepted before and after init, what the
 * memory output reports as a driver, the listener checks, that result codes have texts, and
 * loading a project and its sounds through the file callbacks in MemoryFiles. They also check that
 * damaged or oversized project files are refused with a warning.
 */
#include "SoundFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/file/VFileLimits.h"

namespace {

// The rate and speaker mode set before init are the ones in effect after it, while the same kind
// of call made after init returns ERR_INITIALIZED.
TEST(SoundSystemTest, SettingsApplyBeforeInitOnly) {
  VMessageCapture capture;
  snd::System::setOutputChoice(snd::OutputChoice::Memory);
  snd::EventSystem* events = nullptr;
  ASSERT_EQ(snd::createEventSystem(&events), snd::OK);
  snd::System* system = nullptr;
  ASSERT_EQ(events->getSystemObject(&system), snd::OK);
  unsigned int version = 0;
  ASSERT_EQ(system->getVersion(&version), snd::OK);
  EXPECT_GE(version, 0x44200u);
  int drivers = -1;
  ASSERT_EQ(system->getNumDrivers(&drivers), snd::OK);
  EXPECT_EQ(drivers, 0) << "memory output lists no devices";
  char name[8];
  // The 8-byte buffer holds the seven expected characters plus the terminator.
  ASSERT_EQ(system->getDriverInfo(0, name, sizeof(name)), snd::OK) << "driver 0 is the memory output";
  EXPECT_STREQ(name, "Memory ");
  EXPECT_EQ(system->getDriverInfo(1, name, sizeof(name)), snd::ERR_INVALID_PARAM);
  unsigned int caps = 99;
  snd::SpeakerMode mode = snd::SpeakerMode::Raw;
  ASSERT_EQ(system->getDriverCaps(0, &caps, nullptr, nullptr, &mode), snd::OK);
  EXPECT_EQ(caps, 0u);
  EXPECT_EQ(mode, snd::SpeakerMode::Stereo);

  EXPECT_EQ(system->setSoftwareFormat(22050, snd::SoundFormat::Pcm16, 0, 6, snd::Resampler::Linear), snd::OK);
  EXPECT_EQ(system->setSpeakerMode(snd::SpeakerMode::Mono), snd::OK);
  EXPECT_EQ(system->setDSPBufferSize(1024, 10), snd::OK);
  EXPECT_EQ(system->setSoftwareFormat(5, snd::SoundFormat::Pcm16, 0, 6, snd::Resampler::Linear),
            snd::ERR_INVALID_PARAM);
  EXPECT_EQ(events->update(), snd::ERR_UNINITIALIZED);
  ASSERT_EQ(events->init(8, 0), snd::OK);
  EXPECT_EQ(events->init(8, 0), snd::ERR_INITIALIZED);
  EXPECT_EQ(system->getOutputRate(), 22050);
  EXPECT_EQ(system->getOutputChannels(), 1);
  EXPECT_EQ(system->setOutput(snd::OutputType::OpenAL), snd::ERR_INITIALIZED);
  EXPECT_EQ(system->setSpeakerMode(snd::SpeakerMode::Stereo), snd::ERR_INITIALIZED);
  EXPECT_EQ(system->setFileSystem(nullptr, nullptr, nullptr, nullptr, 0), snd::ERR_INITIALIZED);

  ASSERT_EQ(events->update(), snd::OK);
  // At 22050 Hz mono, one update renders 22050 / 60 = 367 frames (integer division).
  EXPECT_EQ(system->getRenderedOutput().size(), 22050u / 60u) << "one 60th of a second per update";
  // An explicit frame count per update replaces the one-sixtieth rule and is accepted after init.
  ASSERT_EQ(system->setRenderFramesPerUpdate(100), snd::OK);
  system->clearRenderedOutput();
  events->update();
  EXPECT_EQ(system->getRenderedOutput().size(), 100u);
  events->release();
  EXPECT_TRUE(capture.messages.empty()) << "a memory output by choice says nothing";
}

TEST(SoundSystemTest, ListenerZeroOnly) {
  snd::System::setOutputChoice(snd::OutputChoice::Memory);
  snd::EventSystem* events = nullptr;
  snd::createEventSystem(&events);
  snd::Vector p{1, 2, 3};
  // Only listener 0 is accepted, and a NaN in the position is refused before anything is stored.
  EXPECT_EQ(events->set3DListenerAttributes(1, &p, nullptr, nullptr, nullptr), snd::ERR_INVALID_PARAM);
  snd::Vector bad{std::nanf(""), 0, 0};
  EXPECT_EQ(events->set3DListenerAttributes(0, &bad, nullptr, nullptr, nullptr), snd::ERR_INVALID_PARAM);
  EXPECT_EQ(events->set3DListenerAttributes(0, &p, nullptr, nullptr, nullptr), snd::OK);
  snd::Vector q;
  events->get3DListenerAttributes(0, &q, nullptr, nullptr, nullptr);
  EXPECT_EQ(q.z, 3.0f);
  events->release();
}

TEST(SoundSystemTest, EveryResultHasAText) {
  // Every code in this list must map to its own text; an unlisted value such as 12345 gets
  // "Unknown error.".
  for (int r : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 22, 23, 37}) {
    std::string text = snd::errorString(r);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "Unknown error.") << r;
  }
  EXPECT_STREQ(snd::errorString(12345), "Unknown error.");
}

// File callbacks over an in-memory file table, counting what is asked.
struct MemoryFiles {
  // The callbacks are plain function pointers with no user data, so the table and counters are
  // static and outlive each test; reads is reset before use.
  static inline std::map<std::string, std::string> files;
  static inline std::map<void*, std::pair<std::string, unsigned int>> open;
  static inline int reads = 0;
  static inline unsigned int largestRead = 0;

  static snd::Result openFile(const char* name, unsigned int* size, void** handle) {
    auto it = files.find(name);
    if (it == files.end())
      return snd::ERR_FILE_NOT_FOUND;
    // The heap int serves only as a unique handle key; its value is never read.
    auto* h = new int(0);
    open[h] = {name, 0};
    *size = static_cast<unsigned int>(it->second.size());
    *handle = h;
    return snd::OK;
  }
  static snd::Result closeFile(void* handle) {
    if (!handle)
      return snd::ERR_INVALID_PARAM;
    open.erase(handle);
    delete static_cast<int*>(handle);
    return snd::OK;
  }
  static snd::Result readFile(void* handle, void* buffer, unsigned int bytes, unsigned int* got) {
    if (!handle)
      return snd::ERR_INVALID_PARAM;
    ++reads;
    largestRead = std::max(largestRead, bytes);
    auto& [name, position] = open[handle];
    const std::string& data = files[name];
    // seekFile keeps position at most the file size, so the subtraction cannot wrap; at the end n
    // is 0 and ERR_FILE_EOF is returned.
    unsigned int n = std::min<unsigned int>(bytes, static_cast<unsigned int>(data.size()) - position);
    std::memcpy(buffer, data.data() + position, n);
    position += n;
    *got = n;
    return n == 0 ? snd::ERR_FILE_EOF : snd::OK;
  }
  static snd::Result seekFile(void* handle, unsigned int to) {
    if (!handle)
      return snd::ERR_INVALID_PARAM;
    auto& [name, position] = open[handle];
    // Seeking to exactly the file size is allowed.
    if (to > files[name].size())
      return snd::ERR_FILE_COULD_NOT_SEEK;
    position = to;
    return snd::OK;
  }
};

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SoundSystemTest, ProjectAndSoundsComeThroughTheFileCallbacks) {
  VMessageCapture capture;
  TempFolder folder;
  ASSERT_TRUE(SoundTestKit::writeTone(folder.file("tone.wav"), 440.0, 0.2));
  ASSERT_EQ(SoundTestKit::buildProject("<project name='p'><group name='g'><event name='e'><sound "
                                       "file='tone.wav'/></event></group></project>",
                                       folder.file("p.fev")),
            "");
  // The table keys are not the real paths, so loads can succeed only through the callbacks; the
  // project names tone.wav and it is found under data/.
  MemoryFiles::files = {{"data/p.fev", fileBytes(folder.file("p.fev"))},
                        {"data/tone.wav", fileBytes(folder.file("tone.wav"))}};
  MemoryFiles::reads = 0;

  snd::System::setOutputChoice(snd::OutputChoice::Memory);
  snd::EventSystem* events = nullptr;
  snd::createEventSystem(&events);
  snd::System* system = nullptr;
  events->getSystemObject(&system);
  // A null close callback with the other three set is refused.
  EXPECT_EQ(system->setFileSystem(MemoryFiles::openFile, nullptr, MemoryFiles::readFile,
                                  MemoryFiles::seekFile, 512),
            snd::ERR_INVALID_PARAM)
      << "all four or none";
  ASSERT_EQ(system->setFileSystem(MemoryFiles::openFile, MemoryFiles::closeFile, MemoryFiles::readFile,
                                  MemoryFiles::seekFile, 512),
            snd::OK);
  ASSERT_EQ(events->init(8, 0), snd::OK);
  EXPECT_EQ(events->load("data/missing.fev", nullptr), snd::ERR_FILE_NOT_FOUND);
  ASSERT_EQ(events->load("data/p.fev", nullptr), snd::OK);
  snd::Event* e = nullptr;
  ASSERT_EQ(events->getEvent("p/g/e", snd::EVENT_DEFAULT, &e), snd::OK);
  ASSERT_EQ(e->start(), snd::OK);
  events->update();
  EXPECT_GT(SoundTestKit::rms(system->getRenderedOutput(), 2, 0), 0.05);
  EXPECT_GT(MemoryFiles::reads, 2);
  // With an alignment of 512, no single read asks for more than 512 bytes.
  EXPECT_EQ(MemoryFiles::largestRead, 512u) << "reads come in blocks of the alignment";
  // Every handle opened for the project and the sound has been closed by this point.
  EXPECT_TRUE(MemoryFiles::open.empty()) << "every file is closed again";
  e->release();
  events->release();
  EXPECT_TRUE(capture.warnings.empty());
}

TEST(SoundSystemTest, ADamagedProjectIsRefusedWithAWarning) {
  VMessageCapture capture;
  TempFolder folder;
  std::ofstream(folder.file("bad.fev"), std::ios::binary) << "TFEV\x01\0\0\0\x05\0aud";
  snd::System::setOutputChoice(snd::OutputChoice::Memory);
  snd::EventSystem* events = nullptr;
  snd::createEventSystem(&events);
  ASSERT_EQ(events->init(8, 0), snd::OK);
  // Result and warning are checked; the warning must name the file.
  EXPECT_EQ(events->load(folder.file("bad.fev").c_str(), nullptr), snd::ERR_BAD_FORMAT);
  EXPECT_TRUE(capture.saw("bad.fev"));
  // A project above the size of a project is refused before it is read.
  std::ofstream(folder.file("padded.fev"), std::ios::binary) << "TFEV\x01\0\0\0\x05\0aud";
  // One byte over the limit: the expected message gives 16777217 bytes, which is 16 × 1048576 + 1.
  std::filesystem::resize_file(folder.file("padded.fev"), std::uintmax_t(VFileLimits::SoundProject) + 1);
  EXPECT_EQ(events->load(folder.file("padded.fev").c_str(), nullptr), snd::ERR_BAD_FORMAT);
  EXPECT_TRUE(capture.saw("padded.fev cannot be read (16777217 bytes, more than the limit of 16 MiB)"));
  int projects = -1;
  events->getNumProjects(&projects);
  // Neither refused file is counted as a loaded project.
  EXPECT_EQ(projects, 0);
  events->release();
}

} // namespace
