/*
 * Runs the sound system for the game and owns the lifetime of its event instances. The engine's
 * init and deinit callbacks start it up and shut it down. In the editor, startUp also loads the
 * project, which builds a sorted table of music cues and looks up the music parameter ids.
 * createInstance caches one prototype per event path and returns a reference-counted instance.
 * triggerSound keeps fire-and-forget instances until frameUpdate sees them stop. Once per frame,
 * frameUpdate prunes those sounds, sets a random music parameter, fires OnSoundUpdate so
 * components can push 3D data, and then updates the event system.
 */
#include "presentation/audio/VantelSoundManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/Vision.h"
#include "engine/core/VRandom.h"
#include "engine/file/VisFile_cl.h"
#include "engine/io/IVFileInStream.h"
#include "framework/VantelEvents.h"
#include "sound/Event.h"
#include "sound/EventCategory.h"
#include "sound/EventGroup.h"
#include "sound/EventParameter.h"
#include "sound/EventProject.h"
#include "sound/EventSystem.h"
#include "sound/MusicPrompt.h"
#include "sound/MusicSystem.h"
#include "sound/System.h"

// Set from outside; components read it and skip their sound work while it is null.
VantelSoundManager* VantelSoundManager::sGlobalManager = nullptr;
// Fired by frameUpdate before the event system update. Components that set 3D attributes subscribe
// to it.
VisCallback_cl VantelSoundManager::OnSoundUpdate;

namespace {

// The oldest sound system the manager works with.
constexpr unsigned int REQUIRED_VERSION = 0x44200;
// Mode of an event that is only described, never played.
constexpr unsigned int INFO_ONLY = snd::EVENT_INFO_ONLY;

snd::Vector toVector(const hkvVec3& v) {
  return snd::Vector{v.x, v.y, v.z};
}

} // namespace

// Maps a parameter index to its name in the music project; indexes outside 0..parameterCount-1
// give nullptr.
const char* TorvalenFMODMusicParameters::getName(int parameter) {
  static const char* const names[] = {"boss_defeated", "boss_track", "buggy_slow", "random_music",
                                      "startInLoop"};
  return parameter >= 0 && parameter < parameterCount ? names[parameter] : nullptr;
}

// Event instances

VantelFMODEventInstance::VantelFMODEventInstance(snd::Event* event, VantelEventPrototype* prototype)
    : m_event(event), m_prototype(prototype) {
  // The use count lets releasePrototypes tell whether a prototype can be deleted or must be left
  // to its last instance.
  if (m_prototype)
    ++m_prototype->useCount;
}

VantelFMODEventInstance::~VantelFMODEventInstance() {
  if (m_event) {
    m_event->stop(false);
    m_event->release(false, true);
  }
  if (m_prototype) {
    --m_prototype->useCount;
    // A record the manager let go of at shut-down while instances of it were
    // still held goes with its last instance.
    if (m_prototype->orphaned && m_prototype->useCount <= 0)
      delete m_prototype;
  }
}

void VantelFMODEventInstance::start() {
  if (m_event)
    m_event->start();
}

void VantelFMODEventInstance::stop() {
  if (m_event)
    m_event->stop(false);
}

void VantelFMODEventInstance::pause() {
  if (m_event)
    m_event->setPaused(true);
}

void VantelFMODEventInstance::unPause() {
  if (m_event)
    m_event->setPaused(false);
}

void VantelFMODEventInstance::setVolume(float volume) {
  if (m_event)
    m_event->setVolume(volume);
}

void VantelFMODEventInstance::setPitch(float pitch) {
  if (m_event)
    m_event->setPitch(pitch, snd::PitchUnits::Octaves);
}

// The second argument is the orientation and the third the velocity. Either may be null, and a
// null argument is passed on as null.
void VantelFMODEventInstance::set3DAttributes(const hkvVec3& position, const hkvVec3* second,
                                              const hkvVec3* third) {
  if (!m_event)
    return;
  snd::Vector p = toVector(position);
  snd::Vector velocity;
  snd::Vector orientation;
  if (third)
    velocity = toVector(*third);
  if (second)
    orientation = toVector(*second);
  m_event->set3DAttributes(&p, third ? &velocity : nullptr, second ? &orientation : nullptr);
}

// Unknown parameter names are ignored, because the value is set only when the lookup succeeds.
void VantelFMODEventInstance::setParameter(const char* name, float value) {
  if (!m_event || !name)
    return;
  snd::EventParameter* parameter = nullptr;
  if (m_event->getParameter(name, &parameter) == snd::OK && parameter)
    parameter->setValue(value);
}

// File access

// The sound system reads project and sound files through the engine's file
// manager, so the data directories apply to them.
snd::Result VantelSoundManager::fileOpen(const char* name, unsigned int* fileSize, void** handle) {
  std::unique_ptr<IVFileInStream> stream = Vision::File.Open(name);
  if (!stream)
    return snd::ERR_FILE_NOT_FOUND;
  // Sizes of 0 or less, or above 4 GiB minus 1, are reported as 0, since the sound system takes a
  // 32-bit size.
  std::int64_t size = stream->GetSize();
  *fileSize = size > 0 && size <= 0xFFFFFFFFll ? static_cast<unsigned int>(size) : 0u;
  *handle = stream.release();
  return snd::OK;
}

snd::Result VantelSoundManager::fileClose(void* handle) {
  if (!handle)
    return snd::ERR_INVALID_PARAM;
  delete static_cast<IVFileInStream*>(handle);
  return snd::OK;
}

snd::Result VantelSoundManager::fileRead(void* handle, void* buffer, unsigned int sizeBytes,
                                         unsigned int* bytesRead) {
  if (!handle)
    return snd::ERR_INVALID_PARAM;
  std::size_t n = static_cast<IVFileInStream*>(handle)->Read(buffer, sizeBytes);
  *bytesRead = static_cast<unsigned int>(n);
  // Reading 0 bytes is reported as end of file.
  return n == 0 ? snd::ERR_FILE_EOF : snd::OK;
}

snd::Result VantelSoundManager::fileSeek(void* handle, unsigned int position) {
  if (!handle)
    return snd::ERR_INVALID_PARAM;
  return static_cast<IVFileInStream*>(handle)->SetPos(position) ? snd::OK : snd::ERR_FILE_COULD_NOT_SEEK;
}

// The manager

VantelSoundManager::VantelSoundManager() {
  // Every music parameter id starts invalid until a project load looks it up.
  std::fill(std::begin(m_musicParameterIds), std::end(m_musicParameterIds), INVALID_PARAMETER_ID);
  Vantel::VantelCallback5.RegisterCallback(this);
  Vision::Callbacks.OnEngineInit.RegisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.RegisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.RegisterCallback(this);
}

VantelSoundManager::~VantelSoundManager() {
  Vantel::VantelCallback5.DeregisterCallback(this);
  Vision::Callbacks.OnEngineInit.DeregisterCallback(this);
  Vision::Callbacks.OnEngineDeInit.DeregisterCallback(this);
  Vision::Callbacks.OnEditorModeChanged.DeregisterCallback(this);
  destroyTriggeredSounds(false);
  releasePrototypes(false);
  m_cues.clear();
}

// The handler gets key 1000 on VantelCallback5 and 0 on the other callbacks, which sets where it
// runs among that callback's handlers.
int VantelSoundManager::GetCallbackSortingKey(VisCallback_cl* callback) {
  return callback == &Vantel::VantelCallback5 ? 1000 : 0;
}

void VantelSoundManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  VisCallback_cl* sender = data ? data->m_pSender : nullptr;
  if (sender == &Vantel::VantelCallback5)
    frameUpdate();
  else if (sender == &Vision::Callbacks.OnEngineInit)
    startUp();
  else if (sender == &Vision::Callbacks.OnEngineDeInit)
    shutDown();
  else if (sender == &Vision::Callbacks.OnEditorModeChanged)
    editorModeChanged();
}

bool VantelSoundManager::check(int result, int line) {
  if (result == snd::OK)
    return true;
  Vision::Error.FatalError("FmodEx Error in line %i:\n%s", line, snd::errorString(result));
  Vision::Error.Warning("FmodEx Error in line %i: %s", line, snd::errorString(result));
  return false;
}

// Runs only once while an event system exists. Each failing step reports through check and stops
// the start-up, leaving the members set so far.
void VantelSoundManager::startUp() {
  if (m_eventSystem)
    return;
  // The engine has no allocator of its own to route the sound system's
  // memory through; it uses the process heap.
  if (!check(snd::createEventSystem(&m_eventSystem), 149))
    return;
  if (!check(m_eventSystem->getSystemObject(&m_system), 152))
    return;
  unsigned int version = 0;
  if (!check(m_system->getVersion(&version), 155))
    return;
  // A sound system older than REQUIRED_VERSION stops the start-up.
  if (version < REQUIRED_VERSION) {
    Vision::Error.FatalError(
        "Error!  You are using an old version of FMOD %08x.  This program requires %08x\n", version,
        REQUIRED_VERSION);
    return;
  }
  // Outside the editor, all file access goes through the engine's file callbacks above. In the
  // editor the sound system keeps its own file access.
  if (!Vision::Editor.IsInEditor() &&
      !check(m_system->setFileSystem(fileOpen, fileClose, fileRead, fileSeek, 4096), 168))
    return;
  int drivers = 0;
  if (!check(m_system->getNumDrivers(&drivers), 173))
    return;
  // With no output driver, output is switched to no sound, so everything still runs silently.
  if (drivers == 0 && !check(m_system->setOutput(snd::OutputType::NoSound), 178))
    return;
  unsigned int caps = 0;
  snd::SpeakerMode speakerMode = snd::SpeakerMode::Stereo;
  if (!check(m_system->getDriverCaps(0, &caps, nullptr, nullptr, &speakerMode), 186))
    return;
  if (!check(m_system->setSpeakerMode(speakerMode), 193))
    return;
  // An emulated driver gets a larger DSP buffer.
  if ((caps & snd::CAPS_EMULATED) && !check(m_system->setDSPBufferSize(1024, 10), 202))
    return;
  char name[256] = {};
  if (!check(m_system->getDriverInfo(0, name, sizeof(name)), 206))
    return;
  // The first driver's name selects the software format: float PCM for drivers whose name contains
  // this string, 16-bit PCM with 6 as the fifth argument for all others, both at 48000 Hz.
  if (std::strstr(name, "SigmaTel")) {
    if (!check(m_system->setSoftwareFormat(48000, snd::SoundFormat::PcmFloat, 0, 0, snd::Resampler::Linear),
               215))
      return;
  } else if (!check(m_system->setSoftwareFormat(48000, snd::SoundFormat::Pcm16, 0, 6, snd::Resampler::Linear),
                    219)) {
    return;
  }
  // A failed init only warns; the music system is fetched anyway.
  snd::Result initResult = m_eventSystem->init(256, 0);
  if (initResult != snd::OK)
    Vision::Error.Warning("FmodEx Error in line %i: %s", 226, snd::errorString(initResult));
  if (!check(m_eventSystem->getMusicSystem(&m_musicSystem), 245))
    return;
  if (Vision::Editor.IsInEditor())
    loadFMODProject("audio/audio.fev");
}

void VantelSoundManager::loadFMODProject(const char* file) {
  const char* name = file ? file : "";
  VString path = name;
  // In the editor the path is taken relative to the first data directory.
  if (Vision::Editor.IsInEditor() && Vision::File.GetDataDirectoryCount() > 0)
    path = VString(Vision::File.GetDataDirectory(0)) + "/" + name;
  if (!m_eventSystem) {
    // The sound system is not running (the engine is not started): nothing
    // of the project can be used.
    Vision::Error.Warning("konnte fmod projekt nicht laden! %s", name);
    return;
  }
  snd::EventProject* project = nullptr;
  if (m_eventSystem->load(path.AsChar(), &project) != snd::OK) {
    Vision::Error.Warning("konnte fmod projekt nicht laden! %s", name);
    project = nullptr;
  } else {
    m_project = project;
  }

  snd::EventGroup* sfx = nullptr;
  // Loading the splash-screen and menu groups with the flag true comes first, then the music data.
  // The rest of sfx is loaded with the flag false.
  if (project && project->getGroup("sfx", &sfx) == snd::OK) {
    snd::EventGroup* cutscenes = nullptr;
    snd::EventGroup* splash = nullptr;
    if (sfx->getGroup("cutscenes", &cutscenes) == snd::OK &&
        cutscenes->getGroup("splashscreen", &splash) == snd::OK) {
      Vision::Error.SystemMessage("loading splashscreen sounds!");
      splash->loadEventData(true);
    }
    snd::EventGroup* menu = nullptr;
    if (sfx->getGroup("menu", &menu) == snd::OK) {
      Vision::Error.SystemMessage("loading menu sounds!");
      menu->loadEventData(true);
    }
    if (m_musicSystem)
      m_musicSystem->loadSoundData(snd::MUSIC_RESOURCE_ALL, true);
    sfx->loadEventData(false);
  }

  // The cue table: every cue named "TR_..." under its name without the prefix.
  for (VantelMusicCue& cue : m_cues) {
    if (cue.prompt)
      cue.prompt->release();
  }
  m_cues.clear();
  if (m_musicSystem) {
    int count = 0;
    if (check(m_musicSystem->getNumCues(&count), 554)) {
      for (int i = 0; i < count; ++i) {
        snd::CueInfo info;
        if (!check(m_musicSystem->getCueInfo(i, &info), 554))
          break;
        if (std::strncmp(info.name, "TR_", 3) != 0)
          continue;
        snd::MusicPrompt* prompt = nullptr;
        snd::Result r = m_musicSystem->prepareCue(info.id, &prompt);
        if (r != snd::OK)
          Vision::Error.Warning("FmodEx Error in line %i: %s", 560, snd::errorString(r));
        // The stored name drops the three-character prefix: "TR_boss" is stored as "boss". A cue
        // whose prompt could not be prepared stays in the table with a null prompt.
        m_cues.push_back(VantelMusicCue{VString(info.name + 3), prompt});
      }
    }
  }
  // triggerMusicCue looks names up by binary search, which needs this order.
  std::stable_sort(m_cues.begin(), m_cues.end(), [](const VantelMusicCue& a, const VantelMusicCue& b) {
    return std::strcmp(a.name.AsChar(), b.name.AsChar()) < 0;
  });
  // An index equal to the cue count means no cue is playing.
  m_currentCue = m_cues.size();

  for (int p = 0; p < TorvalenFMODMusicParameters::parameterCount; ++p) {
    unsigned int id = INVALID_PARAMETER_ID;
    const char* parameterName = TorvalenFMODMusicParameters::getName(p);
    // A parameter that is not found keeps the invalid id and produces a warning for each missing
    // name.
    if (!m_musicSystem || m_musicSystem->getParameterId(parameterName, &id) != snd::OK) {
      id = INVALID_PARAMETER_ID;
      Vision::Error.Warning("FMOD: Music Parameter %s nicht gefunden!!", parameterName);
    }
    m_musicParameterIds[p] = id;
  }
}

// The prototype list is searched linearly by path. A path seen before reuses its prototype, so its
// info-only event is fetched once.
VantelFMODEventInstance* VantelSoundManager::createInstance(const char* eventPath) {
  const char* path = eventPath ? eventPath : "";
  VantelEventPrototype* prototype = nullptr;
  for (VantelEventPrototype* p : m_prototypes) {
    if (std::strcmp(p->path.AsChar(), path) == 0) {
      prototype = p;
      break;
    }
  }
  if (!prototype) {
    snd::Event* info = nullptr;
    snd::Result r = m_eventSystem ? m_eventSystem->getEvent(path, INFO_ONLY, &info) : snd::ERR_UNINITIALIZED;
    if (r != snd::OK) {
      Vision::Error.Warning("FMOD konnte das Event %s nicht laden! Errormessage: %s", path,
                            snd::errorString(r));
      info = nullptr;
    }
    // A prototype is stored even when the info event failed to load, so a bad path warns only the
    // first time.
    prototype = new VantelEventPrototype();
    prototype->path = path;
    prototype->infoEvent = info;
    m_prototypes.push_back(prototype);
  }
  snd::Event* event = nullptr;
  if (m_eventSystem && m_eventSystem->getEvent(path, snd::EVENT_DEFAULT, &event) != snd::OK)
    event = nullptr;
  // An instance is always returned, possibly with a null event, in which case its methods do
  // nothing.
  return new VantelFMODEventInstance(event, prototype);
}

void VantelSoundManager::triggerSound(const char* eventPath, float volume, const hkvVec3* position) {
  VantelFMODEventInstance* instance = createInstance(eventPath);
  // This reference keeps the instance alive until frameUpdate or destroyTriggeredSounds releases
  // it.
  instance->AddRef();
  instance->setVolume(volume);
  if (position)
    instance->set3DAttributes(*position, nullptr, nullptr);
  instance->start();
  m_triggeredSounds.push_back(instance);
}

void VantelSoundManager::triggerMusicCue(const char* name) {
  const char* wanted = name ? name : "";
  auto it =
      std::lower_bound(m_cues.begin(), m_cues.end(), wanted, [](const VantelMusicCue& cue, const char* n) {
        return std::strcmp(cue.name.AsChar(), n) < 0;
      });
  // Unknown names are ignored.
  if (it == m_cues.end() || std::strcmp(it->name.AsChar(), wanted) != 0)
    return;
  const std::size_t index = static_cast<std::size_t>(it - m_cues.begin());
  // Asking again for the cue that is already playing changes nothing.
  if (index == m_currentCue)
    return;
  // The old cue's prompt is ended before the new one begins.
  if (m_currentCue < m_cues.size() && m_cues[m_currentCue].prompt)
    m_cues[m_currentCue].prompt->end();
  if (it->prompt)
    it->prompt->begin();
  m_currentCue = index;
}

void VantelSoundManager::stopMusic() {
  if (m_currentCue < m_cues.size() && m_cues[m_currentCue].prompt)
    m_cues[m_currentCue].prompt->end();
  m_currentCue = m_cues.size();
  if (m_musicSystem)
    m_musicSystem->reset();
}

void VantelSoundManager::resetMusicSystem() {
  if (!m_musicSystem)
    return;
  snd::Result r = m_musicSystem->reset();
  if (r != snd::OK)
    Vision::Error.Warning("FmodEx Error in line %i: %s", 622, snd::errorString(r));
}

void VantelSoundManager::setMusicParameterValue(TorvalenFMODMusicParameters::Enum parameter, float value) {
  if (parameter < 0 || parameter >= TorvalenFMODMusicParameters::parameterCount || !m_musicSystem)
    return;
  // An invalid id left from a failed lookup is still passed to the music system.
  m_musicSystem->setParameterValue(m_musicParameterIds[parameter], value);
}

void VantelSoundManager::setMusicVolume(float volume) {
  if (m_musicSystem)
    m_musicSystem->setVolume(volume);
}

// Returns true only when the sfx category exists and its volume actually changed; a failed volume
// read counts as a change.
bool VantelSoundManager::setSFXVolume(float volume) {
  snd::EventCategory* sfx = nullptr;
  if (!m_eventSystem || m_eventSystem->getCategory("sfx", &sfx) != snd::OK || !sfx)
    return false;
  float current = 0.0f;
  if (sfx->getVolume(&current) == snd::OK && current == volume)
    return false;
  sfx->setVolume(volume);
  return true;
}

namespace {

// Builds "prefix/group/event" for each event, then recurses into child groups with the longer
// prefix. Project "audio", group "sfx", child "menu" and event "click" give
// "audio/sfx/menu/click".
void appendGroupEvents(snd::EventGroup* group, const VString& prefix, std::vector<VString>& names) {
  const char* name = "";
  group->getName(&name);
  const VString path = prefix + "/" + name;
  int events = 0;
  group->getNumEvents(&events);
  for (int i = 0; i < events; ++i) {
    snd::Event* event = nullptr;
    const char* eventName = "";
    if (group->getEventByIndex(i, INFO_ONLY, &event) == snd::OK && event &&
        event->getName(&eventName) == snd::OK)
      names.push_back(path + "/" + eventName);
  }
  int groups = 0;
  group->getNumGroups(&groups);
  for (int i = 0; i < groups; ++i) {
    snd::EventGroup* child = nullptr;
    if (group->getGroupByIndex(i, &child) == snd::OK && child)
      appendGroupEvents(child, path, names);
  }
}

} // namespace

// Appends names rather than clearing the list, listing every event of every loaded project.
void VantelSoundManager::fillEventNameList(std::vector<VString>& names) {
  if (!m_eventSystem)
    return;
  int projects = 0;
  m_eventSystem->getNumProjects(&projects);
  for (int p = 0; p < projects; ++p) {
    snd::EventProject* project = nullptr;
    const char* projectName = "";
    if (m_eventSystem->getProjectByIndex(p, &project) != snd::OK || project->getName(&projectName) != snd::OK)
      continue;
    int groups = 0;
    project->getNumGroups(&groups);
    for (int g = 0; g < groups; ++g) {
      snd::EventGroup* group = nullptr;
      if (project->getGroupByIndex(g, &group) == snd::OK && group)
        appendGroupEvents(group, VString(projectName), names);
    }
  }
}

void VantelSoundManager::updateEventSystem() {
  if (m_eventSystem)
    m_eventSystem->update();
}

VString VantelSoundManager::getCurrentCueName() const {
  return m_currentCue < m_cues.size() ? m_cues[m_currentCue].name : VString();
}

// Releases the reference taken in triggerSound; stopFirst stops each event before that.
void VantelSoundManager::destroyTriggeredSounds(bool stopFirst) {
  for (VantelFMODEventInstance* instance : m_triggeredSounds) {
    if (stopFirst)
      instance->stop();
    instance->Release();
  }
  m_triggeredSounds.clear();
}

// Prototypes that instances still use are marked orphaned instead of deleted; their last instance
// deletes them.
void VantelSoundManager::releasePrototypes(bool releaseEvents) {
  for (VantelEventPrototype* p : m_prototypes) {
    if (releaseEvents && p->infoEvent)
      p->infoEvent->release(true, true);
    p->infoEvent = nullptr;
    if (p->useCount > 0)
      p->orphaned = true; // its last instance deletes it
    else
      delete p;
  }
  m_prototypes.clear();
}

void VantelSoundManager::frameUpdate() {
  // Fire-and-forget sounds that ended (or never could start) go.
  std::size_t kept = 0;
  for (VantelFMODEventInstance* instance : m_triggeredSounds) {
    snd::Event* event = instance->getEvent();
    unsigned int state = 0;
    if (event)
      event->getState(&state);
    // An instance goes when it has no event, is no longer playing, or reports an error.
    if (!event || !(state & snd::EVENTSTATE_PLAYING) || (state & snd::EVENTSTATE_ERROR))
      instance->Release();
    else
      m_triggeredSounds[kept++] = instance;
  }
  m_triggeredSounds.resize(kept);

  // A new random value from 0 to 100 each frame: vRand() divided by randMax, times 100.
  setMusicParameterValue(TorvalenFMODMusicParameters::random_music,
                         static_cast<float>(vRand()) / static_cast<float>(VRandom::randMax) * 100.0f);
  // Components push their 3D data here, so the event system update right after uses this frame's
  // values.
  Vantel::fireWithoutData(OnSoundUpdate);
  updateEventSystem();
}

void VantelSoundManager::editorModeChanged() {
  // Acts only when the editor mode becomes EDITORMODE_NONE. It drops triggered sounds without
  // stopping them and ends the current cue's prompt.
  if (Vision::Editor.GetMode() != VisEditorManager_cl::EDITORMODE_NONE)
    return;
  destroyTriggeredSounds(false);
  if (m_currentCue < m_cues.size() && m_cues[m_currentCue].prompt)
    m_cues[m_currentCue].prompt->end();
  updateEventSystem();
}

void VantelSoundManager::shutDown() {
  // Triggered sounds are stopped and prototypes released with their info events before the event
  // data and the event system are freed.
  destroyTriggeredSounds(true);
  releasePrototypes(true);
  for (VantelMusicCue& cue : m_cues) {
    if (cue.prompt)
      cue.prompt->release();
  }
  m_cues.clear();
  // With the table empty, 0 equals the cue count, which means no cue is playing.
  m_currentCue = 0;
  if (!m_eventSystem)
    return;
  if (m_project) {
    snd::EventGroup* sfx = nullptr;
    if (m_project->getGroup("sfx", &sfx) == snd::OK && sfx)
      sfx->freeEventData(true);
    m_project = nullptr;
  }
  if (m_musicSystem) {
    m_musicSystem->freeSoundData(true);
    m_musicSystem = nullptr;
  }
  snd::EventSystemInfo info;
  m_eventSystem->getInfo(&info);
  Vision::Error.SystemMessage("fmod sysinfo: numevents: %i, numinstances: %i, numplayingevents: %i",
                              info.numEvents, info.numInstances, info.numPlayingEvents);
  // Unload comes before release. Both failures are reported through check, and the pointers are
  // cleared either way.
  check(m_eventSystem->unload(), 300);
  check(m_eventSystem->release(), 301);
  m_eventSystem = nullptr;
  m_system = nullptr;
}
