/*
 * Registers the plug-in's profiling elements once per process: a block of ids, one group, and an
 * element per Element value, with s_firstId holding the block's first id.
 */
#include "replication-plugin/VRakNetProfiling.h"

#include "engine/profiling/VProfiling.h"

int VRakNetProfiling::s_firstId = -1;

void VRakNetProfiling::createElements() {
  if (s_firstId >= 0)
    return;
  static const char* const names[ELEMENT_COUNT] = {"Process Packages", "Send full object replica",
                                                   "Send object updates", "Receive full object replica",
                                                   "Receive object updates"};
  VProfiling& profiling = Vision::GetProfiling();
  s_firstId = profiling.allocateElementIds(ELEMENT_COUNT);
  const int group = profiling.addGroup("Raknet Network");
  // Element e gets id s_firstId + e, which is what id() returns.
  for (int e = 0; e < ELEMENT_COUNT; ++e)
    profiling.addElement(group, s_firstId + e, names[e]);
}
