/*
 * Implements dialog items and the dialog that holds them. A VDialog is built from a parsed
 * description: each control is created by class name and configured, then parented and added. Keys
 * and typed text reach the dialog, which handles Tab and Escape itself and passes the rest to its
 * focus item. Painting runs from the dialog through its items in list order, each placed by the
 * dialog's position and scale and faded when disabled. Ticks advance every item's clock, which
 * drives the text field's caret, and text fields keep their text valid UTF-8 within a byte cap,
 * reporting player edits to the dialog.
 */
#include "engine/gui/VDialog.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/VGUIManager.h"
#include "engine/gui/VUtf8.h"
#include "engine/render/IVRender2DInterface.h"
#include "engine/render/VisFont_cl.h"

namespace {
// Alpha-blended, two-sided, no depth writes, filtered: one state for every solid quad the items
// fill.
const VSimpleRenderState_t kAlphaState{
    VIS_TRANSP_ALPHA, RENDERSTATEFLAG_DOUBLESIDED | RENDERSTATEFLAG_NODEPTHWRITE | RENDERSTATEFLAG_FILTERING};

// Scales the colour's own alpha by a factor clamped to 0..1 and rounds; e.g. a=230 at
// kDisabledAlpha 0.4 gives 92.
VColorRef faded(VColorRef c, float alpha) {
  const float a = std::clamp(alpha, 0.0f, 1.0f) * static_cast<float>(c.a);
  c.a = static_cast<std::uint8_t>(std::lround(a));
  return c;
}

// How long the caret shows and hides, in seconds.
constexpr float kCaretPeriod = 0.5f;
// Disabled items are drawn at this share of their alpha.
constexpr float kDisabledAlpha = 0.4f;
} // namespace

// --- VWindowBase ---------------------------------------------------------------------

void VWindowBase::configure(const VDialogItemDesc& desc) {
  // The id is whatever the manager maps the description's name to, so VDialog::FindItem(name)
  // later maps the same name to the same id.
  m_id = VGUIManager::GetID(desc.id.c_str());
  m_x = desc.x;
  m_y = desc.y;
  m_width = desc.width;
  m_height = desc.height;
  font = desc.font;
  textColor = desc.textColor;
  backColor = desc.backColor;
  // SetText is virtual and runs last, so a text control applies its byte cap here; that is why
  // VTextControl::configure sets m_maxBytes before calling this.
  SetText(desc.text.c_str());
}

VRectanglef VWindowBase::GetScreenRect() const {
  // An item in a dialog is placed and scaled by the dialog; only an item without a parent uses its
  // own coordinates directly.
  if (m_parent)
    return m_parent->GetItemRect(*this);
  return {m_x, m_y, m_x + m_width, m_y + m_height};
}

bool VWindowBase::IsEnabled() const {
  if (!IsStatusSet(VItemStatus::Enabled) || !IsStatusSet(VItemStatus::Visible))
    return false;
  // Walks up the parents, so disabling or hiding a dialog disables all its items without touching
  // their own flags.
  return !m_parent || m_parent->IsEnabled();
}

void VWindowBase::OnKeyPressed(int, int) {}
void VWindowBase::OnCharTyped(const char*) {}

void VWindowBase::OnTick(float seconds) {
  m_time += seconds;
  // Wrapping by the caret's full cycle keeps the caret's phase while keeping the clock small, so
  // small tick times still add to it precisely.
  if (m_time > 3600.0f)
    m_time = std::fmod(m_time, 2.0f * kCaretPeriod);
}

void VWindowBase::OnPaint(VGraphicsInfo&) {}

void VWindowBase::fill(VGraphicsInfo& graphics, const VRectanglef& rect, VColorRef colour,
                       float alphaScale) const {
  const VColorRef c = faded(colour, alphaScale * graphics.alpha);
  // A fully transparent result draws nothing, which also skips items whose backColor is left at
  // its default alpha of 0.
  if (c.a == 0)
    return;
  graphics.renderer.DrawSolidQuad(rect.m_vMin, rect.m_vMax, c, kAlphaState);
}

void VWindowBase::printText(VGraphicsInfo& graphics, const VRectanglef& rect, const std::string& text,
                            bool centred, float alphaScale) const {
  if (text.empty() || !graphics.font)
    return;
  // The font is looked up by the item's font name through the paint's callback; a missing callback
  // or font prints nothing.
  VisFont_cl* f = graphics.font(font);
  if (!f)
    return;
  VRectanglef size;
  if (!f->GetTextDimension(text.c_str(), size))
    return;
  // A text taller than the item is scaled down to fit it, and so is one
  // wider than the item less its margins (a long name typed into a
  // field): all of it shows, the caret at its end.
  float scale = 1.0f;
  // Example: a 100x20 rect and a 200x40 text: the height gives 0.5, room is 100 - 8 = 92, and the
  // width 100 > 92 scales again to 92/200 = 0.46, so the text fits both ways.
  if (size.GetSizeY() > rect.GetSizeY() && size.GetSizeY() > 0.0f)
    scale = rect.GetSizeY() / size.GetSizeY();
  const float room = rect.GetSizeX() - 16.0f * scale;
  if (size.GetSizeX() * scale > room && room > 0.0f)
    scale = room / size.GetSizeX();
  const float w = size.GetSizeX() * scale;
  const float h = size.GetSizeY() * scale;
  // The left margin of 8 scales with the text and is half of the 16 reserved in room.
  float x = rect.m_vMin.x + 8.0f * scale;
  if (centred)
    x = rect.m_vMin.x + (rect.GetSizeX() - w) * 0.5f;
  const float y = rect.m_vMin.y + (rect.GetSizeY() - h) * 0.5f;
  f->PrintText(&graphics.renderer, hkvVec2(x, y), text.c_str(), faded(textColor, alphaScale * graphics.alpha),
               f->GetDefaultRenderState(), scale, &rect);
}

// --- VTextLabel ---------------------------------------------------------------------

void VTextLabel::OnPaint(VGraphicsInfo& graphics) {
  if (!IsStatusSet(VItemStatus::Visible))
    return;
  const VRectanglef rect = GetScreenRect();
  // IsEnabled covers a disabled dialog too, so a whole disabled dialog draws its items at 40%.
  const float alpha = IsEnabled() ? 1.0f : kDisabledAlpha;
  fill(graphics, rect, backColor, alpha);
  printText(graphics, rect, m_text, false, alpha);
}

// --- VTextControl -------------------------------------------------------------------

void VTextControl::configure(const VDialogItemDesc& desc) {
  m_maxBytes = desc.maxBytes;
  m_password = desc.password;
  VWindowBase::configure(desc);
}

void VTextControl::SetMaxBytes(int maxBytes) {
  // Clamped to at least 1, and the current text is cut again so it never exceeds a lowered cap.
  m_maxBytes = std::max(1, maxBytes);
  SetText(m_text.c_str());
}

void VTextControl::SetText(const char* text) {
  std::string value = text ? text : "";
  // Text from elsewhere (settings, the other machine) may be anything: the
  // field keeps its well-formed start, cut to what it holds.
  std::string_view valid = value;
  // good counts the bytes of whole valid characters from the start; the first undecodable sequence
  // ends the text, so "ab", a stray byte, then "c" keeps "ab".
  std::size_t good = 0;
  while (good < valid.size()) {
    char32_t c = 0;
    const std::size_t n = VUtf8::decode(valid.substr(good), c);
    if (n == 0)
      break;
    good += n;
  }
  // The valid start is then cut to at most m_maxBytes bytes.
  m_text.assign(VUtf8::prefix(valid.substr(0, good), static_cast<std::size_t>(m_maxBytes)));
}

void VTextControl::valueChanged() {
  // Without a dialog there is no one to notify; the edit has still happened.
  if (!m_parent)
    return;
  VItemValueChangedEvent event;
  event.item = this;
  m_parent->OnValueChanged(&event);
}

void VTextControl::OnKeyPressed(int key, int) {
  if (!IsEnabled())
    return;
  // Only Backspace edits; popBack takes the whole last character, and a change is reported only
  // when something was removed.
  if (key == VGUIKey::Backspace && !m_text.empty()) {
    VUtf8::popBack(m_text);
    valueChanged();
  }
}

void VTextControl::OnCharTyped(const char* text) {
  if (!IsEnabled() || !text)
    return;
  std::string_view rest = text;
  bool changed = false;
  while (!rest.empty()) {
    char32_t c = 0;
    std::size_t n = VUtf8::decode(rest, c);
    // An undecodable byte is dropped alone and decoding resumes at the next byte, so one bad byte
    // doesn't lose the rest of the typed text.
    if (n == 0) {
      rest.remove_prefix(1);
      continue;
    }
    const std::string_view character = rest.substr(0, n);
    rest.remove_prefix(n);
    // Drops C0 controls, DEL and C1 controls (0x7F to 0x9F), such as a tab or newline delivered as
    // text.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
      continue;
    if (characterFilter && !characterFilter(c))
      continue;
    // Stops at the first character that doesn't fit rather than skipping it, so a later, shorter
    // character isn't appended out of order; with a cap of 4 and "abc", a two-byte "é" ends the
    // input.
    if (m_text.size() + character.size() > static_cast<std::size_t>(m_maxBytes))
      break;
    m_text.append(character);
    changed = true;
  }
  // One notification for the whole string, not one per character.
  if (changed)
    valueChanged();
}

void VTextControl::OnPaint(VGraphicsInfo& graphics) {
  if (!IsStatusSet(VItemStatus::Visible))
    return;
  const VRectanglef rect = GetScreenRect();
  const float alpha = IsEnabled() ? 1.0f : kDisabledAlpha;
  fill(graphics, rect, backColor, alpha);
  // A frame, brighter while the field has the focus.
  const VColorRef frame = m_hasFocus ? VColorRef(250, 200, 60, 255) : VColorRef(120, 120, 160, 255);
  // The frame is 2 pixels thick, drawn as four strips along the inner edges.
  const float t = 2.0f;
  fill(graphics, {rect.m_vMin.x, rect.m_vMin.y, rect.m_vMax.x, rect.m_vMin.y + t}, frame, alpha);
  fill(graphics, {rect.m_vMin.x, rect.m_vMax.y - t, rect.m_vMax.x, rect.m_vMax.y}, frame, alpha);
  fill(graphics, {rect.m_vMin.x, rect.m_vMin.y, rect.m_vMin.x + t, rect.m_vMax.y}, frame, alpha);
  fill(graphics, {rect.m_vMax.x - t, rect.m_vMin.y, rect.m_vMax.x, rect.m_vMax.y}, frame, alpha);
  std::string shown;
  // One star per character, not per byte; an undecodable byte counts as one, and advancing by 1
  // when n is 0 keeps the loop finite.
  if (m_password) {
    std::string_view rest = m_text;
    while (!rest.empty()) {
      char32_t c = 0;
      const std::size_t n = VUtf8::decode(rest, c);
      rest.remove_prefix(n ? n : 1);
      shown += '*';
    }
  } else {
    shown = m_text;
  }
  // With the 0.5 s period the caret shows in the first half of each second of the clock; unfocused
  // or disabled fields never show it.
  const bool caret = m_hasFocus && IsEnabled() && std::fmod(m_time, 2.0f * kCaretPeriod) < kCaretPeriod;
  // Appended after the masking, so the caret itself is never starred.
  if (caret)
    shown += '|';
  printText(graphics, rect, shown, false, alpha);
}

// --- VPushButton --------------------------------------------------------------------

void VPushButton::configure(const VDialogItemDesc& desc) {
  m_result = desc.result;
  VWindowBase::configure(desc);
}

void VPushButton::OnKeyPressed(int key, int) {
  // Enter reports a click only when enabled and inside a dialog; the dialog decides focus and
  // result.
  if (key != VGUIKey::Enter || !IsEnabled() || !m_parent)
    return;
  VMenuEventDataObject event;
  event.context = m_parent->GetContext();
  event.dialog = m_parent;
  event.item = this;
  m_parent->OnItemClicked(&event);
}

void VPushButton::OnPaint(VGraphicsInfo& graphics) {
  if (!IsStatusSet(VItemStatus::Visible))
    return;
  const VRectanglef rect = GetScreenRect();
  const float alpha = IsEnabled() ? 1.0f : kDisabledAlpha;
  // A button with a transparent background gets a default dark blue fill so it is always visible.
  const VColorRef back = backColor.a ? backColor : VColorRef(40, 40, 110, 230);
  fill(graphics, rect, m_hasFocus ? VColorRef(250, 200, 60, 255) : back, alpha);
  const float inset = 3.0f;
  // With the focus the highlight fills the whole rect and the normal background is drawn 3 pixels
  // inside it, leaving a highlight frame.
  if (m_hasFocus)
    fill(graphics,
         {rect.m_vMin.x + inset, rect.m_vMin.y + inset, rect.m_vMax.x - inset, rect.m_vMax.y - inset}, back,
         alpha);
  printText(graphics, rect, m_text, true, alpha);
}

// --- VMenuItemCollection ------------------------------------------------------------

VWindowBase* VMenuItemCollection::FindItem(int id) const {
  // Id 0 never matches, so a name the manager maps to 0 finds nothing.
  if (id == 0)
    return nullptr;
  for (const auto& item : m_items)
    if (item->GetID() == id)
      return item.GetPtr();
  return nullptr;
}

// --- VDialog ------------------------------------------------------------------------

bool VDialog::build(const VDialogDesc& desc, std::string& error) {
  // Every item is created and configured before the dialog is touched: a failing control leaves
  // the dialog's size, colours and items as they were.
  std::vector<VSmartPtr<VWindowBase>> built;
  for (const VDialogItemDesc& itemDesc : desc.items) {
    VSmartPtr<VWindowBase> item =
        VGUIManager::createObject(itemDesc.className.c_str(), VGUIManager::Kind::Control);
    if (!item) {
      error = "control '" + itemDesc.id + "' names the class '" + itemDesc.className +
              "', which is no control class";
      return false;
    }
    item->configure(itemDesc);
    built.push_back(item);
  }
  SetSize(desc.width, desc.height);
  font = desc.font;
  backColor = desc.background;
  // The parent is set before the item joins, so it is already placed through this dialog.
  for (auto& item : built) {
    item->SetParent(this);
    m_items.Add(item.GetPtr());
  }
  return true;
}

VWindowBase* VDialog::FindItem(const char* name) const {
  return m_items.FindItem(VGUIManager::GetID(name));
}

void VDialog::SetFocusItem(VWindowBase* item) {
  // Refuses items of other dialogs and items that cannot take focus or are disabled; null passes
  // through to clear the focus.
  if (item && (item->GetParent() != this || !item->CanTakeFocus() || !item->IsEnabled()))
    return;
  // The same item again triggers no callbacks, so focus gain and loss are never repeated.
  if (item == m_focus.GetPtr())
    return;
  // The old item is held while m_focus changes, and both callbacks run afterwards, so each sees
  // the new focus.
  VSmartPtr<VWindowBase> old = m_focus;
  m_focus = item;
  if (old)
    old->OnSetFocus(false);
  if (item)
    item->OnSetFocus(true);
}

void VDialog::OnItemClicked(VMenuEventDataObject* event) {
  if (!event || !event->item || event->item->GetParent() != this || !event->item->IsEnabled())
    return;
  // A click moves the focus only to items that can take it; clicking a label leaves the focus
  // where it is.
  if (event->item->CanTakeFocus())
    SetFocusItem(event->item);
  // A result of 0 means none; a non-zero one is set as the dialog's result.
  if (auto* button = dynamic_cast<VPushButton*>(event->item))
    if (button->GetDialogResult() != 0)
      SetDialogResult(button->GetDialogResult());
}

void VDialog::moveFocus(int step) {
  const int n = m_items.Count();
  if (n == 0)
    return;
  // start stays -1 when no item has the focus.
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (m_items.GetAt(i) == m_focus.GetPtr())
      start = i;
  for (int k = 1; k <= n; ++k) {
    // Without a focus, Tab starts at the first item and Shift+Tab at the last; otherwise the
    // double modulo keeps negative steps in range: n=3, start=0, step=-1, k=1 gives (-1 % 3 + 3) %
    // 3 = 2. At k=n the current item is tried last, so a lone focusable item keeps the focus.
    int i = start < 0 ? (step > 0 ? k - 1 : n - k) : ((start + step * k) % n + n) % n;
    VWindowBase* item = m_items.GetAt(i);
    if (item->CanTakeFocus() && item->IsEnabled()) {
      SetFocusItem(item);
      return;
    }
  }
}

void VDialog::OnKeyPressed(int key, int modifiers) {
  if (!IsEnabled())
    return;
  if (key == VGUIKey::Tab) {
    moveFocus((modifiers & VGUIKey::Shift) ? -1 : 1);
    return;
  }
  // Escape gives the result of the first enabled cancel button; with none it falls through to the
  // focus item like any other key.
  if (key == VGUIKey::Escape) {
    for (int i = 0; i < m_items.Count(); ++i)
      if (auto* button = dynamic_cast<VPushButton*>(m_items.GetAt(i)))
        if (button->GetDialogResult() == VGUIManager::ID_CANCEL && button->IsEnabled()) {
          SetDialogResult(VGUIManager::ID_CANCEL);
          return;
        }
  }
  // Enter, Backspace and other keys reach the focus item here.
  if (VWindowBase* focus = m_focus.GetPtr())
    focus->OnKeyPressed(key, modifiers);
}

void VDialog::OnCharTyped(const char* text) {
  if (!IsEnabled())
    return;
  if (VWindowBase* focus = m_focus.GetPtr())
    focus->OnCharTyped(text);
}

void VDialog::OnSetFocus(bool focus) {
  VWindowBase::OnSetFocus(focus);
}

void VDialog::OnTick(float seconds) {
  VWindowBase::OnTick(seconds);
  // A focus item that became disabled lets go of the focus.
  if (m_focus && !m_focus->IsEnabled())
    SetFocusItem(nullptr);
  // Items tick after the focus check, each with the same elapsed time.
  for (int i = 0; i < m_items.Count(); ++i)
    m_items.GetAt(i)->OnTick(seconds);
}

VRectanglef VDialog::GetScreenRect() const {
  // The dialog's own position is not scaled, only its size, matching GetItemRect.
  return {m_x, m_y, m_x + m_width * m_scale, m_y + m_height * m_scale};
}

VRectanglef VDialog::GetItemRect(const VWindowBase& item) const {
  // Example: a dialog at x=100 with scale 2 places an item at x=10, width 50, from 120 to 220.
  const float x = m_x + item.GetX() * m_scale;
  const float y = m_y + item.GetY() * m_scale;
  return {x, y, x + item.GetWidth() * m_scale, y + item.GetHeight() * m_scale};
}

VWindowBase* VDialog::itemAt(float x, float y) const {
  // Searches last to first, so where items overlap, the one painted last (on top) is found.
  for (int i = m_items.Count() - 1; i >= 0; --i) {
    VWindowBase* item = m_items.GetAt(i);
    if (item->IsStatusSet(VItemStatus::Visible) && item->GetScreenRect().IsInside(x, y))
      return item;
  }
  return nullptr;
}

void VDialog::OnPaint(VGraphicsInfo& graphics) {
  if (!IsStatusSet(VItemStatus::Visible))
    return;
  // The dialog's background is drawn without its own disabled fading, then the items in list
  // order.
  fill(graphics, GetScreenRect(), backColor, 1.0f);
  for (int i = 0; i < m_items.Count(); ++i)
    m_items.GetAt(i)->OnPaint(graphics);
}
