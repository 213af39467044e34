#include "framework/DebugManager.h"

DebugManager* DebugManager::sGlobalManager = nullptr;
float DebugManager::JustGimmeTheMoneyFactor = 0.0f;
