/*
 * The base command fails by default. Print formats the message once and hands it to the engine's
 * action manager.
 */
#include "engine/actions/VAction.h"

#include <cstdarg>

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/core/VModule.h"
#include "engine/core/VString.h"

VTYPE_IMPLEMENT(VAction, VTypedObject, &gEngineModule)

VBool VAction::execute(VArgList&) { return FALSE; }

void VAction::Print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  VString s;
  s.FormatV(fmt, args);
  va_end(args);
  // The "%s" keeps a percent sign in the message from being read as a format a second time.
  Vision::GetActionManager()->Print("%s", s.AsChar());
}
