#pragma once

// One placement of a plate button: where it stands (1920 x 1080 reference
// pixels, before edge anchoring), how opaque it is, how long the blend into
// it takes and whether the button can be pressed there. The index of a
// record in the button's list is its local state.
struct ButtonState {
  float x = 0.0f;
  float y = 0.0f;
  float alpha = 0.0f;
  float blendTime = 0.0f;
  int cubic = 0;  // ease with 3f^2 - 2f^3 instead of linearly
  int active = 0; // pressable, and kept on the frame callback
};

// The plate a button is drawn on; also sets where label and icon sit.
struct ButtonPlateType {
  enum Enum : int {
    Short = 0,
    Medium = 1,
    Large = 2,
    ShortLeft = 3,
    MediumLeft = 4,
    LargeLeft = 5,
    Single = 6,
    Invisible = 7, // never drawn, 64 x 64, still clickable
    Count = 8,
  };
};
