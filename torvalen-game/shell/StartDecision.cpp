/*
 * Maps the "start" setting to a choice by exact, case-sensitive comparison; a null start acts as
 * empty, and only an unmatched start looks for "connect_lobby" anywhere in the command line.
 */
#include "shell/StartDecision.h"

#include <cstring>

StartDecision::Choice StartDecision::decide(const char* start, const char* commandLine) {
  start = start ? start : "";
  if (std::strcmp(start, "level") == 0)
    return Choice::Level;
  if (std::strcmp(start, "menu") == 0)
    return Choice::Menu;
  if (std::strcmp(start, "shop") == 0)
    return Choice::Shop;
  if (std::strcmp(start, "cutscene") == 0)
    return Choice::Cutscene;
  if (std::strcmp(start, "coop") == 0)
    return Choice::Coop;
  if (commandLine && std::strstr(commandLine, "connect_lobby"))
    return Choice::ConnectLobby;
  return Choice::Intro;
}
