#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/gui/VDialog.h"

class IVRender2DInterface;
class VisFont_cl;

// The dialog host: shows dialogs built from their descriptions, gives them
// the keyboard (keys and typed text), the mouse and the time, and draws
// them. While inactive it neither draws nor takes input.
//
// A modal dialog takes all input while it is open; the frame loop runs on
// (nothing waits inside the host): its owner looks at the dialog's result
// each frame. A dialog with a result is closed by the next tick and keeps
// its result for whoever still holds it.
class VGUIMainContext : public VRefCounter {
public:
  VGUIMainContext();
  ~VGUIMainContext() override;
  VGUIMainContext(const VGUIMainContext&) = delete;
  VGUIMainContext& operator=(const VGUIMainContext&) = delete;

  virtual void SetActivate(bool active);
  bool IsActive() const { return m_active; }

  // Reads a description from the engine's files, builds the dialog (of the
  // class the description names), runs its OnInitDialog and shows it with
  // the focus. Null, with a warning that names the file and the problem,
  // when the file is missing or refused.
  VDialog* ShowDialog(const char* fileName);
  // The same, modal.
  VDialog* ShowDialogModal(const char* fileName);
  // The same from a description already read.
  VDialog* ShowDialog(const VDialogDesc& desc, bool modal, std::string& error);
  void CloseDialog(VDialog* dialog);
  int GetDialogCount() const { return static_cast<int>(m_dialogs.size()); }
  VDialog* GetDialog(int i) const { return m_dialogs[static_cast<std::size_t>(i)].GetPtr(); }
  // The dialog that takes the keyboard: the open modal one, else the last
  // shown.
  VDialog* GetFocusDialog() const;

  // One frame: the keyboard's presses and typed text of this input frame,
  // then the mouse, then the time; dialogs that got a result are closed.
  virtual void OnTickFunction(float seconds);
  virtual void OnPaint(IVRender2DInterface& renderer);

  // Input, as the tick hands it on (tests call these directly). Keys are
  // VGUIKey values; typed text is UTF-8.
  void handleKey(int key, int modifiers);
  void handleText(const char* text);
  // A left click at a screen position.
  void handleClick(float x, float y);
  // Whether a text control of the focus dialog has the focus (the keyboard
  // then types rather than steers).
  bool isTyping() const;
  // Whether the position lies on an open dialog.
  bool isOverDialog(float x, float y) const;

  // The keyboard code (VInputCodeTable) of a key the dialogs react to, as
  // a VGUIKey; VGUIKey::None for the others.
  static int translateKey(unsigned keyCode);

  // Fonts by the names the descriptions use; Vision::Fonts by file name
  // when unset.
  std::function<VisFont_cl*(const std::string&)> fontResolver;
  // Mouse clicks are not taken while set.
  bool mouseBlocked = false;

private:
  VDialog* show(const VDialogDesc& desc, bool modal, std::string& error);
  VDialog* showFile(const char* fileName, bool modal);
  void closeFinished();

  std::vector<VSmartPtr<VDialog>> m_dialogs;
  bool m_active = false;
  bool m_leftDown = false;
};
