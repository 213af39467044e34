#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

// Points of the frame at which Vision::Callbacks.OnRenderHook fires.
enum VisRenderHookEntry : unsigned {
  // After the main render context's scene: the user interface.
  RENDERHOOK_GUI = 0x200000,
  // Last in the frame, and alone when the renderer draws its screen masks
  // between frames (loading screens).
  RENDERHOOK_SCREENMASKS = 0x1000000,
};

// Data of Vision::Callbacks.OnRenderHook.
class VisRenderHookDataObject_cl : public IVisCallbackDataObject_cl {
public:
  VisRenderHookDataObject_cl(VisCallback_cl* sender, unsigned entryConst)
      : IVisCallbackDataObject_cl(sender), m_iEntryConst(entryConst) {}
  unsigned m_iEntryConst;
};
