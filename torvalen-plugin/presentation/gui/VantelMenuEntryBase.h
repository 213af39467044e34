#pragma once
#include "engine/core/VRefCounter.h"

// An entry of a grid menu: its cell and three flags. Entry classes give it a
// look and actions.
class VantelMenuEntryBase : public VRefCounter {
public:
  ~VantelMenuEntryBase() override = default;

  virtual void highlight() = 0;
  virtual void unHighlight() = 0;
  // Runs the entry's actions.
  virtual void select() = 0;
  virtual void hide() = 0;
  virtual void setEnabled(bool e) { enabled = e; }
  virtual bool isEnabled() { return enabled; }
  virtual void setBlocked(bool b) { blocked = b; }
  virtual bool isBlocked() { return blocked; }
  virtual void setSkipped(bool s) { skipped = s; }
  virtual bool isSkipped() { return skipped; }

  bool enabled = true;
  bool blocked = false;
  bool skipped = false;
  int cellX = -1;
  int cellY = -1;
};
