/*
 * Implements the dialog host and the multiplayer text dialogs. Each VantelGUIMainContext joins a
 * static set when constructed and leaves it when destroyed. While active, a host holds a Drawer on
 * its layer and a VantelCallback2 registration that ticks it. After each activation change or
 * tick, the keyboard's text-entry flag is set from whether any host is typing. prepareField limits
 * each field to the bytes its network message carries and to glyphs its slot font has. The dialogs
 * write the session name, password and player name into the network manager.
 */
#include "screens/NetworkDialogs.h"

#include <set>

#include "engine/Vision.h"
#include "engine/file/VisFile_cl.h"
#include "engine/gui/VGUIManager.h"
#include "engine/input/VisKey_cl.h"
#include "engine/render/VisFont_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStringLocalizationManager.h"
#include "multiplayer/ControlMessageFields.h"
#include "multiplayer/VantelLANSession.h"
#include "multiplayer/VantelNetworkManager.h"
#include "presentation/gui/VantelFontManager.h"
#include "vehicles/VantelInputManager.h"

namespace {

// The hosts that exist, for the keyboard's text-entry flag.
std::set<VantelGUIMainContext*>& hosts() {
  // A function-local static, so the set exists whenever the first host is constructed.
  static std::set<VantelGUIMainContext*> all;
  return all;
}

VantelNetworkManager* network() {
  return VantelNetworkManager::sGlobalManager;
}

VString localizedLine(VantelLocalizedStrings::Enum id) {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return "";
  const VantelMultilineString& text = VantelStringLocalizationManager::GlobalManager().getLocalizedString(id);
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

// A font slot by its number in a description ("0" to "6").
VisFont_cl* slotFont(const std::string& name) {
  // Only a single digit names a slot: "3" gives slot 3, while "12" or an empty name gives null.
  if (name.size() != 1 || name[0] < '0' || name[0] > '9' || !VantelFontManager::sGlobalManager)
    return nullptr;
  return VantelFontManager::GlobalManager().getFont(name[0] - '0');
}

// What the fields carry: a player name travels in the 16 characters of the
// join message's name field, a session name in the LAN advertisement
// (after the game identifier: the name, "|", six digits, "|"), a password
// in the connection request.
constexpr int kPlayerNameBytes = static_cast<int>(NAME_FIELD_SIZE) - 1;
// Subtracting 8 leaves room for the "|", the six digits and the "|" that follow the session name.
constexpr int kSessionNameBytes = static_cast<int>(VantelLANSession::MAX_ADVERTISEMENT) - 8;
constexpr int kPasswordBytes = 16;

// Limits a field to what it carries and to the characters its font draws.
void prepareField(VWindowBase* item, int maxBytes) {
  auto* control = dynamic_cast<VTextControl*>(item);
  if (!control)
    return;
  control->SetMaxBytes(maxBytes);
  // The font name is copied into the filter, and the font is looked up for each character, so a
  // font manager that appears later is still used.
  const std::string font = control->font;
  control->characterFilter = [font](char32_t c) {
    VisFont_cl* f = slotFont(font);
    // Without the font nothing can be checked: plain ASCII is safe.
    if (!f)
      return c < 0x7F;
    // A character passes only when the font has a glyph for its code point.
    return f->getDescription().glyphs.count(static_cast<int>(c)) != 0;
  };
}

void setTextIfThere(VDialog& dialog, const char* name, VantelLocalizedStrings::Enum id) {
  if (VWindowBase* item = dialog.FindItem(name))
    item->SetText(localizedLine(id).AsChar());
}
} // namespace

// --- VantelGUIMainContext ------------------------------------------------------------

class VantelGUIMainContext::Drawer : public GUIBaseClass {
public:
  // Render forwards to the owner's OnPaint, so the drawer must not outlive its host; the host
  // releases it on deactivation and in its destructor.
  explicit Drawer(VantelGUIMainContext& owner) : GUIBaseClass(Layer), owner(owner) {}
  void render(IVRender2DInterface* renderer) override {
    if (renderer)
      owner.OnPaint(*renderer);
  }
  VantelGUIMainContext& owner;
};

VantelGUIMainContext::VantelGUIMainContext() {
  registerNetworkDialogClasses();
  // Fonts named in descriptions are resolved through slotFont, by slot digit.
  fontResolver = [](const std::string& name) { return slotFont(name); };
  hosts().insert(this);
}

VantelGUIMainContext::~VantelGUIMainContext() {
  // After this host leaves the set, the text-entry flag is recomputed from the remaining hosts,
  // which releases the keyboard if only this host was typing.
  Vantel::VantelCallback2.DeregisterCallback(this);
  hosts().erase(this);
  m_drawer = nullptr;
  Vision::Key.setTextEntry(anyTyping());
}

void VantelGUIMainContext::SetActivate(bool active) {
  VGUIMainContext::SetActivate(active);
  if (active) {
    // Drawn only while active; the GUI manager must be running.
    if (!m_drawer)
      m_drawer = new Drawer(*this);
    // SetActivate(true) can come again on an already active host, as ensureHost calls it each
    // time; the check keeps the callback from being registered twice.
    if (!Vantel::VantelCallback2.IsRegistered(this))
      Vantel::VantelCallback2.RegisterCallback(this);
  } else {
    Vantel::VantelCallback2.DeregisterCallback(this);
    // Releasing the drawer stops this host from being drawn while inactive.
    m_drawer = nullptr;
  }
  updateTextEntry();
}

void VantelGUIMainContext::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Only VantelCallback2 ticks the host, with the menu timer's step, or 0 without a timer.
  if (data && data->m_pSender == &Vantel::VantelCallback2)
    OnTickFunction(Vantel::MenuTimer ? Vantel::MenuTimer->GetTimeDifference() : 0.0f);
}

void VantelGUIMainContext::OnTickFunction(float seconds) {
  // The mouse block is refreshed on each tick, before the base tick runs.
  mouseBlocked =
      VantelInputManager::sGlobalManager && VantelInputManager::GlobalManager().isGuiMouseBlocked();
  VGUIMainContext::OnTickFunction(seconds);
  updateTextEntry();
}

void VantelGUIMainContext::updateTextEntry() {
  Vision::Key.setTextEntry(anyTyping());
}

bool VantelGUIMainContext::anyTyping() {
  // One typing host keeps text entry on, so a host going idle cannot release the keyboard that
  // another host still uses.
  for (VantelGUIMainContext* host : hosts())
    if (host->isTyping())
      return true;
  return false;
}

bool VantelGUIMainContext::alternativeFontLanguage() {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return false;
  const VantelLanguages::Enum lang = VantelStringLocalizationManager::GlobalManager().getCurrentLanguage();
  return lang == VantelLanguages::Russian || lang == VantelLanguages::Czech ||
         lang == VantelLanguages::Polish;
}

std::string VantelGUIMainContext::dialogFile(const char* base, int videoWidth, bool alternativeFont,
                                             float& scale) {
  // For base ".../NameInput", width 1920 and the alternative font, this is
  // ".../NameInput_1920_alternativeFont.xml". If that file is missing, ".../NameInput.xml" is
  // returned and scale keeps the caller's value.
  const std::string specific = std::string(base) + "_" + std::to_string(videoWidth) +
                               (alternativeFont ? "_alternativeFont" : "") + ".xml";
  if (Vision::File.Exists(specific.c_str())) {
    scale = 1.0f;
    return specific;
  }
  return std::string(base) + ".xml";
}

// --- VantelServerNameAndPasswordBox --------------------------------------------------

void VantelServerNameAndPasswordBox::OnInitDialog() {
  VString name = network() ? network()->playerName : VString();
  // The proposed session name is the player's name plus "sgame", e.g. "Player1" becomes
  // "Player1sgame".
  name += "sgame";
  serverNameControl = FindItem("SERVER_NAME");
  passwordControl = FindItem("PASSWORD");
  prepareField(serverNameControl, kSessionNameBytes);
  prepareField(passwordControl, kPasswordBytes);
  if (serverNameControl)
    serverNameControl->SetText(name.AsChar());
  if (passwordControl && network())
    passwordControl->SetText(network()->enteredPassword.AsChar());
  // The session name is stored at once, so a host who never edits the field still has one.
  if (network())
    network()->setSessionName(serverNameControl ? VString(serverNameControl->GetText().c_str()) : name);
  // Set only after the fields are filled, so OnValueChanged ignores any change events raised while
  // filling them.
  initialised = true;
  placeholderShown = true;
}

void VantelServerNameAndPasswordBox::showPlaceholder(const char* text) {
  if (passwordControl)
    passwordControl->SetText(text);
  placeholderShown = true;
}

void VantelServerNameAndPasswordBox::OnSetFocus(bool focus) {
  VDialog::OnSetFocus(focus);
  // On losing focus, no field keeps the focus item.
  if (!focus)
    SetFocusItem(nullptr);
}

void VantelServerNameAndPasswordBox::OnValueChanged(VItemValueChangedEvent* event) {
  if (!initialised || !event || !network())
    return;
  VDialog::OnValueChanged(event);
  // The base handles the event first; then the changed field is copied into the network manager.
  if (event->item == serverNameControl)
    network()->setSessionName(serverNameControl->GetText().c_str());
  else if (event->item == passwordControl)
    network()->setPassword(passwordControl->GetText().c_str());
}

// The untouched password field shows a placeholder: the first key typed
// into it empties it, whatever the placeholder's wording, so that neither
// the placeholder nor a part of it ends up in the password.
void VantelServerNameAndPasswordBox::clearPlaceholderBeforeTyping() {
  // Clears at most once, because placeholderShown is false afterwards, and only while the password
  // field has the focus.
  if (!initialised || !placeholderShown || !passwordControl || GetFocusItem() != passwordControl)
    return;
  auto* control = dynamic_cast<VantelTextControl*>(passwordControl);
  // A text control still ignoring keys after getting the focus would not type this key, so the
  // placeholder is kept.
  if (control && !control->acceptingKeys)
    return;
  passwordControl->SetText("");
  placeholderShown = false;
  if (network())
    network()->setPassword("");
}

void VantelServerNameAndPasswordBox::OnKeyPressed(int key, int modifiers) {
  // Backspace into the placeholder empties the whole field and is consumed rather than passed on.
  if (key == VGUIKey::Backspace && placeholderShown && GetFocusItem() == passwordControl) {
    clearPlaceholderBeforeTyping();
    return;
  }
  VDialog::OnKeyPressed(key, modifiers);
}

void VantelServerNameAndPasswordBox::OnCharTyped(const char* text) {
  // Empty text clears nothing.
  if (text && *text)
    clearPlaceholderBeforeTyping();
  VDialog::OnCharTyped(text);
}

// --- VantelPasswordBox ---------------------------------------------------------------

void VantelPasswordBox::OnInitDialog() {
  VDialog::OnInitDialog();
  setTextIfThere(*this, "TITLE", VantelLocalizedStrings::MultiplayerMenu_Lobby_PasswordTitle);
  setTextIfThere(*this, "LABEL_PASSWORD", VantelLocalizedStrings::MultiplayerMenu_Lobby_Password);
  setTextIfThere(*this, "BUTTON_OK", VantelLocalizedStrings::Common_Ok);
  setTextIfThere(*this, "BUTTON_CANCEL", VantelLocalizedStrings::Common_Back);
  if (VWindowBase* input = FindItem("PASSWORD_INPUT")) {
    prepareField(input, kPasswordBytes);
    SetFocusItem(input);
  }
  // Not armed yet: the key that opened the dialog does not count as its Enter.
  armed = false;
}

void VantelPasswordBox::storePassword() {
  VWindowBase* input = FindItem("PASSWORD_INPUT");
  if (!input || !network())
    return;
  VString password = input->GetText().c_str();
  // Stored upper-cased, e.g. "abc" becomes "ABC".
  password.ToUpper();
  network()->enteredPassword = password;
}

void VantelPasswordBox::OnItemClicked(VMenuEventDataObject* event) {
  VDialog::OnItemClicked(event);
  // The base handles the click first; only the OK button stores the password.
  if (event && event->item && event->item->GetID() == VGUIManager::GetID("BUTTON_OK"))
    storePassword();
}

void VantelPasswordBox::OnKeyPressed(int key, int modifiers) {
  // Enter on the OK button is a click (which stores the password itself).
  const bool onButton = dynamic_cast<VPushButton*>(GetFocusItem()) != nullptr;
  VDialog::OnKeyPressed(key, modifiers);
  // The first key after init only arms the dialog, so an Enter arriving first does nothing here.
  if (key == VGUIKey::Enter && armed && !onButton) {
    storePassword();
    SetDialogResult(VGUIManager::ID_OK);
  }
  armed = true;
}

void VantelPasswordBox::OnCharTyped(const char* text) {
  VDialog::OnCharTyped(text);
  armed = true;
}

// --- VantelNameInputBox --------------------------------------------------------------

void VantelNameInputBox::OnInitDialog() {
  VDialog::OnInitDialog();
  if (VWindowBase* input = FindItem("NAME_INPUT")) {
    prepareField(input, kPlayerNameBytes);
    // The field starts with the current player name, or is empty without a network manager.
    input->SetText(network() ? network()->playerName.AsChar() : "");
  }
}

void VantelNameInputBox::OnValueChanged(VItemValueChangedEvent* event) {
  VDialog::OnValueChanged(event);
  VWindowBase* input = FindItem("NAME_INPUT");
  if (!input || !network())
    return;
  const std::string& text = input->GetText();
  // An empty field stores "playername"; settings are saved only when the main program has set
  // saveSettings.
  network()->playerName = text.empty() ? "playername" : text.c_str();
  if (saveSettings)
    saveSettings();
}

// Null until the main program sets it.
void (*VantelNameInputBox::saveSettings)() = nullptr;

// --- VantelTextControl ---------------------------------------------------------------

void VantelTextControl::OnSetFocus(bool focus) {
  // Each time the focus comes (not only the first: a dialog's first field
  // takes it when the dialog shows, and the name field then lets it go
  // until the player asks for it), the keys of that frame and the next are
  // ignored, so that the key that moved the focus here is not typed.
  if (focus) {
    focusSeen = true;
    arming = false;
    acceptingKeys = false;
  }
  VTextControl::OnSetFocus(focus);
}

void VantelTextControl::OnKeyPressed(int key, int modifiers) {
  // Keys reaching the field before it accepts them are dropped.
  if (acceptingKeys)
    VTextControl::OnKeyPressed(key, modifiers);
}

void VantelTextControl::OnCharTyped(const char* text) {
  if (acceptingKeys)
    VTextControl::OnCharTyped(text);
}

void VantelTextControl::OnTick(float seconds) {
  VTextControl::OnTick(seconds);
  // Focus in tick N resets the flags; tick N sets arming, and tick N+1 sets acceptingKeys, so keys
  // are taken from tick N+1 on.
  if (focusSeen) {
    if (arming)
      acceptingKeys = true;
    arming = true;
  }
}

void registerNetworkDialogClasses() {
  // The lambda runs on the first call only; each later host constructor skips it.
  static const bool done = [] {
    using K = VGUIManager::Kind;
    VGUIManager::registerClass("VantelServerNameAndPasswordBox", K::Dialog,
                               []() -> VWindowBase* { return new VantelServerNameAndPasswordBox(); });
    VGUIManager::registerClass("VantelPasswordBox", K::Dialog,
                               []() -> VWindowBase* { return new VantelPasswordBox(); });
    VGUIManager::registerClass("VantelNameInputBox", K::Dialog,
                               []() -> VWindowBase* { return new VantelNameInputBox(); });
    VGUIManager::registerClass("VantelTextControl", K::Control,
                               []() -> VWindowBase* { return new VantelTextControl(); });
    return true;
  }();
  (void)done;
}
