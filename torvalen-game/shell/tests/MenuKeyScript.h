#pragma once
// A key script for a headless run of the game: taps (3 frames down) and
// typed text, one after the other, `gap` frames apart.
#include <string>
#include <vector>

class MenuKeyScript {
public:
  MenuKeyScript& tap(const char* key, int gap = 25) {
    text += std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 3) + " key " + key +
            " up\n";
    frame += gap;
    return *this;
  }
  MenuKeyScript& type(const char* typed, int gap = 25) {
    text += std::to_string(frame) + " text " + typed + "\n";
    frame += gap;
    return *this;
  }
  MenuKeyScript& wait(int frames) {
    frame += frames;
    return *this;
  }
  // Repeats the taps, `gap` frames apart, until frame `until`.
  MenuKeyScript& repeat(std::vector<const char*> keys, int gap, int until) {
    while (frame < until)
      for (const char* key : keys)
        tap(key, gap);
    return *this;
  }
  std::string text;
  int frame = 20;
};
