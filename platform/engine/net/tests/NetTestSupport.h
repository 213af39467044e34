#pragma once
// Helpers shared by the network tests of the engine layer.
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"

using MessageCatcher = VMessageCapture;
