#pragma once
// A key script for a headless run of the game: taps (3 frames down), typed
// text and waits for a logged message, one after the other, `gap` frames
// apart. A wait holds the script until the game logs a message with its
// text, so a key that depends on another machine (a session in the list, a
// joined player) comes only once the screen shows what it is meant for.
#include <string>
#include <vector>

// What the game logs once a screen takes the keys a script presses there:
// a script waits for these lines rather than counting frames across a load.
namespace shown {
constexpr const char* MainMenu = "MainMenu: the main menu shows";
// The loading screen's continue, once the level has loaded.
constexpr const char* Continue = "VantelLoadingScreen: loaded, continue shows";
// The shopkeeper's speech box and its confirm.
constexpr const char* Greeting = "VeverTheShopkeeper: the shopkeeper's greeting shows";
constexpr const char* ShopHelp = "VeverTheShopkeeper: the shopkeeper's shop help shows";
// The hub's row: bistro, garage, map, main menu.
constexpr const char* ChillOutArea = "ShopKeeperLevelMenu: the chill-out area's entries show";
constexpr const char* Map = "TorvalenWorldMapScreen: the map shows";
// The credits leave at a key.
constexpr const char* Credits = "Credits: shown";
// The multiplayer join screen's list, buttons and name field (LAN or online).
constexpr const char* JoinScreen = "MultiplayerMenu: the join screen shows";
} // namespace shown

class MenuKeyScript {
public:
  // The lines of one tap at `frame`: the key down, `held` frames later up.
  static std::string tapAt(int frame, const char* key, int held = 3) {
    return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + held) + " key " + key +
           " up\n";
  }
  MenuKeyScript& tap(const char* key, int gap = 25) {
    text += tapAt(frame, key);
    frame += gap;
    return *this;
  }
  MenuKeyScript& taps(const char* key, int n, int gap = 25) {
    for (int i = 0; i < n; ++i)
      tap(key, gap);
    return *this;
  }
  // A key that types, pressed as a player presses it: its text comes in the
  // frame the key goes down (the system sends both at once).
  MenuKeyScript& press(const char* key, const char* typed, int gap = 25) {
    const std::string tapped = tapAt(frame, key);
    const std::size_t down = tapped.find('\n') + 1;
    text += tapped.substr(0, down) + std::to_string(frame) + " text " + escaped(typed) + "\n" +
            tapped.substr(down);
    frame += gap;
    return *this;
  }
  MenuKeyScript& type(const char* typed, int gap = 25) {
    text += std::to_string(frame) + " text " + escaped(typed) + "\n";
    frame += gap;
    return *this;
  }
  // Holds the script until the game logs a message that contains `message`
  // (after the one that ended the previous wait); the next step comes `gap`
  // frames later.
  MenuKeyScript& waitFor(const char* message, int gap = 20) {
    text += std::to_string(frame) + " wait " + escaped(message) + "\n";
    frame += gap;
    return *this;
  }
  // The window closed by its button or the desktop (Alt+F4 in most).
  MenuKeyScript& closeWindow(int gap = 20) {
    text += std::to_string(frame) + " window close\n";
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

private:
  // The script's escapes: a space at either end, '#' and '\'.
  static std::string escaped(const std::string& plain) {
    std::string out;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const char c = plain[i];
      if (c == '#')
        out += "\\h";
      else if (c == '\\')
        out += "\\\\";
      else if (c == ' ' && (i == 0 || i + 1 == plain.size()))
        out += "\\s";
      else
        out += c;
    }
    return out;
  }
};
