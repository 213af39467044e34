#pragma once
#include <string>
#include <vector>

#include "engine/core/VSmartPtr.h"
#include "engine/render/VisFont_cl.h"

class IVRender2DInterface;

// On-screen text (Vision::Message): lines printed at screen positions with the
// engine's message font, drawn over the main render context.
class VisMessage_cl {
public:
  // The engine's message font.
  static constexpr const char* fontFile = "fonts/engine_message.fnt";

  // Prints printf-formatted text at (x, y) (top left, screen pixels). The
  // text shows in the next rendered frame and in `extraFrames` more.
  void Print(int extraFrames, int x, int y, const char* format, ...) __attribute__((format(printf, 5, 6)));

  // Adds the pending texts to the overlay and ages them.
  void render(IVRender2DInterface* renderer);
  void clear() { m_entries.clear(); }
  int getPendingCount() const { return int(m_entries.size()); }

  // A printed text waiting for its frames.
  struct Entry {
    int framesLeft;
    int x, y;
    std::string text;
  };
  // The pending texts in the order they were printed.
  const std::vector<Entry>& getPending() const { return m_entries; }
  // Drops the font (the renderer stops).
  void releaseFont() { m_font = nullptr; }

private:
  std::vector<Entry> m_entries;
  VSmartPtr<VisFont_cl> m_font;
  bool m_fontFailed = false;
};

namespace Vision {
extern VisMessage_cl Message;
}
