#include "presentation/audio/VantelSoundManager.h"

#include <algorithm>
#include <cstring>

#include "engine/Vision.h"
#include "framework/VantelEvents.h"

VantelSoundManager* VantelSoundManager::sGlobalManager = nullptr;
VisCallback_cl VantelSoundManager::OnSoundUpdate;

const char* TorvalenFMODMusicParameters::getName(int parameter) {
  static const char* const names[] = {"boss_defeated", "boss_track", "buggy_slow", "random_music",
                                      "startInLoop"};
  return parameter >= 0 && parameter < parameterCount ? names[parameter] : nullptr;
}

// The sound system is not running yet: instances carry no event, and every
// operation on them does nothing.
VantelFMODEventInstance::VantelFMODEventInstance(snd::Event* event, VantelEventPrototype* prototype)
    : m_event(event), m_prototype(prototype) {
  if (m_prototype)
    ++m_prototype->useCount;
}

VantelFMODEventInstance::~VantelFMODEventInstance() {
  if (m_prototype)
    --m_prototype->useCount;
}

void VantelFMODEventInstance::start() {}
void VantelFMODEventInstance::stop() {}
void VantelFMODEventInstance::pause() {}
void VantelFMODEventInstance::unPause() {}
void VantelFMODEventInstance::setVolume(float) {}
void VantelFMODEventInstance::setPitch(float) {}
void VantelFMODEventInstance::set3DAttributes(const hkvVec3&, const hkvVec3*, const hkvVec3*) {}
void VantelFMODEventInstance::setParameter(const char*, float) {}

VantelSoundManager::VantelSoundManager() {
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
  for (VantelEventPrototype* p : m_prototypes)
    delete p;
  m_prototypes.clear();
  m_cues.clear();
}

void VantelSoundManager::loadFMODProject(const char*) {}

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
    prototype = new VantelEventPrototype();
    prototype->path = path;
    m_prototypes.push_back(prototype);
  }
  return new VantelFMODEventInstance(nullptr, prototype);
}

void VantelSoundManager::triggerSound(const char* eventPath, float volume, const hkvVec3* position) {
  VantelFMODEventInstance* instance = createInstance(eventPath);
  instance->AddRef();
  instance->setVolume(volume);
  if (position)
    instance->set3DAttributes(*position, nullptr, nullptr);
  instance->start();
  m_triggeredSounds.push_back(instance);
}

void VantelSoundManager::triggerMusicCue(const char*) {}
void VantelSoundManager::stopMusic() {}
void VantelSoundManager::resetMusicSystem() {}
void VantelSoundManager::setMusicParameterValue(TorvalenFMODMusicParameters::Enum, float) {}
void VantelSoundManager::setMusicVolume(float) {}
bool VantelSoundManager::setSFXVolume(float) {
  return false;
}
void VantelSoundManager::fillEventNameList(std::vector<VString>&) {}
void VantelSoundManager::updateEventSystem() {}

VString VantelSoundManager::getCurrentCueName() const {
  return m_currentCue < m_cues.size() ? m_cues[m_currentCue].name : VString();
}

void VantelSoundManager::destroyTriggeredSounds(bool) {
  for (VantelFMODEventInstance* instance : m_triggeredSounds)
    instance->Release();
  m_triggeredSounds.clear();
}

void VantelSoundManager::frameUpdate() {
  // Instances without an event are done at once.
  destroyTriggeredSounds(false);
  OnSoundUpdate.TriggerCallbacks();
}

void VantelSoundManager::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback5)
    frameUpdate();
}

void VantelSoundManager::startUp() {}
void VantelSoundManager::shutDown() {}
void VantelSoundManager::editorModeChanged() {}
bool VantelSoundManager::check(int, int) {
  return true;
}
