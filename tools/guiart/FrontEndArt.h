#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GuiCanvas.h"

// The front end's textures: the title screen's two backgrounds, the plates
// of the on-screen buttons and the text box of questions and messages.
struct FrontEndTexture {
  std::string name;
  int w, h;
  std::function<void(GuiCanvas&)> draw;
};

std::vector<FrontEndTexture> frontEndTextures();
