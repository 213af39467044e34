#pragma once
#include <SDL2/SDL_gamecontroller.h>

#include "engine/input/IVInputBackend.h"
#include "engine/input/VInputDeviceManagerPC.h"

// Real devices through SDL2. Keyboard and mouse come as events of the SDL
// window, which the video backend hands over (VInputEventSink); game
// controllers are polled every input frame, connected ones fill the free pad
// slots in order (hot-plug), and rumble goes to SDL_GameControllerRumble.
class VInputBackendSDL : public IVInputBackend {
public:
  const char* getName() const override { return "SDL"; }
  // Starts SDL's game-controller subsystem; without it, keyboard and mouse
  // still work and pads stay disconnected (with a warning).
  bool init() override;
  void deInit() override;
  void update() override;
  void setPadMotors(int pad, unsigned short first, unsigned short second) override;
  void handleSdlEvent(const SDL_Event& event) override;

private:
  void scanControllers();
  void closeSlot(int slot);

  bool m_controllers = false;
  SDL_GameController* m_slots[VInputDeviceManagerPC::MAX_PADS] = {};
};
