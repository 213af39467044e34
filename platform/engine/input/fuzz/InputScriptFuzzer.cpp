// Feeds arbitrary bytes to the input script reader and plays what it accepts
// on the virtual devices: bad scripts must be refused with a message, good
// ones must replay without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Vision.h"
#include "engine/input/VInputBackendVirtual.h"
#include "engine/input/VInputDeviceManagerPC.h"
#include "engine/input/VInputMap.h"
#include "engine/input/VInputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    Vision::Error.setEchoToStderr(false);
    return true;
  }();
  (void)quiet;
  VInputScript script;
  std::string error;
  if (!script.parse(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
    if (error.empty())
      __builtin_trap(); // a refusal always says why
    return 0;
  }
  VInputBackendVirtual input;
  VInputDeviceManagerPC::setBackend(&input);
  VInputMap map(2, 2);
  map.MapInputDeviceControlValue(0, 0, VInputDeviceManagerPC::GetKeyboard(), 161, 0.2f,
                                 VInputOptions::SingleHit());
  map.MapInputDeviceControlValue(1, 0, VInputDeviceManagerPC::GetPad(0), 14, 0.25f);
  map.MapInputDeviceControlValue(1, 1, VInputDeviceManagerPC::GetPad(1), 23, 0.25f);
  input.setScript(script);
  // Play the first frames of the timeline.
  for (int frame = 0; frame < 64 && !input.isScriptFinished(); ++frame) {
    VInputDeviceManagerPC::Update();
    float a = map.GetTriggerState(0);
    float b = map.GetTriggerState(1);
    if (!(a >= 0.0f && a <= 1.0f && b >= 0.0f && b <= 1.0f))
      __builtin_trap();
  }
  VInputDeviceManagerPC::setBackend(nullptr);
  return 0;
}
