/*
 * Keeps one process-wide registry, guarded by one mutex, that maps control names to numeric ids
 * and class names to a kind and a factory. The built-in classes and the OK and CANCEL ids are
 * present from the start; other classes are added through registerClass, directly or through
 * V_REGISTER_GUI_CLASS objects.
 */
#include "engine/gui/VGUIManager.h"

#include <map>
#include <mutex>

#include "engine/gui/VDialog.h"

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, int> ids{{"OK", VGUIManager::ID_OK}, {"CANCEL", VGUIManager::ID_CANCEL}};
  int nextId = 100;
  std::map<std::string, std::pair<VGUIManager::Kind, VGUIManager::Factory>> classes{
      {"VDialog", {VGUIManager::Kind::Dialog, []() -> VWindowBase* { return new VDialog(); }}},
      {"VTextLabel", {VGUIManager::Kind::Control, []() -> VWindowBase* { return new VTextLabel(); }}},
      {"VTextControl", {VGUIManager::Kind::Control, []() -> VWindowBase* { return new VTextControl(); }}},
      {"VPushButton", {VGUIManager::Kind::Control, []() -> VWindowBase* { return new VPushButton(); }}},
  };
};

Registry& registry() {
  // A function-local static is built on first use, so registrations run from static initializers
  // in other files find it ready.
  static Registry r;
  return r;
}
} // namespace

int VGUIManager::GetID(const char* name) {
  if (!name || !*name)
    return 0;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // A new name takes nextId: the first new name gets 100, the next gets 101, and asking for either
  // again returns its stored id.
  auto [it, added] = r.ids.try_emplace(name, r.nextId);
  if (added)
    ++r.nextId;
  return it->second;
}

bool VGUIManager::registerClass(const char* name, Kind kind, Factory factory) {
  if (!name || !*name || !factory)
    return false;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes[name] = {kind, factory};
  return true;
}

void VGUIManager::unregisterClass(const char* name) {
  if (!name)
    return;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes.erase(name);
}

VWindowBase* VGUIManager::createObject(const char* name, Kind kind) {
  Factory factory = nullptr;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = name ? r.classes.find(name) : r.classes.end();
    if (it == r.classes.end() || it->second.first != kind)
      return nullptr;
    factory = it->second.second;
  }
  // The factory is called after the lock is released, so a constructor that uses the registry does
  // not lock the non-recursive mutex a second time.
  return factory();
}

bool VGUIManager::isRegistered(const char* name, Kind kind) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = name ? r.classes.find(name) : r.classes.end();
  return it != r.classes.end() && it->second.first == kind;
}
