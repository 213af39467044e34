#pragma once
#include <string>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/gui/VGUIMainContext.h"
#include "presentation/gui/GUIBaseClass.h"

// The multiplayer screens take text from the keyboard through the dialog
// layer's dialogs; this host draws them on GUI layer 9999 (above every
// menu) through the game's GUI manager, takes the game's fonts by slot
// number ("font" in the descriptions) and lets only characters those fonts
// draw be typed. While one of its text fields has the keyboard, the keys
// that type are no game keys (the menus do not move while a name is typed).
class VantelGUIMainContext : public VGUIMainContext, public IVisCallbackHandler_cl {
public:
  static constexpr int Layer = 9999;

  VantelGUIMainContext();
  ~VantelGUIMainContext() override;

  void SetActivate(bool active) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  void OnTickFunction(float seconds) override;

  // The file of a dialog description: "<base>_<width>[_alternativeFont].xml"
  // when that file exists, else "<base>.xml" (one description for every
  // screen, scaled by `scale`, which is then the screen's x factor).
  static std::string dialogFile(const char* base, int videoWidth, bool alternativeFont, float& scale);
  // Whether the current language uses the alternative fonts.
  static bool alternativeFontLanguage();
  // Whether any host has a text field with the keyboard.
  static bool anyTyping();

private:
  class Drawer;
  void updateTextEntry();
  VSmartPtr<GUIBaseClass> m_drawer;
};

// The create-server dialog: session name and password. Proposes the
// player's name with "sgame" as the session name; the password field shows
// a placeholder until the first key the player types into it, which
// replaces it.
class VantelServerNameAndPasswordBox : public VDialog {
public:
  void OnInitDialog() override;
  void OnSetFocus(bool focus) override;
  void OnValueChanged(VItemValueChangedEvent* event) override;
  void OnKeyPressed(int key, int modifiers) override;
  void OnCharTyped(const char* text) override;

  bool isPlaceholderShown() const { return placeholderShown; }
  // The text the untouched password field shows.
  void showPlaceholder(const char* text);

  bool initialised = false;
  bool placeholderShown = false;
  VWindowBase* serverNameControl = nullptr;
  VWindowBase* passwordControl = nullptr;

private:
  void clearPlaceholderBeforeTyping();
};

// The join-password dialog: Enter (not the one that opened it) or OK store
// the upper-cased password in the network manager.
class VantelPasswordBox : public VDialog {
public:
  void OnInitDialog() override;
  void OnItemClicked(VMenuEventDataObject* event) override;
  void OnKeyPressed(int key, int modifiers) override;
  // Typing counts as a key pressed before the enter: the keys that type
  // reach the dialog as text only.
  void OnCharTyped(const char* text) override;
  void storePassword();

  bool armed = false;
};

// The player-name dialog of the join screen: every change is the player's
// name at once, kept in game.cfg ("playername" when the field is empty).
class VantelNameInputBox : public VDialog {
public:
  void OnInitDialog() override;
  void OnValueChanged(VItemValueChangedEvent* event) override;

  // Writes game.cfg (the main program sets it).
  static void (*saveSettings)();
};

// A text field that takes keys from the second tick after it first got the
// focus, so that the key that moved the focus into it is not typed.
class VantelTextControl : public VTextControl {
public:
  void OnKeyPressed(int key, int modifiers) override;
  void OnCharTyped(const char* text) override;
  void OnSetFocus(bool focus) override;
  void OnTick(float seconds) override;

  bool focusSeen = false;
  bool acceptingKeys = false;
  bool arming = false;
};

// Registers the four classes with the dialog layer (once; later calls do
// nothing).
void registerNetworkDialogClasses();
