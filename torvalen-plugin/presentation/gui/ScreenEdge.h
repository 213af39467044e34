#pragma once

// Anchor of one coordinate of a GUI element (W, H: the current video size,
// 0 while no mode is set; the letterbox bar height from the screen manager):
//   x: 0 v, 1 W - v, 4 W / 2 + v; y: 0 v, 2 bar + v, 3 H - bar - v, 4 H / 2 + v.
// 5 means not anchored: policies that keep a coordinate of their own leave it
// alone, the others treat it like 0.
struct ScreenEdge {
  enum Enum : int {
    Absolute = 0,
    Right = 1,
    Top = 2,
    Bottom = 3,
    Center = 4,
    Unanchored = 5,
  };

  // The screen coordinate of a layout coordinate `v`; `scaled` multiplies v
  // by the screen manager's resolution factor first.
  static float anchorX(Enum edge, float v, bool scaled);
  static float anchorY(Enum edge, float v, bool scaled);
};

// Alignment of text lines about their x position.
struct TextAlignment {
  enum Enum : int { Left = 0, Center = 1, Right = 2 };
};
