/*
 * Clears the four offsets on each Vantel::VantelCallback1. Animators that add to them later in the
 * frame then start from zero.
 */
#include "presentation/gui/VantelGUIObjectOffsetPolicy.h"

#include "framework/VantelEvents.h"

VantelGUIObjectOffsetPolicy::VantelGUIObjectOffsetPolicy() {
  Vantel::VantelCallback1.RegisterCallback(this);
}

VantelGUIObjectOffsetPolicy::~VantelGUIObjectOffsetPolicy() {
  Vantel::VantelCallback1.DeregisterCallback(this);
}

void VantelGUIObjectOffsetPolicy::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback1)
    clearOffsets();
}
