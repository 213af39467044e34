/*
 * Queues formatted texts, each with a frame count. render draws every pending text in white with
 * the message font, loaded on first use, then counts each entry down and drops those that reach
 * zero.
 */
#include "engine/render/VisMessage_cl.h"

#include <algorithm>
#include <cstdarg>

#include "engine/core/VString.h"
#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VisFontResourceManager_cl.h"

namespace Vision {
VisMessage_cl Message;
}

void VisMessage_cl::Print(int extraFrames, int x, int y, const char* format, ...) {
  VString text;
  if (format) {
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
  }
  // A null format prints an empty text. framesLeft is extraFrames + 1, with negative values
  // treated as 0, so extraFrames 2 shows in three render calls.
  m_entries.push_back({std::max(0, extraFrames) + 1, x, y, text.str()});
}

void VisMessage_cl::render(IVRender2DInterface* renderer) {
  if (m_entries.empty() || !renderer)
    return;
  // The font is loaded on first use, and a failure is remembered so the load is not retried every
  // frame.
  if (!m_font && !m_fontFailed) {
    m_font = Vision::Fonts.LoadFont(fontFile);
    m_fontFailed = !m_font;
  }
  VSimpleRenderState_t state(VIS_TRANSP_ALPHA, RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE);
  for (Entry& e : m_entries)
    renderer->drawText(m_font, hkvVec2(float(e.x), float(e.y)), e.text.c_str(), VColorRef(255, 255, 255, 255),
                       state, 1.0f, nullptr);
  for (Entry& e : m_entries)
    --e.framesLeft;
  m_entries.erase(
      std::remove_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.framesLeft <= 0; }),
      m_entries.end());
}
