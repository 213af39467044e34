#pragma once

// Options of one input-map mapping.
struct VInputOptions {
  // The mapping reports its value only in the input frame in which the
  // control becomes active (passes its dead zone), 0 while it stays active.
  bool m_bSingleHit = false;

  static VInputOptions SingleHit() {
    VInputOptions o;
    o.m_bSingleHit = true;
    return o;
  }
};
