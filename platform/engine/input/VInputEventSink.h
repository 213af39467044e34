#pragma once

union SDL_Event;

// Where the video backend's SDL window hands its events to the input
// devices. The window calls handleEvent, on the main thread, for every event
// it takes from SDL's queue; keyboard, mouse button, motion and wheel events
// reach the SDL input backend, everything else is ignored. While the virtual
// input runs, real events are ignored too. Game controllers need no events:
// the SDL input backend polls them.
class VInputEventSink {
public:
  static void handleEvent(const SDL_Event& event);
};
