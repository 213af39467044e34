#include "shell/SdlMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Vision.h"
#include "shell/ExitCode.h"

void SdlMessageBox::present(os::MessageIcon icon, const std::string& caption, const std::string& text) {
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if (icon == os::MessageIcon::Warning)
    flags = SDL_MESSAGEBOX_WARNING;
  else if (icon == os::MessageIcon::Error)
    flags = SDL_MESSAGEBOX_ERROR;
  // Allowed before SDL is initialised; fails quietly without a display (the
  // message is already on stderr and in the log).
  SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
}

void SdlMessageBox::install() {
  os::MessageBox::setPresenter(&SdlMessageBox::present);
  Vision::Error.setFatalHook([](const std::string& message) {
    present(os::MessageIcon::Error, "Torvalen", message);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(ExitFatal);
  });
}

void SdlMessageBox::uninstall() {
  os::MessageBox::setPresenter(nullptr);
  Vision::Error.setFatalHook(nullptr);
}
