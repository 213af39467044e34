#pragma once
#include <vector>

#include "FrontEndArt.h"

// The pictures of the front end's menu screens: the menus' background, the
// boxes, fields, highlight and bars of the slot and options screens, the
// four help pages, the credits' background and logos, and the slides that
// close the story.
std::vector<FrontEndTexture> menuScreenTextures();
