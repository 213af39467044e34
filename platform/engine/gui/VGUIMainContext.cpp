/*
 * Hosts the open dialogs in one list ordered back to front, with the last entry as the front one,
 * and routes each frame of input to them. OnTickFunction reads the keyboard and mouse. It hands
 * keys and typed text through handleKey and handleText to GetFocusDialog (the newest modal dialog,
 * else the front one), and a fresh left press to handleClick. It then ticks every dialog and
 * closes the ones that have a result. Dialogs are built by show, from a description that showFile
 * reads or that a caller passes in. Each holds a pointer back to the host, set when shown and
 * cleared when closed or when the host is destroyed.
 */
#include "engine/gui/VGUIMainContext.h"

#include <algorithm>

#include "engine/Vision.h"
#include "engine/file/VFileLimits.h"
#include "engine/file/VisFile_cl.h"
#include "engine/gui/VGUIManager.h"
#include "engine/input/VMousePC.h"
#include "engine/input/VisKey_cl.h"
#include "engine/render/VisFontResourceManager_cl.h"
#include "engine/render/VisFont_cl.h"

VGUIMainContext::VGUIMainContext() {
  // The default resolver treats a font name as a file name for the engine's font manager; an empty
  // name yields null without asking the manager.
  fontResolver = [](const std::string& name) -> VisFont_cl* {
    if (name.empty())
      return nullptr;
    // The manager shares the font with everyone who loaded it; a font
    // nobody else holds stays until the next purge.
    return Vision::Fonts.LoadFont(name.c_str());
  };
}

VGUIMainContext::~VGUIMainContext() {
  // Dialogs can outlive the host through references held elsewhere, so each one loses its pointer
  // back to the host here.
  for (auto& dialog : m_dialogs)
    dialog->SetContext(nullptr);
}

void VGUIMainContext::SetActivate(bool active) {
  // Samples the button on activation so that a press already held then is not taken as a new
  // click, since the tick only clicks on a press edge.
  if (active && !m_active)
    m_leftDown = Vision::Mouse.IsLeftButtonPressed();
  m_active = active;
}

VDialog* VGUIMainContext::ShowDialog(const char* fileName) {
  return showFile(fileName, false);
}

VDialog* VGUIMainContext::ShowDialogModal(const char* fileName) {
  return showFile(fileName, true);
}

VDialog* VGUIMainContext::ShowDialog(const VDialogDesc& desc, bool modal, std::string& error) {
  return show(desc, modal, error);
}

VDialog* VGUIMainContext::showFile(const char* fileName, bool modal) {
  // A null file name is handled as an empty one.
  const char* name = fileName ? fileName : "";
  std::vector<unsigned char> bytes;
  // Starting at NotFound makes an empty name, which skips the read, warn as "not found"; any other
  // read error is reported with its own text.
  std::string error = VisFile_cl::NotFound;
  if (!*name || !Vision::File.ReadFile(name, bytes, VFileLimits::Dialog, error)) {
    if (error == VisFile_cl::NotFound)
      Vision::Error.Warning("Dialog '%s' not found", name);
    else
      Vision::Error.Warning("Dialog '%s' cannot be read (%s)", name, error.c_str());
    return nullptr;
  }
  VDialogDesc desc;
  // The bytes are parsed as they are; their size was already capped by the Dialog file limit
  // passed to ReadFile.
  if (!parseDialogDesc(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), desc,
                       error)) {
    Vision::Error.Warning("Dialog '%s' refused: %s", name, error.c_str());
    return nullptr;
  }
  // Failures in show (not a dialog class, a failed build) get the same "refused" warning as parse
  // errors.
  VDialog* dialog = show(desc, modal, error);
  if (!dialog)
    Vision::Error.Warning("Dialog '%s' refused: %s", name, error.c_str());
  return dialog;
}

VDialog* VGUIMainContext::show(const VDialogDesc& desc, bool modal, std::string& error) {
  // createObject only returns a class registered with the Dialog kind; the smart pointer takes the
  // caller's reference, so a dialog whose build fails is released on return.
  VSmartPtr<VWindowBase> object =
      VGUIManager::createObject(desc.className.c_str(), VGUIManager::Kind::Dialog);
  auto* dialog = dynamic_cast<VDialog*>(object.GetPtr());
  if (!dialog) {
    error = "'" + desc.className + "' is no dialog class";
    return nullptr;
  }
  if (!dialog->build(desc, error))
    return nullptr;
  dialog->SetContext(this);
  dialog->SetModal(modal);
  // The dialog that had the focus is told it lost it before the new one joins the list, because
  // GetFocusDialog is asked while the list is unchanged.
  if (VDialog* previous = GetFocusDialog())
    previous->OnSetFocus(false);
  m_dialogs.emplace_back(dialog);
  // OnInitDialog runs once the dialog is listed and before it gets the focus, so a focus item it
  // sets for itself is kept by the fallback below.
  dialog->OnInitDialog();
  dialog->OnSetFocus(true);
  // Without a focus of its own the first field or button takes it.
  if (!dialog->GetFocusItem())
    for (int i = 0; i < dialog->Items().Count(); ++i)
      if (dialog->Items().GetAt(i)->CanTakeFocus() && dialog->Items().GetAt(i)->IsEnabled()) {
        dialog->SetFocusItem(dialog->Items().GetAt(i));
        break;
      }
  return dialog;
}

void VGUIMainContext::CloseDialog(VDialog* dialog) {
  // Null, or a dialog that is not in the list, is ignored.
  auto it =
      std::find_if(m_dialogs.begin(), m_dialogs.end(), [&](const auto& d) { return d.GetPtr() == dialog; });
  if (it == m_dialogs.end())
    return;
  // The held reference keeps the dialog alive after the erase, so its focus and context can still
  // be changed.
  VSmartPtr<VDialog> keep = *it;
  // Focus is checked before the erase, because afterwards GetFocusDialog names the successor.
  const bool hadFocus = keep.GetPtr() == GetFocusDialog();
  m_dialogs.erase(it);
  if (hadFocus) {
    keep->OnSetFocus(false);
    // The successor is whatever GetFocusDialog picks once the closed dialog is gone: the newest
    // modal dialog, else the new front one.
    if (VDialog* next = GetFocusDialog())
      next->OnSetFocus(true);
  }
  keep->SetContext(nullptr);
}

VDialog* VGUIMainContext::GetFocusDialog() const {
  // Scans from the front for the newest modal dialog. Example: the list [A modal, B, C] gives A
  // even though C was shown last; [A, B, C] with none modal gives C.
  for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
    if ((*it)->IsModal())
      return it->GetPtr();
  return m_dialogs.empty() ? nullptr : m_dialogs.back().GetPtr();
}

int VGUIMainContext::translateKey(unsigned keyCode) {
  // Each input code maps to at most one GUI key; two codes both give Enter.
  switch (keyCode) {
  case 82:
    return VGUIKey::Backspace;
  case 83:
    return VGUIKey::Tab;
  case 87:
  case 35: // keypad Enter
    return VGUIKey::Enter;
  case 101:
    return VGUIKey::Escape;
  case 96:
    return VGUIKey::Delete;
  case 97:
    return VGUIKey::Home;
  case 98:
    return VGUIKey::End;
  case 102:
    return VGUIKey::Up;
  case 103:
    return VGUIKey::Down;
  case 104:
    return VGUIKey::Left;
  case 105:
    return VGUIKey::Right;
  default:
    return VGUIKey::None;
  }
}

void VGUIMainContext::handleKey(int key, int modifiers) {
  // Codes that translateKey does not know arrive as None and are dropped, so the tick can pass on
  // every pressed code.
  if (!m_active || key == VGUIKey::None)
    return;
  if (VDialog* dialog = GetFocusDialog())
    dialog->OnKeyPressed(key, modifiers);
}

void VGUIMainContext::handleText(const char* text) {
  // Null or empty text reaches no dialog.
  if (!m_active || !text || !*text)
    return;
  if (VDialog* dialog = GetFocusDialog())
    dialog->OnCharTyped(text);
}

void VGUIMainContext::handleClick(float x, float y) {
  if (!m_active || mouseBlocked)
    return;
  VDialog* focus = GetFocusDialog();
  // A modal dialog takes every click; elsewhere the topmost dialog under
  // the mouse takes it.
  VDialog* target = nullptr;
  if (focus && focus->IsModal()) {
    target = focus;
  } else {
    // Searches from the front backwards, so among overlapping dialogs the one in front wins;
    // hidden dialogs are passed over.
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
      if ((*it)->IsStatusSet(VItemStatus::Visible) && (*it)->GetScreenRect().IsInside(x, y)) {
        target = it->GetPtr();
        break;
      }
  }
  if (!target)
    return;
  if (target != focus) {
    // The clicked dialog comes to the front with the focus.
    VSmartPtr<VDialog> keep = target;
    m_dialogs.erase(std::find_if(m_dialogs.begin(), m_dialogs.end(),
                                 [&](const auto& d) { return d.GetPtr() == target; }));
    m_dialogs.push_back(keep);
    if (focus)
      focus->OnSetFocus(false);
    target->OnSetFocus(true);
  }
  VWindowBase* item = target->itemAt(x, y);
  // A click that brings a dialog to the front changes the focus even when it hits no item or the
  // dialog is disabled.
  if (!item || !target->IsEnabled())
    return;
  // The event lives on the stack, so its pointers are valid only for the duration of the call.
  VMenuEventDataObject event;
  event.context = this;
  event.dialog = target;
  event.item = item;
  target->OnItemClicked(&event);
}

bool VGUIMainContext::isTyping() const {
  if (!m_active)
    return false;
  VDialog* dialog = GetFocusDialog();
  if (!dialog || !dialog->IsEnabled())
    return false;
  VWindowBase* focus = dialog->GetFocusItem();
  // Only an enabled text control that is the focus item counts; a focused button does not.
  return focus && dynamic_cast<VTextControl*>(focus) && focus->IsEnabled();
}

bool VGUIMainContext::isOverDialog(float x, float y) const {
  if (!m_active)
    return false;
  // Unlike click routing, this ignores modality and order: any visible dialog under the point
  // counts.
  for (const auto& dialog : m_dialogs)
    if (dialog->IsStatusSet(VItemStatus::Visible) && dialog->GetScreenRect().IsInside(x, y))
      return true;
  return false;
}

void VGUIMainContext::closeFinished() {
  // Walks from the back so that erasing index i leaves the lower indices in place. The size check
  // re-tests i because CloseDialog runs focus callbacks that could shrink the list by more than
  // one.
  for (std::size_t i = m_dialogs.size(); i-- > 0;)
    if (i < m_dialogs.size() && m_dialogs[i]->GetDialogResult() != 0)
      CloseDialog(m_dialogs[i].GetPtr());
}

void VGUIMainContext::OnTickFunction(float seconds) {
  if (!m_active)
    return;
  int modifiers = 0;
  // Modifiers are read once per frame and applied to every key pressed in it; each modifier has
  // two codes, and either one sets it.
  if (Vision::Key.IsPressed(76) || Vision::Key.IsPressed(77))
    modifiers |= VGUIKey::Shift;
  if (Vision::Key.IsPressed(78) || Vision::Key.IsPressed(79))
    modifiers |= VGUIKey::Control;
  if (Vision::Key.IsPressed(80) || Vision::Key.IsPressed(81))
    modifiers |= VGUIKey::Alt;
  for (unsigned code : Vision::Key.GetPressedKeys())
    handleKey(translateKey(code), modifiers);
  handleText(Vision::Key.GetTypedText().c_str());
  const bool left = Vision::Mouse.IsLeftButtonPressed();
  // Only the frame in which the button goes down clicks; holding it does nothing more.
  if (left && !m_leftDown)
    handleClick(Vision::Mouse.GetX(), Vision::Mouse.GetY());
  m_leftDown = left;
  // Indexes instead of iterating, so the loop stays valid if a tick adds a dialog to the list.
  for (std::size_t i = 0; i < m_dialogs.size(); ++i)
    m_dialogs[i]->OnTick(seconds);
  // Closing last lets a result set by this frame's input or ticks close its dialog within the same
  // call.
  closeFinished();
}

void VGUIMainContext::OnPaint(IVRender2DInterface& renderer) {
  if (!m_active)
    return;
  VGraphicsInfo graphics{renderer, fontResolver, 1.0f};
  // Draws back to front, so the front dialog is drawn last.
  for (std::size_t i = 0; i < m_dialogs.size(); ++i)
    m_dialogs[i]->OnPaint(graphics);
}
