#include "scripting/VantelLUACallbackHelper.h"

VantelLUACallbackHelper* VantelLUACallbackHelper::sGlobalManager = nullptr;

void VantelLUACallbackHelper::createGlobalManager() {
  sGlobalManager = new VantelLUACallbackHelper();
}

VantelLUACallbackHelper::VantelLUACallbackHelper() {}

VantelLUACallbackHelper::~VantelLUACallbackHelper() {}

void VantelLUACallbackHelper::OnHandleCallback(IVisCallbackDataObject_cl*) {}
