#pragma once
// What the multiplayer menu's files share: the managers the menu talks to,
// placing and fitting its widgets, and the hosts of its dialogs.
#include <string>

#include "engine/Vision.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "multiplayer/VantelNetworkManager.h"
#include "players/VantelPlayerManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/MultiplayerMenu.h"
#include "vehicles/VantelInputManager.h"

namespace MultiplayerMenuSupport {

using S = VantelStates;

inline VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

inline bool isSet(S::Enum state) {
  return VantelStateMachine::sGlobalManager && machine().isStateSet(state);
}

inline VantelNetworkManager* network() {
  return VantelNetworkManager::sGlobalManager;
}

inline VantelPlayerManager* players() {
  return VantelPlayerManager::sGlobalManager;
}

inline void playSound(const char* name) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::sGlobalManager->triggerSound(name, 1.0f, nullptr);
}

// The menu block both players drive.
inline const PlayerInputState* menuInput() {
  return VantelInputManager::sGlobalManager
             ? &VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both)
             : nullptr;
}

inline float xFactor() {
  return VantelScreenManager::sXResolutionFactor;
}

inline float yFactor() {
  return VantelScreenManager::sYResolutionFactor;
}

template <class Image> void placeImage(Image& image, const char* texture, float x, float y) {
  image.scaleToScreen = true;
  image.scaleWithResolution = true;
  FrontEndScreen::useMenuFadeTime(image);
  image.loadTexture(texture);
  image.setRelativeXPos(ScreenEdge::Absolute, x);
  image.setRelativeYPos(ScreenEdge::Top, y);
}

template <class Text>
inline void placeText(Text& text, VantelFont::Enum font, float x, ScreenEdge::Enum xEdge, float y,
               ScreenEdge::Enum yEdge) {
  FrontEndScreen::useMenuFadeTime(text);
  text.scaleWithResolution = true;
  text.setFont(font);
  text.setRelativeXPos(xEdge, x);
  text.setRelativeYPos(yEdge, y);
}

// The image shows one 64 x 64 cell of an icon sheet (drawn at the cell's
// size, scaled to the screen with the sheet).
template <class Image> void showIconCell(Image& image, int column, int row) {
  if (!image.texture)
    return;
  image.width = image.referenceWidth = float(image.texture->GetTextureWidth());
  image.height = image.referenceHeight = float(image.texture->GetTextureHeight());
  image.uvRect[0] = 64.0f * float(column);
  image.uvRect[1] = 64.0f * float(column) + 64.0f;
  image.uvRect[2] = 64.0f * float(row);
  image.uvRect[3] = 64.0f * float(row) + 64.0f;
  image.scaleToResolution();
}

// A text drawn smaller when it is wider than `room` reference pixels.
template <class Text> void fitWidth(Text& text, float room) {
  FrontEndScreen::fitToRoom(text, room * VantelScreenManager::sXResolutionFactor);
}

inline void fadeToDimmed(VantelGUIObjectAlphaBlenderPolicy& widget) {
  widget.fadeTo(0.4f);
}

using Fade = FrontEndScreen::Fade;

inline VString localizedText(VantelLocalizedStrings::Enum id) {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return "";
  const VantelMultilineString& text = VantelStringLocalizationManager::GlobalManager().getLocalizedString(id);
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

inline constexpr const char* kCreateServerBase = "textures/gui/network/CreateServer";
inline constexpr const char* kNameInputBase = "textures/gui/network/NameInput";
inline constexpr const char* kPasswordDialog = "textures/gui/network/PasswordInput.xml";
inline constexpr const char* kSelectSound = "audio/SFX/menu/menu_select";
inline constexpr const char* kSwitchSound = "audio/SFX/menu/menu_switch";

inline VantelGUIMainContext* ensureHost(VSmartPtr<VantelGUIMainContext>& host) {
  if (!host)
    host = new VantelGUIMainContext();
  host->SetActivate(true);
  return host.GetPtr();
}

// Shows a width-specific description when there is one, else the shared
// one scaled to the screen.
inline VDialog* showScaledDialog(VantelGUIMainContext& host, const char* base) {
  float scale = xFactor();
  const std::string file = VantelGUIMainContext::dialogFile(
      base, Vision::Video.GetXRes(), VantelGUIMainContext::alternativeFontLanguage(), scale);
  VDialog* dialog = host.ShowDialog(file.c_str());
  if (dialog)
    dialog->SetScale(scale);
  return dialog;
}

// Shows `base` on its host afresh: a dialog still open there is closed
// first.
inline void reopenScaledDialog(VSmartPtr<VantelGUIMainContext>& host, VSmartPtr<VDialog>& dialog, const char* base) {
  VantelGUIMainContext* context = ensureHost(host);
  if (dialog)
    context->CloseDialog(dialog.GetPtr());
  dialog = showScaledDialog(*context, base);
}

// Closes a dialog and lets its host sleep.
inline void closeHostedDialog(VSmartPtr<VantelGUIMainContext>& host, VSmartPtr<VDialog>& dialog) {
  if (host) {
    if (dialog)
      host->CloseDialog(dialog.GetPtr());
    host->SetActivate(false);
  }
  dialog = nullptr;
}
} // namespace MultiplayerMenuSupport
