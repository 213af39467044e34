#pragma once
#include <cstddef>
#include <vector>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "presentation/gui/VantelActionBase.h"

// Runs actions at given times on the menu clock (Vantel::VantelCallback2).
// Entries run in the order added, so they are added in non-decreasing time;
// when the clock reaches the last entry's time the timeline stops and
// rewinds.
class VantelActionTimeline : public IVisCallbackHandler_cl {
public:
  struct Entry {
    VSmartPtr<VantelActionBase> action;
    float time = 0.0f;
  };

  VantelActionTimeline();
  ~VantelActionTimeline() override;

  std::vector<Entry> entries;
  std::size_t nextEntry = 0;
  float playTime = 0.0f;
  float timeFactor = 1.0f;
  float endTime = 0.0f;
  bool playing = false;

  void addAction(float time, VantelActionBase* action);
  void play();
  void stop() { playing = false; }
  bool isPlaying() const { return playing; }
  void setTimeFactor(float f) { timeFactor = f; }
  void clear();
  // One step of the clock (what Vantel::VantelCallback2 runs).
  void advance(float dt);

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
};
