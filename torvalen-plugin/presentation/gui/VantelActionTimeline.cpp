/*
 * Each VantelCallback2 step advances playTime by the menu time step times timeFactor and runs
 * every entry whose time has been reached. The timeline stops and rewinds once playTime reaches
 * the last entry's time.
 */
#include "presentation/gui/VantelActionTimeline.h"

#include "framework/VantelEvents.h"
#include "presentation/gui/GUITime.h"

VantelActionTimeline::VantelActionTimeline() {
  Vantel::VantelCallback2.RegisterCallback(this);
}

VantelActionTimeline::~VantelActionTimeline() {
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelActionTimeline::addAction(float time, VantelActionBase* action) {
  entries.push_back({action, time});
  // endTime becomes the most recently added time, which is the largest when entries are added in
  // time order; adding also rewinds nextEntry.
  endTime = time;
  nextEntry = 0;
}

void VantelActionTimeline::play() {
  playing = true;
  playTime = 0.0f;
  nextEntry = 0;
}

void VantelActionTimeline::clear() {
  entries.clear();
  nextEntry = 0;
  endTime = 0.0f;
  playTime = 0.0f;
  playing = false;
}

void VantelActionTimeline::advance(float dt) {
  if (!playing)
    return;
  playTime += dt * timeFactor;
  while (nextEntry < entries.size() && entries[nextEntry].time <= playTime) {
    // Hold the action: running it may clear the timeline.
    VSmartPtr<VantelActionBase> action = entries[nextEntry].action;
    ++nextEntry;
    if (action)
      action->executeAction();
    // An action that stopped or cleared the timeline ends this step at once.
    if (!playing)
      return;
  }
  if (playTime >= endTime) {
    playing = false;
    playTime = 0.0f;
  }
}

void VantelActionTimeline::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelCallback2)
    advance(menuTimeDifference());
}
