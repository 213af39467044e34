/*
 * Runs the on-screen action console one input frame at a time. update opens it on the toggle key,
 * gathers typed text into the command line, and acts on Backspace, Enter, Escape and the toggle
 * key. render draws a backdrop, the last printed lines and the prompt. Opening makes the action
 * manager's console active and turns text entry on. Closing turns text entry off at once, but
 * m_releasePending keeps the manager active until the next update. reset drops everything with no
 * such delay.
 */
#include "engine/actions/VActionConsole.h"

#include <algorithm>
#include <vector>

#include "engine/Vision.h"
#include "engine/actions/VActionManager.h"
#include "engine/input/VisKey_cl.h"
#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisMessage_cl.h"
#include "engine/video/VisVideo_cl.h"

namespace Vision {
VActionConsole Console;
}

void VActionConsole::update() {
  VActionManager* manager = Vision::GetActionManager();
  // A close in the previous frame deactivates the manager's console only now, so the key that
  // closed it was no game key in that frame.
  if (m_releasePending) {
    m_releasePending = false;
    if (manager && !m_open)
      manager->SetConsoleActive(false);
  }
  // With the manager missing or disabled, an open console closes and no key is read.
  if (!manager || !manager->IsEnabled()) {
    if (m_open)
      close();
    return;
  }
  const std::vector<unsigned>& presses = Vision::Key.GetPressedKeys();
  if (!m_open) {
    // The character the toggle key types in this frame is not part of the
    // line: the line starts empty.
    if (std::find(presses.begin(), presses.end(), TOGGLE_KEY) != presses.end())
      open();
    return;
  }
  // Text first, then the keys: a line typed and sent within one frame runs
  // whole.
  const std::string& typed = Vision::Key.GetTypedText();
  for (std::size_t i = 0; i < typed.size();) {
    const unsigned char lead = static_cast<unsigned char>(typed[i]);
    // Byte length of the UTF-8 character, read from its lead byte: 0xC3 gives 2, 0xE2 gives 3 and
    // 0xF0 gives 4. A stray continuation byte counts as 1.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A character cut off at the end of the text is clipped to what is left, so i never runs past
    // the end.
    length = std::min(length, typed.size() - i);
    const char c = typed[i];
    // The toggle key's own characters stay out; line breaks come as Enter.
    const bool skip = length == 1 && (c == '`' || c == '^' || c == '\n' || c == '\r' || c == '\t');
    // Whole characters only, within the limit.
    if (!skip && m_line.size() + length <= MAX_LINE_BYTES)
      m_line.append(typed, i, length);
    i += length;
  }
  // Keys are handled in the order they were pressed. A close returns at once, so any keys after it
  // in the same frame are dropped.
  for (unsigned key : presses) {
    if (key == TOGGLE_KEY || key == ESCAPE_KEY) {
      close();
      return;
    }
    if (key == BACKSPACE_KEY)
      eraseLastCharacter();
    else if (key == ENTER_KEY || key == KEYPAD_ENTER_KEY)
      runLine();
  }
}

void VActionConsole::open() {
  m_open = true;
  // Clearing a pending release here keeps a close followed by an open in the next frame from
  // deactivating the manager behind an open console.
  m_releasePending = false;
  m_line.clear();
  Vision::GetActionManager()->SetConsoleActive(true);
  Vision::Key.setTextEntry(true);
}

void VActionConsole::close() {
  m_open = false;
  m_line.clear();
  // The manager stays active until the next update releases it.
  m_releasePending = true;
  Vision::Key.setTextEntry(false);
}

// Unlike close, nothing is deferred here: the manager goes inactive now. Text entry is switched
// off only if the open console had switched it on.
void VActionConsole::reset() {
  if (m_open)
    Vision::Key.setTextEntry(false);
  m_open = false;
  m_releasePending = false;
  m_line.clear();
  if (VActionManager* manager = Vision::GetActionManager())
    manager->SetConsoleActive(false);
}

void VActionConsole::eraseLastCharacter() {
  // Back over the continuation bytes to the character's first byte.
  while (!m_line.empty() && (static_cast<unsigned char>(m_line.back()) & 0xC0) == 0x80)
    m_line.pop_back();
  if (!m_line.empty())
    m_line.pop_back();
}

void VActionConsole::runLine() {
  // The line is copied and cleared before the command runs, so the prompt starts empty whatever
  // the command does.
  const std::string line = m_line;
  m_line.clear();
  // A line of only spaces and tabs runs nothing and prints nothing.
  if (line.find_first_not_of(" \t") == std::string::npos)
    return;
  VActionManager* manager = Vision::GetActionManager();
  manager->Print("> %s", line.c_str());
  const std::size_t start = line.find_first_not_of(" \t");
  // The first word, up to a space or tab. With no such character, find_first_of gives npos and
  // substr takes the rest of the line.
  const std::string command = line.substr(start, line.find_first_of(" \t", start) - start);
  // Unknown commands are reported by the manager; a known one that refused
  // its arguments is reported here.
  if (!manager->Execute(line.c_str()) && manager->findAction(command.c_str()))
    manager->Print("%s failed", command.c_str());
}

void VActionConsole::render(IVRender2DInterface* renderer) {
  if (!m_open || !renderer)
    return;
  // The font load is tried only once. After a failure, m_fontFailed stops retries and only the
  // backdrop is drawn.
  if (!m_font && !m_fontFailed) {
    m_font = Vision::Fonts.LoadFont(VisMessage_cl::fontFile);
    m_fontFailed = !m_font;
  }
  // Without a font, a line height of 16 still sizes the backdrop.
  const float lineHeight = m_font ? std::max(1.0f, m_font->GetFontHeight()) : 16.0f;
  const float width = float(std::max(1, Vision::Video.GetXRes()));
  const float margin = 8.0f;
  // Room for SHOWN_LINES output lines plus the prompt, with a margin above, between and below.
  // With 16-high lines that is 13 * 16 + 24 = 232.
  const float height = float(SHOWN_LINES + 1) * lineHeight + 3.0f * margin;
  VSimpleRenderState_t state(VIS_TRANSP_ALPHA, RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE);
  renderer->DrawSolidQuad(hkvVec2(0.0f, 0.0f), hkvVec2(width, height), VColorRef(10, 12, 20, 210), state);
  // A 2-unit bar along the backdrop's lower edge.
  renderer->DrawSolidQuad(hkvVec2(0.0f, height), hkvVec2(width, height + 2.0f), VColorRef(120, 160, 220, 255),
                          state);
  if (!m_font)
    return;
  // The last printed lines, oldest at the top.
  std::vector<std::string> lines;
  for (const std::string& printed : Vision::GetActionManager()->getOutput()) {
    std::size_t begin = 0;
    // Each printed entry is split at newlines, so one entry can fill several shown lines. A
    // trailing newline yields an empty line.
    for (;;) {
      const std::size_t end = printed.find('\n', begin);
      lines.push_back(printed.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
      if (end == std::string::npos)
        break;
      begin = end + 1;
    }
  }
  const std::size_t first = lines.size() > std::size_t(SHOWN_LINES) ? lines.size() - SHOWN_LINES : 0;
  // Fewer lines sit at the bottom, just above the prompt: with 3 lines, the first starts 9 line
  // heights below the top margin.
  float y = margin + float(SHOWN_LINES - int(lines.size() - first)) * lineHeight;
  for (std::size_t i = first; i < lines.size(); ++i, y += lineHeight)
    renderer->drawText(m_font, hkvVec2(margin, y), lines[i].c_str(), VColorRef(200, 205, 215, 255), state,
                       1.0f, nullptr);
  // The underscore marks the cursor at the end of the line.
  const std::string prompt = "> " + m_line + "_";
  renderer->drawText(m_font, hkvVec2(margin, 2.0f * margin + float(SHOWN_LINES) * lineHeight), prompt.c_str(),
                     VColorRef(255, 255, 255, 255), state, 1.0f, nullptr);
}
