/*
 * Hands each SDL event to the input backend installed in the device manager, or drops it when none
 * is installed.
 */
#include "engine/input/VInputEventSink.h"

#include "engine/input/IVInputBackend.h"
#include "engine/input/VInputDeviceManagerPC.h"

void VInputEventSink::handleEvent(const SDL_Event& event) {
  if (IVInputBackend* backend = VInputDeviceManagerPC::getBackend())
    backend->handleSdlEvent(event);
}
