#pragma once
// Helpers shared by the world tests.
#include <string>
#include <vector>

#include "engine/Vision.h"
#include "engine/testing/VMessageCapture.h"

using WarningCatcher = VMessageCapture;
