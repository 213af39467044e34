#include "scripting/VantelLUACallbackHelper.h"

#include "engine/script/IVScriptManager.h"

VantelLUACallbackHelper* VantelLUACallbackHelper::sGlobalManager = nullptr;

void VantelLUACallbackHelper::createGlobalManager() {
  sGlobalManager = new VantelLUACallbackHelper();
}

VantelLUACallbackHelper::VantelLUACallbackHelper() {
  IVScriptManager::OnRegisterScriptFunctions.RegisterCallback(this);
  IVScriptManager::OnScriptProxyCreation.RegisterCallback(this);
}

VantelLUACallbackHelper::~VantelLUACallbackHelper() {
  IVScriptManager::OnRegisterScriptFunctions.DeregisterCallback(this);
  IVScriptManager::OnScriptProxyCreation.DeregisterCallback(this);
}

void VantelLUACallbackHelper::OnHandleCallback(IVisCallbackDataObject_cl*) {}
