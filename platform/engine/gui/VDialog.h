#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/gui/VDialogDesc.h"
#include "engine/math/VColorRef.h"
#include "engine/render/VRectanglef.h"

class IVRender2DInterface;
class VisFont_cl;
class VDialog;
class VGUIMainContext;
class VWindowBase;

// Keys as the dialog layer passes them to dialogs and controls (the
// keyboard's own codes are translated by the dialog host).
struct VGUIKey {
  enum Enum : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Escape = 27,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Delete = 46,
  };
  enum Modifier : int { Shift = 1, Control = 2, Alt = 4 };
};

// Item status flags (VWindowBase::SetStatus).
struct VItemStatus {
  enum Enum : int { Visible = 1, Enabled = 2 };
};

// A text control's text was changed by the player.
struct VItemValueChangedEvent {
  VWindowBase* item = nullptr;
};

// An item was clicked (mouse, or Enter on a button).
struct VMenuEventDataObject {
  VGUIMainContext* context = nullptr;
  VDialog* dialog = nullptr;
  VWindowBase* item = nullptr;
};

// What a paint needs: the renderer, the fonts and the fade of the dialog.
struct VGraphicsInfo {
  IVRender2DInterface& renderer;
  std::function<VisFont_cl*(const std::string&)> font;
  float alpha = 1.0f;
};

// One element of a dialog: a label, a text control, a button, or the
// dialog itself. Positions are in pixels, an item's relative to its dialog.
class VWindowBase : public VRefCounter {
public:
  ~VWindowBase() override = default;

  // Takes what a description says of the item.
  virtual void configure(const VDialogItemDesc& desc);

  int GetID() const { return m_id; }
  void SetID(int id) { m_id = id; }
  const std::string& GetText() const { return m_text; }
  virtual void SetText(const char* text) { m_text = text ? text : ""; }

  void SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
  }
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  void SetSize(float w, float h) {
    m_width = w;
    m_height = h;
  }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  // The item's rectangle on the screen.
  virtual VRectanglef GetScreenRect() const;

  void SetStatus(int flag, bool on) { m_status = on ? (m_status | flag) : (m_status & ~flag); }
  bool IsStatusSet(int flag) const { return (m_status & flag) != 0; }
  // Enabled and visible itself and inside an enabled, visible dialog.
  bool IsEnabled() const;

  VDialog* GetParent() const { return m_parent; }
  void SetParent(VDialog* parent) { m_parent = parent; }
  bool HasFocus() const { return m_hasFocus; }
  // Whether the item can take the dialog's focus (text controls, buttons).
  virtual bool CanTakeFocus() const { return false; }

  virtual void OnKeyPressed(int key, int modifiers);
  virtual void OnCharTyped(const char* text);
  virtual void OnSetFocus(bool focus) { m_hasFocus = focus; }
  virtual void OnTick(float seconds);
  virtual void OnPaint(VGraphicsInfo& graphics);

  std::string font;
  VColorRef textColor{255, 255, 255, 255};
  VColorRef backColor{0, 0, 0, 0};

protected:
  // Prints text inside the rectangle, vertically centred; `centred` also
  // centres it across.
  void printText(VGraphicsInfo& graphics, const VRectanglef& rect, const std::string& text, bool centred,
                 float alphaScale) const;
  void fill(VGraphicsInfo& graphics, const VRectanglef& rect, VColorRef colour, float alphaScale) const;

  std::string m_text;
  int m_id = 0;
  float m_x = 0.0f, m_y = 0.0f, m_width = 0.0f, m_height = 0.0f;
  int m_status = VItemStatus::Visible | VItemStatus::Enabled;
  bool m_hasFocus = false;
  VDialog* m_parent = nullptr;
  float m_time = 0.0f;
};

// A line of text.
class VTextLabel : public VWindowBase {
public:
  void OnPaint(VGraphicsInfo& graphics) override;
};

// A one-line text field. The player's typing is appended (the text is
// capped in bytes, cut only between characters, and takes only characters
// the filter lets through); Backspace removes the last character. Every
// change by the player is reported to the dialog (OnValueChanged); SetText
// reports nothing.
class VTextControl : public VWindowBase {
public:
  void configure(const VDialogItemDesc& desc) override;
  void SetText(const char* text) override;
  bool CanTakeFocus() const override { return true; }
  void OnKeyPressed(int key, int modifiers) override;
  void OnCharTyped(const char* text) override;
  void OnPaint(VGraphicsInfo& graphics) override;

  int GetMaxBytes() const { return m_maxBytes; }
  void SetMaxBytes(int maxBytes);
  bool IsPassword() const { return m_password; }
  void SetPassword(bool password) { m_password = password; }
  // Which characters may be typed (besides the control characters, which
  // never may); all others when unset.
  std::function<bool(char32_t)> characterFilter;

protected:
  void valueChanged();

  int m_maxBytes = VDialogItemDesc::DEFAULT_MAX_BYTES;
  bool m_password = false;
};

// A button: a click (mouse, or Enter while it has the focus) is reported to
// the dialog, and a button with a dialog result closes the dialog with it.
class VPushButton : public VWindowBase {
public:
  void configure(const VDialogItemDesc& desc) override;
  bool CanTakeFocus() const override { return true; }
  void OnKeyPressed(int key, int modifiers) override;
  void OnPaint(VGraphicsInfo& graphics) override;

  int GetDialogResult() const { return m_result; }
  void SetDialogResult(int result) { m_result = result; }

private:
  int m_result = 0;
};

// The items of a dialog.
class VMenuItemCollection {
public:
  void Add(VWindowBase* item) { m_items.emplace_back(item); }
  // The item with the id, or null.
  VWindowBase* FindItem(int id) const;
  int Count() const { return static_cast<int>(m_items.size()); }
  VWindowBase* GetAt(int i) const { return m_items[static_cast<std::size_t>(i)].GetPtr(); }

private:
  std::vector<VSmartPtr<VWindowBase>> m_items;
};

// A dialog: items, the item with the focus, and a result that closes it.
// Keys and typed text go to the item with the focus; Tab moves the focus,
// Escape gives the result of a cancel button when the dialog has one.
class VDialog : public VWindowBase {
public:
  // Builds the items of a description; false (and `error`) when one names
  // no registered control class.
  bool build(const VDialogDesc& desc, std::string& error);

  VMenuItemCollection& Items() { return m_items; }
  VWindowBase* FindItem(const char* name) const;
  VWindowBase* GetFocusItem() const { return m_focus.GetPtr(); }
  // Moves the focus (null clears it); items that cannot take it are refused.
  void SetFocusItem(VWindowBase* item);
  int GetDialogResult() const { return m_result; }
  void SetDialogResult(int result) { m_result = result; }
  VGUIMainContext* GetContext() const { return m_context; }
  void SetContext(VGUIMainContext* context) { m_context = context; }
  // Items are placed at their position times this scale.
  float GetScale() const { return m_scale; }
  void SetScale(float scale) { m_scale = scale; }
  bool IsModal() const { return m_modal; }
  void SetModal(bool modal) { m_modal = modal; }

  // Called once the items exist, before the dialog is shown.
  virtual void OnInitDialog() {}
  virtual void OnValueChanged(VItemValueChangedEvent*) {}
  virtual void OnItemClicked(VMenuEventDataObject* event);
  void OnKeyPressed(int key, int modifiers) override;
  void OnCharTyped(const char* text) override;
  void OnSetFocus(bool focus) override;
  void OnTick(float seconds) override;
  void OnPaint(VGraphicsInfo& graphics) override;
  VRectanglef GetScreenRect() const override;
  // The screen rectangle of one of its items.
  VRectanglef GetItemRect(const VWindowBase& item) const;

  // The item under a screen position (visible ones only), or null.
  VWindowBase* itemAt(float x, float y) const;

private:
  void moveFocus(int step);

  VMenuItemCollection m_items;
  VSmartPtr<VWindowBase> m_focus;
  VGUIMainContext* m_context = nullptr;
  int m_result = 0;
  float m_scale = 1.0f;
  bool m_modal = false;
};
