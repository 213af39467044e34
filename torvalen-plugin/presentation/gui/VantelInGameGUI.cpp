#include "presentation/gui/VantelInGameGUI.h"

#include "framework/VantelEvents.h"

VantelInGameGUI* VantelInGameGUI::sGlobalManager = nullptr;

VantelInGameGUI::VantelInGameGUI() {
  Vantel::VantelCallback1.RegisterCallback(this);
  Vantel::VantelBeforeLevelUnload.RegisterCallback(this);
}

VantelInGameGUI::~VantelInGameGUI() {
  Vantel::VantelCallback1.DeregisterCallback(this);
  Vantel::VantelBeforeLevelUnload.DeregisterCallback(this);
}

void VantelInGameGUI::OnHandleCallback(IVisCallbackDataObject_cl*) {}

void VantelInGameGUI::init() {}
