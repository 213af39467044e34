#pragma once

// Target of a local state: position, scale, opacity (0..1), blend time in
// seconds and smoothstep easing when `smooth` is non-zero.
struct VantelGUIStateTarget {
  float x = 0.0f;
  float y = 0.0f;
  float scale = 0.0f;
  float alpha = 0.0f;
  float blendTime = 1.0f;
  int smooth = 0;
};
