#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/VColorRef.h"

// A dialog as its XML description gives it. Format (names of elements and
// attributes are lower case; numbers are decimal, pixels of the dialog):
//
//   <dialog class="VDialog" width="600" height="300" background="20 20 40 230" font="4">
//     <control class="VTextLabel" id="TITLE" x="20" y="10" width="560" height="40" text="..."/>
//     <control class="VTextControl" id="NAME" x="20" y="60" width="300" height="40"
//              maxbytes="16" password="1"/>
//     <control class="VPushButton" id="BUTTON_OK" x="20" y="120" width="120" height="40"
//              text="OK" result="OK"/>
//   </dialog>
//
// `class` names a class registered with VGUIManager (a dialog class on the
// dialog, a control class on each control); the parser only checks that the
// name is there, the dialog host checks that it is registered. `font` is
// whatever the host's font resolver understands (a file name or a slot
// number); a control without one uses the dialog's. `text` is UTF-8,
// `result` is "OK" or "CANCEL" (the dialog result a button gives), colours
// are four numbers 0-255 (red, green, blue, alpha).
struct VDialogItemDesc {
  std::string className;
  std::string id;
  std::string text;
  std::string font;
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  // Text controls: the most bytes the text may hold, and whether it is
  // shown as stars.
  int maxBytes = VDialogItemDesc::DEFAULT_MAX_BYTES;
  bool password = false;
  // Buttons: the dialog result they give (0 none).
  int result = 0;
  VColorRef textColor{255, 255, 255, 255};
  VColorRef backColor{0, 0, 0, 0};

  static constexpr int DEFAULT_MAX_BYTES = 64;
};

struct VDialogDesc {
  std::string className;
  std::string font;
  float width = 0.0f, height = 0.0f;
  VColorRef background{0, 0, 0, 0};
  std::vector<VDialogItemDesc> items;

  static constexpr std::size_t MAX_FILE_SIZE = 64u << 10;
  static constexpr std::size_t MAX_ITEMS = 64;
  static constexpr std::size_t MAX_TEXT = 1024;
  static constexpr int MAX_BYTES_LIMIT = 1024;
  static constexpr float MAX_EXTENT = 8192.0f;
};

// Reads a description. On an error `out` is left as it was and `error` says
// what is wrong (the first problem found).
bool parseDialogDesc(std::string_view xml, VDialogDesc& out, std::string& error);
