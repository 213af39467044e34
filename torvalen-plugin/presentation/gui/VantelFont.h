#pragma once

// Font slots of the font manager (0 to 6). 8 means no font for the text
// templates; the word-wrapping provider takes 7 as "do not wrap".
struct VantelFont {
  enum Enum : int {
    Font32 = 0,
    Font42 = 1,
    Font58 = 2,
    Large = 3,
    Huge = 4,
    Medium = 5,
    Small = 6,
    NoWrap = 7,
    NoFont = 8,
    SlotCount = 7,
  };
};
