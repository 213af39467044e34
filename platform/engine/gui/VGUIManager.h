#pragma once
#include <cstddef>
#include <string>

class VWindowBase;

// The dialog layer's registry: ids for the names in dialog descriptions and
// the classes a description may name. Names are registered with the class
// (V_REGISTER_GUI_CLASS below, or registerClass); a description that names
// an unknown class is refused when the dialog is built.
class VGUIManager {
public:
  // Dialog results.
  static constexpr int ID_OK = 1;
  static constexpr int ID_CANCEL = 2;
  static constexpr std::size_t MAX_NAME = 64;

  enum class Kind { Dialog, Control };
  using Factory = VWindowBase* (*)();

  // The id of a control name: the same name always gives the same id in one
  // run; "OK" and "CANCEL" give ID_OK and ID_CANCEL; an empty name 0.
  static int GetID(const char* name);

  // Registers (or replaces) a class; false for an empty name or no factory.
  static bool registerClass(const char* name, Kind kind, Factory factory);
  static void unregisterClass(const char* name);
  // A new object of the class, or null when no class of that kind has the
  // name. The caller takes a reference.
  static VWindowBase* createObject(const char* name, Kind kind);
  static bool isRegistered(const char* name, Kind kind);
};

// Registers a class with the dialog layer for as long as the program runs
// (or the shared library that holds the line is loaded).
struct VGUIClassRegistration {
  VGUIClassRegistration(const char* name, VGUIManager::Kind kind, VGUIManager::Factory factory) : name(name) {
    VGUIManager::registerClass(name, kind, factory);
  }
  ~VGUIClassRegistration() { VGUIManager::unregisterClass(name.c_str()); }
  std::string name;
};

#define V_REGISTER_GUI_CLASS(CLASS, KIND)                                                                    \
  static VGUIClassRegistration s_guiClass_##CLASS(#CLASS, KIND, []() -> VWindowBase* { return new CLASS(); })
