#pragma once
#include "engine/input/VJoypad.h"
#include "engine/input/VMousePC.h"
#include "engine/input/VisKey_cl.h"

class IVInputBackend;
class VInputMap;

// The input devices of the PC: keyboard, mouse and two pads.
class VInputDeviceManagerPC {
public:
  static constexpr int MAX_PADS = 2;

  static VisKey_cl& GetKeyboard() { return Vision::Key; }
  static VMousePC& GetMouse() { return Vision::Mouse; }
  // Pads 0 and 1; any other index gives a pad that never connects (reads 0).
  static VJoypad& GetPad(int index);

  // One input frame: the backend brings the devices' live state up to date,
  // every device takes it as the frame's state, and every input map works
  // out its single hits. The input service runs it at the start of every
  // scene update (Vision::Callbacks.OnUpdateSceneBegin).
  static void Update();

  // Installs the backend (not owned; null: none). Every device is reset.
  static void setBackend(IVInputBackend* backend);
  static IVInputBackend* getBackend();

  // Input maps register themselves so that Update can track single hits.
  static void addInputMap(VInputMap* map);
  static void removeInputMap(VInputMap* map);
};
