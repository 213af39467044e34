/*
 * The options screen and its rows: the constructor builds six rows and hangs their arrow actions
 * on them, enterLocalState shows the screen (registering a per-frame callback) or hides it, and
 * each frame onFrame turns held up/down input into row changes and lets each row handle hover and
 * held arrows. Arrow actions write into `pending` and preview gamma, volume and language at once,
 * while resolution and quality only change `pending`. OK applies `pending` through the settings
 * manager, saves and leaves; hiding without OK reapplies the stored settings, which undoes the
 * previews.
 */
#include "screens/Options.h"

#include <cmath>

#include "engine/Vision.h"
#include "engine/input/VMousePC.h"
#include "engine/video/VVideo.h"
#include "engine/video/VisVideo_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "framework/VantelUserSettingsManager.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/GUITime.h"
#include "presentation/gui/VantelScreenManager.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;
using L = VantelLocalizedStrings;

// One bar segment as a fraction of the bar; it is the amount each arrow press adds to or takes
// from a bar row.
const float Options::Step = 1.0f / float(Vantel::NumOptionsBarParts);

namespace {
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

// Input values of the menu block: up, down, left and right held.
constexpr int kUpHeld = 8;
constexpr int kDownHeld = 9;
constexpr int kLeftHeld = 10;
constexpr int kRightHeld = 11;
constexpr float kHeld = 0.7f;
// Width of a row's value field: from the left arrow's end to the right
// arrow (layout pixels).
constexpr float kFieldWidth = 290.0f;

// The value of one input slot of the menu block for both players, or 0 before the input manager
// exists, so the screen can run before input is set up.
float menuValue(int index) {
  if (!VantelInputManager::sGlobalManager)
    return 0.0f;
  return VantelInputManager::GlobalManager().getInputState(PlayerNumber::Both).getValue(index);
}

VantelUserSettingsManager* userSettings() {
  return VantelUserSettingsManager::sGlobalManager;
}

// A bar's steps 0..16 from its value 0..1.
int barSteps(float value) {
  // Rounds to the nearest of 17 steps, e.g. 0.5 gives floor(8.5) = 8 and 0.53 gives floor(8.98) =
  // 8; this is what gamma and the volumes store in the settings.
  return int(std::floor(16.0f * value + 0.5f));
}

// Row n's y from the screen centre in the 1920 x 1080 layout.
float rowY(int n) {
  // Rows are 98 apart, row 0 at -240, e.g. row 2 at -44.
  return 98.0f * float(n) - 240.0f;
}

template <class Image> void scaledImage(Image& image, const char* texture) {
  image.scaleToScreen = true;
  image.scaleWithResolution = true;
  image.fadeTime = Vantel::MenuBlendTime;
  image.loadTexture(texture);
}

// Each arrow is an invisible plate with two states on the options menu that differ only in alpha
// and a final flag; it starts hidden, and the caller keeps the two state indices in `hidden` and
// `shown` for show().
void initArrow(TorvalenGUIButton& arrow, int input, float x, float y, int& hidden, int& shown) {
  arrow.scaled = true;
  arrow.selectSound = false;
  arrow.init(ButtonPlateType::Invisible, input, L::ERR_StringID, ScreenEdge::Center, ScreenEdge::Bottom);
  hidden = arrow.addState({S::OptionsMenu}, x, y, 0.0f, Vantel::MenuBlendTime, false);
  shown = arrow.addState({S::OptionsMenu}, x, y, 1.0f, Vantel::MenuBlendTime, true);
  arrow.forceState(hidden);
}

// Runs an arrow's actions without its sound (a held key's repeat).
void repeatArrow(TorvalenGUIButton& arrow) {
  if (!arrow.initialised || !arrow.enabled)
    return;
  // Iterates a copy, so an action that changes the arrow's action list does not disturb this pass;
  // actions run in the order they were added, which the gamma and volume rows rely on.
  const std::vector<VSmartPtr<VantelActionBase>> running = arrow.actions;
  for (const VSmartPtr<VantelActionBase>& action : running)
    action->executeAction();
}
} // namespace

// --- OptionRow -----------------------------------------------------------------

OptionRow::OptionRow(Options& screen, int n, L::Enum titleID, const char* barTexture, L::Enum valueID)
    : owner(screen), index(n) {
  // The row's line runs through the middle of its field (64 high from 15
  // above y): the highlight (72 high), the bar and the texts' capitals
  // (25 below a line's top in the rows' font) are centred on it.
  const float y = rowY(n);
  // The field starts 15 above y and is 64 high, so its middle is y + 17; for row 0 that is -223,
  // and the texts' tops go at -248.
  const float middle = y - 15.0f + 32.0f;
  const float textY = middle - 25.0f;
  title.scaleWithResolution = true;
  title.fadeTime = Vantel::MenuBlendTime;
  title.setFont(VantelFont::Small);
  title.setStringID(titleID);
  title.setRelativeXPos(ScreenEdge::Center, -300.0f);
  title.setRelativeYPos(ScreenEdge::Center, textY);

  // The field runs between the two arrows (the texture is the lists'
  // wider field).
  field.scaleToScreen = true;
  field.scaleWithResolution = true;
  field.fadeTime = Vantel::MenuBlendTime;
  field.loadTexture("textures/gui/elements/infofield_short.dds");
  field.referenceWidth = kFieldWidth;
  field.scaleToResolution();
  field.setRelativeXPos(ScreenEdge::Absolute, 1076.0f);
  field.setRelativeYPos(ScreenEdge::Center, y - 15.0f);
  scaledImage(highlight, "textures/gui/elements/selection_long.dds");
  highlight.setRelativeXPos(ScreenEdge::Absolute, 612.0f);
  highlight.setRelativeYPos(ScreenEdge::Center, middle - highlight.referenceHeight * 0.5f);
  // Only bar rows load a texture, and hasBar() tests exactly that, so a null or empty texture
  // makes this a text row.
  if (barTexture && *barTexture) {
    scaledImage(bar, barTexture);
    bar.setRelativeXPos(ScreenEdge::Center, 135.0f);
    bar.setRelativeYPos(ScreenEdge::Center, middle - bar.referenceHeight * 0.5f);
  }

  for (auto* text : {static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&valueText),
                     static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&dynamicValueText)}) {
    text->scaleWithResolution = true;
    text->fadeTime = Vantel::MenuBlendTime;
    text->setRelativeXPos(ScreenEdge::Center, 255.0f);
    text->setRelativeYPos(ScreenEdge::Center, textY);
  }
  valueText.setFont(VantelFont::Small);
  valueText.setAlignment(TextAlignment::Center);
  dynamicValueText.setFont(VantelFont::Small);
  dynamicValueText.setAlignment(TextAlignment::Center);
  // Gamma and the volumes use their bar; quality and language show a localized string; resolution,
  // with neither a string nor a bar, shows free text set by setValueText.
  usesValueText = valueID != L::ERR_StringID;
  usesDynamicText = !usesValueText && !hasBar();
  if (usesValueText)
    valueText.setStringID(valueID);

  // Arrows are placed from the screen bottom, so the y runs the other way from rowY: row 0 at 800,
  // row 5 at 310.
  const float arrowY = 800.0f - 98.0f * float(n);
  initArrow(leftArrow, kLeftHeld, 55.0f, arrowY, leftHidden, leftShown);
  initArrow(rightArrow, kRightHeld, 400.0f, arrowY, rightHidden, rightShown);
  // Every row starts unselected; the screen selects row 0 when it is shown.
  setSelected(false);
}

void OptionRow::setValue(float v) {
  value = v;
  if (hasBar()) {
    bar.uvRect[0] = 0.0f;
    // The bar's visible span grows with the value, e.g. value 0.5 shows half of its width.
    bar.uvRect[1] = bar.width * value;
  }
}

void OptionRow::setValueText(const char* text) {
  dynamicValueText.setText(text);
}

void OptionRow::setSelected(bool on) {
  selected = on;
  // Only the selected row's arrows can be pressed.
  leftArrow.initialised = rightArrow.initialised = on ? 1 : 0;
  if (on)
    highlight.fadeIn();
  else
    highlight.fadeOut();
}

void OptionRow::show(bool on) {
  const auto how = on ? FrontEndScreen::Fade::In : FrontEndScreen::Fade::Out;
  FrontEndScreen::fade(title, how);
  FrontEndScreen::fade(field, how);
  if (hasBar())
    FrontEndScreen::fade(bar, how);
  // A row shows at most one of its two value texts; the unused one is faded out even when the row
  // is shown.
  FrontEndScreen::fade(valueText, usesValueText ? how : FrontEndScreen::Fade::Out);
  FrontEndScreen::fade(dynamicValueText, usesDynamicText ? how : FrontEndScreen::Fade::Out);
  if (!on)
    highlight.fadeOut();
  // The arrows become visible with the row, but only the selected row's arrows respond, since
  // setSelected gates them.
  leftArrow.forceState(on ? leftShown : leftHidden);
  rightArrow.forceState(on ? rightShown : rightHidden);
}

void OptionRow::update(float dt) {
  const VMousePC& mouse = Vision::Mouse;
  // Hover selects only when the mouse actually moved, so a still cursor over a row does not take
  // the selection back from the keyboard.
  const bool moved = mouse.GetDeltaX() != 0.0f || mouse.GetDeltaY() != 0.0f;
  if (moved && !selected && highlight.containsPoint(mouse.GetX(), mouse.GetY()))
    owner.selectRow(this);
  if (!selected)
    return;
  TorvalenGUIButton* held = menuValue(kLeftHeld) != 0.0f    ? &leftArrow
                            : menuValue(kRightHeld) != 0.0f ? &rightArrow
                                                            : nullptr;
  // Releasing both keys restarts the initial wait; the repeat timer keeps what is left, so the
  // first repeat after a new wait may come sooner than RepeatTime.
  if (!held) {
    holdTimer = HoldTime;
    return;
  }
  // After HoldTime (0.5 s) of holding, the arrow's actions run every RepeatTime (0.125 s); the
  // first press itself is handled by the button, not here.
  holdTimer -= dt;
  if (holdTimer > 0.0f)
    return;
  repeatTimer -= dt;
  if (repeatTimer <= 0.0f) {
    repeatTimer = RepeatTime;
    repeatArrow(*held);
  }
}

// --- Options -------------------------------------------------------------------

Options::Options(std::function<void()> save) : FrontEndScreen(Hidden), saveSettings(std::move(save)) {
  pending.resolutionX = Vision::Video.GetXRes();
  pending.resolutionY = Vision::Video.GetYRes();
  // Defaults for when no settings manager exists; refreshFromSettings replaces them with the
  // stored settings when the screen is shown.
  pending.gamma = 9;
  pending.musicVolume = 16;
  pending.sfxVolume = 16;
  pending.quality = 1;
  pending.language = 1;

  placeFullScreen(background, "textures/gui/menu_bg.dds");
  scaledImage(box, "textures/gui/elements/superbox_options.dds");
  // Centred on the rows' highlight (612 to 1492 from the left edge).
  box.setRelativeXPos(ScreenEdge::Absolute, 1052.0f - box.referenceWidth * 0.5f);
  box.setRelativeYPos(ScreenEdge::Top, 240.0f);
  useMenuFadeTime(title);
  title.scaleWithResolution = true;
  title.setFont(VantelFont::Huge);
  title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  title.setAlignment(TextAlignment::Center);
  title.setStringID(L::Options_Options);
  title.setRelativeXPos(ScreenEdge::Center, 80.0f);
  title.setRelativeYPos(ScreenEdge::Top, 55.0f);

  auto initButton = [](TorvalenGUIButton& button, int input, L::Enum label, float x, int& hidden,
                       int& shown) {
    button.scaled = true;
    button.init(ButtonPlateType::Single, input, label, ScreenEdge::Center, ScreenEdge::Bottom);
    button.labelOffsetY = 20.0f;
    hidden = button.addState({S::OptionsMenu}, x, 150.0f, 0.0f, Vantel::MenuBlendTime, false);
    shown = button.addState({S::OptionsMenu}, x, 150.0f, 1.0f, Vantel::MenuBlendTime, true);
    button.forceState(hidden);
  };
  initButton(backButton, 13, L::Common_Back, -405.0f, backHidden, backShown);
  // Back only leaves; the previews are undone when the screen enters Hidden.
  backButton.addAction(new QuitOptionsAction());
  initButton(okButton, 12, L::Common_Ok, 85.0f, okHidden, okShown);
  okButton.addAction(new ApplySettingsAction(*this));

  addRow(L::Options_Resolution, nullptr, L::ERR_StringID);
  addRow(L::Options_Gamma, "textures/gui/elements/ramp_gamma.dds", L::ERR_StringID);
  addRow(L::Options_Quality, nullptr, L::Options_QualityHigh);
  addRow(L::Options_VolumeMusic, "textures/gui/elements/ramp_volume.dds", L::ERR_StringID);
  addRow(L::Options_VolumeSFX, "textures/gui/elements/ramp_volume.dds", L::ERR_StringID);
  addRow(L::MultiplayerMenu_Lobby_Language, nullptr, L::Language);
  // The volume bars cannot drop below one segment; AddPercentageAction clamps to this minimum.
  row(MusicVolume).minimum = row(EffectsVolume).minimum = Step;

  auto arrows = [](OptionRow& r, VantelActionBase* left, VantelActionBase* right) {
    r.leftArrow.addAction(left);
    r.rightArrow.addAction(right);
  };
  arrows(row(Resolution), new SwitchResolutionsAction(row(Resolution), false),
         new SwitchResolutionsAction(row(Resolution), true));
  arrows(row(Gamma), new AddPercentageAction(row(Gamma), -Step), new AddPercentageAction(row(Gamma), Step));
  // Added after the step actions, so gamma is set from the value the step has just produced.
  arrows(row(Gamma), new SetGammaAction(row(Gamma)), new SetGammaAction(row(Gamma)));
  arrows(row(Quality), new SwitchQualityAction(row(Quality), false),
         new SwitchQualityAction(row(Quality), true));
  for (Row r : {MusicVolume, EffectsVolume}) {
    // Same order as gamma: first the bar moves, then the volume is previewed from its new value.
    arrows(row(r), new AddPercentageAction(row(r), -Step), new AddPercentageAction(row(r), Step));
    arrows(row(r), new SetVolumeAction(row(r), r == MusicVolume),
           new SetVolumeAction(row(r), r == MusicVolume));
  }
  arrows(row(Language), new SwitchLanguageAction(row(Language), false),
         new SwitchLanguageAction(row(Language), true));

  setDefaultLocalState(Hidden);
  // Shown from the options menu alone; over the game (InGame together with OptionsMenu) it uses
  // ShownInGame, which keeps the game visible.
  addStateSlot({S::OptionsMenu}, Shown, Hidden);
  addStateSlot({S::GameModeMenu}, Hidden, Hidden);
  addStateSlot({S::InGame, S::OptionsMenu}, ShownInGame, Hidden);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

Options::~Options() {
  // Both callbacks are dropped before the rows go, so no frame or resolution callback can reach a
  // half-destroyed screen.
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  rows.clear();
}

void Options::addRow(L::Enum titleID, const char* barTexture, L::Enum valueID) {
  // A row's index is its position in `rows`, which is what the Row enum expects, so rows must be
  // added in the enum's order.
  rows.push_back(std::make_unique<OptionRow>(*this, int(rows.size()), titleID, barTexture, valueID));
}

void Options::selectRow(OptionRow* r) {
  // Deselects the old row first; if `r` is not in `rows`, currentRow stays and the old row is
  // simply selected again.
  rows[std::size_t(currentRow)]->setSelected(false);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].get() == r)
      currentRow = int(i);
  rows[std::size_t(currentRow)]->setSelected(true);
}

void Options::selectNext() {
  // Wraps around: from the last row (5) to row 0.
  selectRow(rows[std::size_t((currentRow + 1) % RowCount)].get());
}

void Options::selectPrevious() {
  // Adding RowCount before subtracting keeps the modulo non-negative: from row 0 it gives (0 + 6 -
  // 1) % 6 = 5.
  selectRow(rows[std::size_t((currentRow + RowCount - 1) % RowCount)].get());
}

void Options::refreshFromSettings() {
  VantelScreenManager* screens = VantelScreenManager::sGlobalManager;
  if (screens)
    screens->findCurrentResolution();
  VantelUserSettingsManager* manager = userSettings();
  if (manager) {
    // The manager's stored resolution and language are brought in line with what is actually
    // running before they are copied, so `pending` starts from the current state.
    manager->settings.resolutionX = Vision::Video.GetXRes();
    manager->settings.resolutionY = Vision::Video.GetYRes();
    if (VantelStringLocalizationManager::sGlobalManager)
      manager->setLanguage(VantelStringLocalizationManager::GlobalManager().getCurrentLanguage());
    pending = manager->settings;
  }
  VString resolution;
  resolution.Format("%i x %i", Vision::Video.GetXRes(), Vision::Video.GetYRes());
  row(Resolution).setValueText(resolution.AsChar());
  // Stored steps 0..16 become bar values 0..1, e.g. gamma 8 becomes 0.5.
  row(Gamma).setValue(float(pending.gamma) / 16.0f);
  row(MusicVolume).setValue(float(pending.musicVolume) / 16.0f);
  row(EffectsVolume).setValue(float(pending.sfxVolume) / 16.0f);
  row(Quality).valueText.setStringID(pending.quality == 0 ? L::Options_QualityLow : L::Options_QualityHigh);
}

void Options::showScreen(bool on) {
  const Fade how = on ? Fade::In : Fade::Out;
  fade(background, how);
  fade(box, how);
  fade(title, how);
  backButton.forceState(on ? backShown : backHidden);
  okButton.forceState(on ? okShown : okHidden);
  for (auto& r : rows) {
    r->show(on);
    r->setSelected(false);
  }
}

void Options::enterLocalState(int n) {
  // refreshFromSettings runs before the rows are shown so they appear with their values; the
  // selection is set after showScreen, which deselects every row.
  if (n == Shown || n == ShownInGame) {
    Vantel::VantelCallback2.RegisterCallback(this);
    refreshFromSettings();
    showScreen(true);
    currentRow = 0;
    rows[0]->setSelected(true);
    // Over a running game the game stays visible around the box.
    if (n == ShownInGame)
      background.fadeOut();
  } else if (n == Hidden) {
    // Only a screen that was shown has the frame callback registered, so the entry Hidden state
    // and repeated hides do not reapply settings.
    if (Vantel::VantelCallback2.IsRegistered(this)) {
      Vantel::VantelCallback2.DeregisterCallback(this);
      // Undo the previews: the stored settings again (after OK these are the
      // applied ones), the stored gamma with them.
      if (VantelUserSettingsManager* manager = userSettings()) {
        manager->applySettings(manager->settings);
        manager->applyGammaAndTextureLODBias();
      }
    }
    showScreen(false);
  }
}

void Options::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  // The frame callback drives input; a resolution change only has to refit the full-screen
  // background.
  if (data->m_pSender == &Vantel::VantelCallback2)
    onFrame(menuTimeDifference());
  else if (data->m_pSender == &Vantel::VantelResolutionChanged)
    recentreFullScreen(background);
}

void Options::onFrame(float dt) {
  // Keys count as pressed above 0.7 and act only on the frame they go down; down wins when both go
  // down together.
  const int down = menuValue(kDownHeld) > kHeld ? 1 : 0;
  if (down && !downHeldLastFrame) {
    selectNext();
  } else {
    const int up = menuValue(kUpHeld) > kHeld ? 1 : 0;
    if (up && !upHeldLastFrame)
      selectPrevious();
    upHeldLastFrame = up;
  }
  downHeldLastFrame = down;
  for (auto& r : rows)
    r->update(dt);
}

void Options::applyAndLeave() {
  if (VantelUserSettingsManager* manager = userSettings())
    manager->applySettings(pending);
  if (saveSettings)
    saveSettings();
  leave();
}

void Options::leave() {
  // From a running game it returns to the pause menu and re-enables the GUI; swallowPauseKey keeps
  // that key press from also reaching the pause menu.
  if (machine().isStateSet(S::InGame)) {
    machine().setState(S::MenuVisible);
    machine().unSetStates({S::DisableGUI, S::OptionsMenu});
    swallowPauseKey();
  } else {
    machine().resetStates({S::Mainmenu});
  }
}

// --- Actions -------------------------------------------------------------------

void SwitchResolutionsAction::executeAction() {
  VantelScreenManager* screens = VantelScreenManager::sGlobalManager;
  // With no known resolutions the arrows do nothing.
  if (!screens || screens->supportedResolutions.empty())
    return;
  const ScreenResolution r =
      next ? screens->getNextSupportedResolution() : screens->getPrevSupportedResolution();
  VString text;
  text.Format("%i x %i", r.width, r.height);
  row.setValueText(text.AsChar());
  // Only the pending resolution changes; it is applied with the rest on OK.
  row.owner.pending.resolutionX = r.width;
  row.owner.pending.resolutionY = r.height;
}

void AddPercentageAction::executeAction() {
  // Clamped to [minimum, 1], e.g. 0.97 + 0.0625 gives 1.
  float v = row.value + delta;
  if (v > 1.0f)
    v = 1.0f;
  if (v < row.minimum)
    v = row.minimum;
  row.setValue(v);
}

void SetGammaAction::executeAction() {
  row.owner.pending.gamma = barSteps(row.value);
  // Higher bar values give a lower gamma value, e.g. value 0.5 gives 1.0; this previews at once,
  // while `pending.gamma` keeps the step.
  const float g = 1.5f - row.value;
  VVideo::SetGamma(0, g, g, g);
}

void SetVolumeAction::executeAction() {
  const int v = barSteps(row.value);
  // Fewer than 2 steps mutes the sound, e.g. value 0.0625 is 1 step and gives volume 0; the stored
  // step still keeps 1.
  const float volume = v < 2 ? 0.0f : row.value;
  VantelSoundManager* sound = VantelSoundManager::sGlobalManager;
  if (music) {
    row.owner.pending.musicVolume = v;
    if (sound)
      sound->setMusicVolume(volume);
  } else {
    row.owner.pending.sfxVolume = v;
    // The effects' test sound plays only when the volume changed.
    if (sound && sound->setSFXVolume(volume))
      sound->triggerSound("audio/sfx/menu/menu_options_soundvolume", 1.0f, nullptr);
  }
}

void SwitchQualityAction::executeAction() {
  // Only two levels, so both directions flip between 0 (low) and 1 (high).
  int q = row.owner.pending.quality + (next ? 1 : -1);
  if (q > 1)
    q = 0;
  if (q < 0)
    q = 1;
  row.valueText.setStringID(q == 0 ? L::Options_QualityLow : L::Options_QualityHigh);
  row.owner.pending.quality = q;
}

void SwitchLanguageAction::executeAction() {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return;
  VantelStringLocalizationManager& localization = VantelStringLocalizationManager::GlobalManager();
  int language = int(localization.getCurrentLanguage()) + (next ? 1 : -1);
  // Wraps within 1..LanguageCount-1, skipping NoLanguage; the change takes effect at once and
  // `pending` records it.
  if (language >= VantelLanguages::LanguageCount)
    language = 1;
  if (language <= VantelLanguages::NoLanguage)
    language = VantelLanguages::LanguageCount - 1;
  localization.changeLanguage(VantelLanguages::Enum(language));
  row.owner.pending.language = language;
}
