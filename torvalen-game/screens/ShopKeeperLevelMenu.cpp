/*
 * Drives the shop hub, the scene between levels, through three classes. Each hub entry is tied to
 * a frame entity in the scene, highlights it, and lets the mouse pick it by casting a ray from the
 * camera. The shopkeeper shows one message at a time (gossip, greeting or shop help) in a box
 * whose height grows with the wrapped text. The hub menu pairs sets of global states with local
 * state numbers: setLocalState reacts once on entering a number, and OnHandleCallback advances the
 * walk blenders and handles back every frame. Entities are bound by name when a level finishes
 * loading and released in local state 6, and the names are refitted whenever the resolution
 * changes.
 */
#include "screens/ShopKeeperLevelMenu.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "engine/Vision.h"
#include "engine/core/VRandom.h"
#include "engine/input/VMousePC.h"
#include "engine/render/VisContextCamera_cl.h"
#include "engine/render/VisFont_cl.h"
#include "engine/render/VisRenderContext_cl.h"
#include "engine/render/VisRenderer_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelHelper.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "physics/binding/VisCollisionToolkit_cl.h"
#include "players/VantelPlayerManager.h"
#include "presentation/VantelAnimationComponents.h"
#include "presentation/audio/VantelSoundManager.h"
#include "presentation/gui/VantelScreenManager.h"
#include "screens/FrontEndScreen.h"
#include "screens/ShopHubLinks.h"
#include "vehicles/InputActions.h"
#include "vehicles/VantelInputManager.h"

using S = VantelStates;

namespace {
VantelStateMachine& states() {
  return VantelStateMachine::GlobalManager();
}

// Plays nothing, without an error, when there is no sound manager.
void playSound(const char* name) {
  if (VantelSoundManager::sGlobalManager)
    VantelSoundManager::GlobalManager().triggerSound(name, 1.0f, nullptr);
}

// Story mode stands in until the player manager exists, so the story-only messages are checked
// first.
GameMode::Enum gameMode() {
  return VantelPlayerManager::sGlobalManager ? VantelPlayerManager::GlobalManager().getGameMode()
                                             : GameMode::Storymode;
}

// Only server (1) and client (2) count; none (0) and peer (3) are treated as a game on one
// machine.
bool networkGame() {
  const int t = HubNetwork::get().netType();
  return t == 1 || t == 2;
}

// Every hub widget fades over the menu blend time, so they all appear and disappear together.
void anchor(VantelGUIObjectAlphaBlenderPolicy& o, ScreenEdge::Enum xe, float x, ScreenEdge::Enum ye,
            float y) {
  o.fadeTime = Vantel::MenuBlendTime;
  o.setRelativeXPos(xe, x);
  o.setRelativeYPos(ye, y);
}
} // namespace

// ------------------------------------------------------------ hub entry

VantelLevelObjectWithSubtitlesMenuItem::VantelLevelObjectWithSubtitlesMenuItem() {
  subtitle.setFont(VantelFont::Medium);
  subtitle.setAlignment(TextAlignment::Center);
  subtitle.fadeTime = 0.25f;
  subtitle.setRelativeXPos(ScreenEdge::Center, 0);
  // The caption sits at kCaptionY at full scale until fitCaptions shrinks it for the screen.
  subtitle.setRelativeYPos(ScreenEdge::Bottom, ShopKeeperLevelMenu::kCaptionY);
}

VantelLevelObjectWithSubtitlesMenuItem::~VantelLevelObjectWithSubtitlesMenuItem() {
  // Deregistering keeps the callback list from calling a destroyed entry.
  Vantel::VantelCallback2.DeregisterCallback(this);
}

void VantelLevelObjectWithSubtitlesMenuItem::setFrame(VisBaseEntity_cl* entity) {
  // The ray target list holds at most the current frame, so isUnderMouse tests only this entry's
  // frame; with a null frame it is left empty.
  rayTargets.Clear();
  frame = entity;
  if (frame) {
    // Visibility follows the highlight flag, so a frame bound after the entry was highlighted
    // appears straight away.
    frame->SetVisibleBitmask(highlighted ? 0xFFFFFFFFu : 0u);
    frame->SetTraceAccuracy(VisBaseEntity_cl::TRACE_BOX); // the frame is hollow: its box is the target
    rayTargets.AppendEntry(frame);
  }
}

void VantelLevelObjectWithSubtitlesMenuItem::highlight() {
  subtitle.fadeIn();
  if (frame)
    frame->SetVisibleBitmask(0xFFFFFFFFu);
  highlighted = true;
  Vantel::VantelCallback2.RegisterCallback(this);
}

void VantelLevelObjectWithSubtitlesMenuItem::unHighlight() {
  subtitle.fadeOut();
  if (frame)
    frame->SetVisibleBitmask(0u);
  highlighted = false;
  // On the frame callback while the menu shows, highlighted or not: the
  // mouse can pick it (also one that was never highlighted).
  Vantel::VantelCallback2.RegisterCallback(this);
}

void VantelLevelObjectWithSubtitlesMenuItem::select() {
  // Copy: an action may change the hub.
  const VantelActionList copy = actions;
  runActions(copy);
}

void VantelLevelObjectWithSubtitlesMenuItem::hide() {
  subtitle.fadeOut();
  if (frame)
    frame->SetVisibleBitmask(0u);
  highlighted = false;
  // Of highlight, unHighlight and hide, only hide deregisters, so a hidden entry stops reacting to
  // the mouse.
  Vantel::VantelCallback2.DeregisterCallback(this);
}

bool VantelLevelObjectWithSubtitlesMenuItem::isUnderMouse() const {
  VisRenderContext_cl* context = VisRenderContext_cl::GetMainRenderContext();
  if (!frame || !context || !context->GetCamera())
    return false;
  const hkvVec3 start = context->GetCamera()->GetPosition();
  hkvVec3 direction;
  // The ray runs 100 units from the camera through the mouse position.
  context->GetTraceDirFromScreenPos(Vision::Mouse.GetX(), Vision::Mouse.GetY(), direction, 100.0f);
  // The entity counts as under the mouse when the trace call returns false.
  return !Vision::CollisionToolkit.TraceLineEntities(start, start + direction, rayTargets);
}

void VantelLevelObjectWithSubtitlesMenuItem::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // Reacts only to the per-frame callback, and only while a frame is bound.
  if (!data || data->m_pSender != &Vantel::VantelCallback2 || !frame)
    return;
  if (VantelInputManager::sGlobalManager && VantelInputManager::GlobalManager().inputBlocked)
    return;
  const bool moved = Vision::Mouse.GetDeltaX() != 0.0f || Vision::Mouse.GetDeltaY() != 0.0f;
  // A click means pressed now but not in the last frame, so holding the button selects only once.
  const bool clicked = Vision::Mouse.IsLeftButtonPressed() && !VantelHelper::LeftMouseDownLastFrame;
  // The cheap input checks come before the ray trace, which runs only on a frame with movement or
  // a click.
  if (!moved && !clicked)
    return;
  if (!isUnderMouse())
    return;
  // Hovering moves the menu's selection and clicking runs the entry; when both happen in one
  // frame, the selection moves first.
  if (moved && owningMenu)
    owningMenu->setSelectedEntry(this);
  if (clicked)
    select(); // through the entry's sound decorator
}

// ------------------------------------------------------------ shopkeeper

VeverTheShopkeeper::VeverTheShopkeeper() {
  // Layout pixels of the 1920 x 1080 reference, scaled to the screen: the
  // text's font (slot 6) follows the screen width, so the box, the wrap
  // width and the button do too.
  textBox.scaleToScreen = true;
  textBox.scaleWithResolution = true;
  speech.scaleWithResolution = true;
  textBox.loadTexture("textures/gui/shop/shop_textbox.dds");
  // The box texture's own height is kept as the smallest box fitBox may draw.
  artHeight = textBox.referenceHeight;
  const float boxW = textBox.referenceWidth, boxH = artHeight;
  // Offsetting by half the size centres the box on the screen.
  anchor(textBox, ScreenEdge::Center, -0.5f * boxW, ScreenEdge::Center, -0.5f * boxH);
  speech.setFont(VantelFont::Small);
  speech.wrapFont = VantelFont::Small;
  speech.wrapWidth = 610.0f;
  speech.wrapWidthScaled = true;
  // The text starts kTextMargin inside the box's top-left corner.
  anchor(speech, ScreenEdge::Center, kTextMargin - 0.5f * boxW, ScreenEdge::Center,
         kTextMargin - 0.5f * boxH);
  // On the box's lower edge.
  confirmButton.scaled = true;
  confirmButton.init(ButtonPlateType::Medium, InputActions::AcceptPressed,
                     VantelLocalizedStrings::Shop_MessageConfirm, ScreenEdge::Center, ScreenEdge::Center);
  // The button's y is measured from the screen centre: half the box height, less its distance
  // above the lower edge.
  const float buttonY = 0.5f * boxH - kButtonAboveEdge;
  // Hidden by default; shown only while ShopKeeperLevel and VeverMessage are both set.
  confirmButton.addState({}, -210.0f, buttonY, 0.0f, 0.5f, false);
  confirmButton.addState({S::ShopKeeperLevel, S::VeverMessage}, -210.0f, buttonY, 1.0f, 0.5f, true);
  // Kept as a member so setLocalState can change where confirm leads for each kind of message, and
  // so confirm() can run it directly.
  confirmAction = new VantelSetStateAction(S::ChillOutArea);
  confirmButton.addAction(confirmAction);
  // Local state 0 (showing) needs ShopKeeperLevel and VeverMessage together; any other state set
  // gives the default 1, which hides the box.
  addStateSlot({S::ShopKeeperLevel, S::VeverMessage}, 0, 1);
  setDefaultLocalState(1);
}

VeverTheShopkeeper::~VeverTheShopkeeper() = default;

void VeverTheShopkeeper::fitBox() {
  speech.updateLayout();
  const float factor = VantelScreenManager::sYResolutionFactor;
  // The line height is in screen pixels, and dividing by the Y factor brings it back to reference
  // pixels. For example, 3 lines of 30 px at factor 1.5 make 60 reference pixels; a zero factor is
  // treated as 1.
  const float textHeight =
      float(speech.getDrawnLineCount()) * speech.lineHeight / (factor > 0.0f ? factor : 1.0f);
  // The box grows to hold the text and the button under it, but never gets shorter than the art.
  const float boxH = std::max(artHeight, kTextMargin + textHeight + kTextAboveButton + kButtonAboveEdge);
  textBox.referenceHeight = boxH;
  textBox.scaleToResolution();
  textBox.setRelativeYPos(ScreenEdge::Center, -0.5f * boxH);
  speech.setRelativeYPos(ScreenEdge::Center, kTextMargin - 0.5f * boxH);
  // Every button state gets the new y, so the shown and hidden states stay on the same line.
  for (int i = 0; i < confirmButton.getStateCount(); ++i)
    confirmButton.states[std::size_t(i)].y = 0.5f * boxH - kButtonAboveEdge;
  confirmButton.updatePlacement(0.0f);
}

void VeverTheShopkeeper::confirm() {
  confirmAction->executeAction();
}

void VeverTheShopkeeper::setLocalState(int state) {
  // Returning early on the same number means a gossip line is chosen only once per showing.
  if (state == localState)
    return;
  localState = state;
  // Any non-zero state hides the box.
  if (state != 0) {
    textBox.fadeOut();
    speech.fadeOut();
    return;
  }
  textBox.fadeIn();
  int text = 0;
  const char* what = "gossip";
  switch (messageKind) {
  case Gossip:
    // Gossip and the greeting confirm back to the chill-out area, while shop help confirms into
    // the shop.
    confirmAction->state = S::ChillOutArea;
    // One of kGossipCount consecutive string ids starting at kGossipFirst.
    text = kGossipFirst + vRand() % kGossipCount;
    break;
  case Greeting:
    confirmAction->state = S::ChillOutArea;
    text = 442;
    what = "greeting";
    break;
  case ShopHelp:
    confirmAction->state = S::Shop;
    text = 447;
    what = "shop help";
    break;
  default:
    break;
  }
  // The box takes its confirm from now on.
  Vision::Error.SystemMessage("VeverTheShopkeeper: the shopkeeper's %s shows", what);
  // Wrapped anew for the screen of now: the cache may hold it wrapped for
  // the size the screen had when it last showed.
  if (VantelStringLocalizationManager::sGlobalManager)
    VantelStringLocalizationManager::GlobalManager().emptyCachedString(VantelLocalizedStrings::Enum(text));
  speech.setStringID(VantelLocalizedStrings::Enum(text));
  // Runs after setStringID, so the line count belongs to the new text.
  fitBox();
  speech.fadeIn();
  playSound("audio/sfx/characters/vever/vever_talk");
  // The shopkeeper talks; his idling takes over again afterwards.
  if (auto* animation = entity ? entity->Components().GetComponentOfType<VantelAnimationRandom>() : nullptr)
    animation->overrideCurrentAnim("stan");
  // The next showing is gossip unless a caller sets another kind before it.
  messageKind = Gossip;
}

// ------------------------------------------------------------ hub

ShopKeeperLevelMenu::ShopKeeperLevelMenu() {
  // Both walks take kWalkTime; OnHandleCallback advances them and unsets Transitioning when they
  // end.
  intoShopBlender.setTime(kWalkTime);
  backBlender.setTime(kWalkTime);
  shop.hub = this;

  // The menu is shown only in the plain chill-out area and hidden while walking, while the
  // shopkeeper talks and while the quit box is open.
  hubMenu.addMenuVisibleGlobalStateSlot({S::ShopKeeperLevel, S::ChillOutArea});
  hubMenu.addMenuInVisibleGlobalStateSlot({S::ShopKeeperLevel, S::ChillOutArea, S::Transitioning});
  hubMenu.addMenuInVisibleGlobalStateSlot({S::ShopKeeperLevel, S::ChillOutArea, S::VeverMessage});
  hubMenu.addMenuInVisibleGlobalStateSlot({S::ShopKeeperLevel, S::ChillOutArea, S::QuitMessage});
  struct EntryDef {
    VSmartPtr<HubEntry>* entry;
    int x, y, subtitle;
    std::vector<VantelActionBase*> actions;
  };
  // One row in the order the objects stand on the screen (bistro, garage,
  // map board, then the exit behind the camera): the menu's left and right
  // then undo each other, as the hub's two arrow icons promise.
  const EntryDef defs[] = {
      {&toShop, 1, 0, 19, {new VantelSetStatesAction({S::Shop, S::Transitioning})}},
      {&bistro, 0, 0, 425, {new VantelSetStatesAction({S::VeverMessage})}},
      {&toMap, 2, 0, 20, {new VantelSetStatesAction({S::Map}), new VantelSendReadyForNextLevelAction(true)}},
      {&toMenu, 3, 0, 21, {new VantelSetStateAction(S::QuitMessage)}},
  };
  for (const EntryDef& d : defs) {
    HubEntry* e = new HubEntry();
    e->switchSound = "audio/SFX/menu/menu_switch";
    e->selectSound = "audio/SFX/menu/menu_select";
    e->subtitle.setStringID(VantelLocalizedStrings::Enum(d.subtitle));
    for (VantelActionBase* action : d.actions)
      e->actions.emplace_back(action);
    e->owningMenu = &hubMenu;
    *d.entry = e;
    hubMenu.addEntry(e, d.x, d.y);
  }

  subtitleBox.loadTexture("textures/gui/elements/box_long.dds");
  anchor(subtitleBox, ScreenEdge::Center, -0.5f * subtitleBox.getSizeX(), ScreenEdge::Bottom, kSubtitleBoxY);
  // Both icons come from one 512-pixel sheet: the left icon's cell starts at u 0 and the right
  // one's at kIconSize, both in the row from 320. Anchoring them at -kIconX-kIconSize and kIconX
  // places them as mirror images around the centre.
  for (auto [icon, u, x] :
       {std::tuple{&leftIcon, 0.0f, -kIconX - kIconSize}, std::tuple{&rightIcon, kIconSize, kIconX}}) {
    icon->width = icon->height = 512.0f;
    icon->uvRect[0] = u;
    icon->uvRect[1] = u + kIconSize;
    icon->uvRect[2] = 320.0f;
    icon->uvRect[3] = 320.0f + kIconSize;
    anchor(*icon, ScreenEdge::Center, x, ScreenEdge::Bottom, kCaptionY);
  }
  // The players' status in a network game: placed in the reference layout
  // and scaled with the screen, as the garage's panel under it is.
  const struct {
    VantelImage<VantelGUIObjectAlphaBlenderPolicy>* bar;
    const char* texture;
    VantelImage<VantelGUIObjectAlphaBlenderPolicy>* mark;
    VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy>* name;
    float step;
  } status[] = {
      {&player1Status, "textures/gui/elements/player_status_player1.dds", &player1Ready, &player1Name, 0.0f},
      {&player2Status, "textures/gui/elements/player_status_player2.dds", &player2Ready, &player2Name,
       kStatusStep}};
  for (const auto& s : status) {
    s.bar->scaleToScreen = true;
    s.bar->scaleWithResolution = true;
    s.bar->loadTexture(s.texture);
    // Player 2's bar, mark and name are Player 1's moved right by kStatusStep.
    anchor(*s.bar, ScreenEdge::Absolute, kStatusX + s.step, ScreenEdge::Top, kStatusY);
    // The tick, cell (2, 4) of the keyboard's button sheet.
    s.mark->scaleToScreen = true;
    s.mark->scaleWithResolution = true;
    // The tick's cell and size are set only when the sheet loads.
    if (s.mark->loadTexture("textures/gui/icon_buttons_keyboard.dds")) {
      s.mark->setSize(s.mark->referenceWidth, s.mark->referenceHeight);
      s.mark->uvRect[0] = 128.0f;
      s.mark->uvRect[1] = 192.0f;
      s.mark->uvRect[2] = 256.0f;
      s.mark->uvRect[3] = 320.0f;
      s.mark->scaleToResolution();
    }
    anchor(*s.mark, ScreenEdge::Absolute, kReadyX + s.step, ScreenEdge::Top, kReadyY);
    s.name->scaleWithResolution = true;
    s.name->setFont(VantelFont::Font32);
    anchor(*s.name, ScreenEdge::Absolute, kNameX + s.step, ScreenEdge::Top, kNameY);
  }

  // Pairs each set of global states with a local number. A set that matches no row gets local 6,
  // the default, as do the rows for loading, autostart loading and a network game in a level.
  const struct {
    VantelGlobalStates states;
    int local;
  } slots[] = {
      {{S::ShopKeeperLevel, S::ChillOutArea}, 0},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Loading}, 6},
      {{S::ShopKeeperLevel, S::Shop}, 3},
      {{S::ShopKeeperLevel, S::Map}, 4},
      {{S::ShopKeeperLevel, S::VeverMessage}, 5},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::QuitMessage}, 18},
      {{S::ShopKeeperLevel, S::Map, S::QuitMessage}, 18},
      {{S::ShopKeeperLevel, S::Shop, S::QuitMessage}, 18},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning}, 1},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Transitioning}, 2},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer}, 7},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer, S::Loading}, 6},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       8},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel, S::Loading},
       6},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer, S::QuitMessage}, 18},
      {{S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::NetworkMultiplayer, S::QuitMessage,
        S::NetworkSessionReadyForNextLevel},
       18},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Transitioning, S::Multiplayer, S::NetworkMultiplayer}, 11},
      {{S::ShopKeeperLevel, S::ChillOutArea, S::Transitioning, S::Multiplayer, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       12},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning, S::Multiplayer, S::NetworkMultiplayer}, 9},
      {{S::ShopKeeperLevel, S::Shop, S::Transitioning, S::Multiplayer, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       10},
      {{S::ShopKeeperLevel, S::Shop, S::Multiplayer, S::NetworkMultiplayer}, 13},
      {{S::ShopKeeperLevel, S::Shop, S::Multiplayer, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       14},
      {{S::ShopKeeperLevel, S::Map, S::Multiplayer, S::NetworkMultiplayer}, 15},
      {{S::ShopKeeperLevel, S::Map, S::Multiplayer, S::NetworkMultiplayer,
        S::NetworkSessionReadyForNextLevel},
       16},
      {{S::NetworkSessionAutostartShop}, 17},
      {{S::NetworkSessionAutostartShop, S::Loading}, 6},
      {{S::InGame, S::Multiplayer, S::NetworkMultiplayer}, 6},
  };
  for (const auto& s : slots)
    addStateSlot(s.states, s.local, 6);
  setDefaultLocalState(6);
  initButtons();

  // The frame, level-loaded and resolution callbacks are all deregistered again in the destructor.
  Vantel::VantelCallback2.RegisterCallback(this);
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

ShopKeeperLevelMenu::~ShopKeeperLevelMenu() {
  Vantel::VantelCallback2.DeregisterCallback(this);
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  hubMenu.clearEntries();
}

void ShopKeeperLevelMenu::fitCaptions() {
  // The box and the icons keep their pixel size while the captions' font
  // grows with the screen.
  const float roomWidth = 2.0f * (kIconX - kCaptionIconMargin);
  // The room in height runs from the caption's anchor to the box's far edge, less a rim margin;
  // when that is zero or less, the height check below is skipped.
  const float roomHeight = kCaptionY - (kSubtitleBoxY - subtitleBox.getSizeY()) - kCaptionRimMargin;
  for (HubEntry* e : {toShop.GetPtr(), toMap.GetPtr(), toMenu.GetPtr(), bistro.GetPtr()}) {
    auto& caption = e->subtitle;
    // Measuring at scale 1 keeps an earlier shrink from being applied twice.
    caption.scale = 1.0f;
    caption.updateLayout();
    const VisFont_cl* font = caption.getFontObject();
    if (!font)
      continue;
    float widest = 0.0f;
    for (int i = 0; i < caption.getDrawnLineCount(); ++i)
      widest = std::max(widest, caption.getLineWidth(i));
    float scale = 1.0f;
    // For example, with 800 of room and a widest line of 1000 the scale is 0.8; if the font is 60
    // high and the height room is 45, min(0.8, 0.75) gives 0.75.
    if (widest > roomWidth)
      scale = roomWidth / widest;
    if (roomHeight > 0.0f && font->GetFontHeight() > roomHeight)
      scale = std::min(scale, roomHeight / font->GetFontHeight());
    caption.scale = scale;
    caption.updateLayout();
    // A smaller line is drawn in the middle of its full height: the anchor
    // rises by as much, so that the line's top stays where it was.
    caption.setRelativeYPos(ScreenEdge::Bottom, kCaptionY + caption.verticalOffset);
  }
}

void ShopKeeperLevelMenu::fadeNavigation(bool in) {
  for (VantelGUIObjectAlphaBlenderPolicy* o : {static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&subtitleBox),
                                               static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&leftIcon),
                                               static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&rightIcon)})
    in ? o->fadeIn() : o->fadeOut();
}

void ShopKeeperLevelMenu::showNames() {
  // The ready marks start hidden and readySent is cleared, so nobody counts as ready on arrival
  // until a message or this player's own choice says so.
  player1Ready.fadeOut();
  player1Name.fadeIn();
  player1Status.fadeIn();
  player2Ready.fadeOut();
  player2Name.fadeIn();
  player2Status.fadeIn();
  fitNames();
  readySent = false;
}

void ShopKeeperLevelMenu::fitNames() {
  // The names follow the screen as their bars do: their font keeps its one
  // size, so they are drawn at the screen's scale, each cut where it would
  // run into its ready mark.
  HubNetwork& net = HubNetwork::get();
  for (auto [name, full] :
       {std::pair{&player1Name, net.getServerName()}, std::pair{&player2Name, net.getClientName()}}) {
    // The name uses the screen's X factor because its font does not grow with the resolution.
    name->scale = VantelScreenManager::sXResolutionFactor;
    // The name is cut to the gap between its start and the ready mark, less kNameGap.
    name->setText(
        FrontEndScreen::fitToWidth(full.AsChar(), name->getFontObject(), kReadyX - kNameX - kNameGap)
            .c_str());
    name->updateLayout();
    // A smaller line is drawn in the middle of its full height: the anchor
    // rises by as much, so that the line's top keeps its place.
    name->setRelativeYPos(ScreenEdge::Top,
                          kNameY - name->verticalOffset / VantelScreenManager::sYResolutionFactor);
  }
}

void ShopKeeperLevelMenu::hideStatus() {
  for (VantelGUIObjectAlphaBlenderPolicy* o :
       {static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&player1Status),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&player2Status),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&player1Name),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&player2Name),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&player1Ready),
        static_cast<VantelGUIObjectAlphaBlenderPolicy*>(&player2Ready)})
    o->fadeOut();
}

void ShopKeeperLevelMenu::showOtherPlayerReadyMark(bool ready) {
  const int t = HubNetwork::get().netType();
  if (t != 1 && t != 2)
    return;
  // The server is Player 1, so for it the other player's mark is index 1; for a client it is index
  // 0.
  auto& mark = readyMark(t == 1 ? 1 : 0);
  ready ? mark.fadeIn() : mark.fadeOut();
}

void ShopKeeperLevelMenu::showOwnReadyMark(bool ready) {
  const int t = HubNetwork::get().netType();
  if (t == 1 || t == 2) {
    auto& mark = readyMark(t == 1 ? 0 : 1);
    ready ? mark.fadeIn() : mark.fadeOut();
  }
  // readySent is set even on one machine, where no mark is shown.
  readySent = ready;
}

void ShopKeeperLevelMenu::announceReady(PlayerNumber::Enum player) {
  readyMark(player == PlayerNumber::Player1 ? 0 : 1).fadeIn();
  readySent = true;
}

void ShopKeeperLevelMenu::requestFreeplayStart() {
  // The pending flag is set before Shop is unset, so the shop side sees the request when the state
  // change reaches it.
  shop.freeplayStartPending = true;
  states().unSetState(S::Shop);
  playSound("audio/SFX/menu/menu_select");
}

void ShopKeeperLevelMenu::switchPlayer() {
  currentPlayer = currentPlayer == PlayerNumber::Player1 ? PlayerNumber::Player2 : PlayerNumber::Player1;
  shop.switchPlayer(currentPlayer, false);
  // The new shopper takes over back and quit, as one who walked in would.
  if (HubNetwork::get().netType() == 0) {
    backButton.player = currentPlayer;
    quitButton.player = currentPlayer;
  }
  shop.refresh();
}

void ShopKeeperLevelMenu::prepareQuitBox() {
  if (gPrepareHubQuitBox)
    gPrepareHubQuitBox();
}

void ShopKeeperLevelMenu::setLocalState(int n) {
  // The hub scene is small and seen whole: hardware occlusion queries only
  // pay off in the levels.
  if (n != localState)
    Vision::Renderer.SetUseHardwareOcclusion(n == 6);
  // State 6 runs its case again even when re-entered, so the release of entities and the freeplay
  // start check repeat; any other repeated number does nothing.
  if (n == localState && n != 6)
    return;
  VantelStateMachine& sm = states();
  const bool story = gameMode() == GameMode::Storymode;
  const bool netGame = networkGame();
  const int net = HubNetwork::get().netType();
  // Read once here for every case, from the state the network sets when the other player is ready.
  const bool otherReady = sm.isStateSet(S::NetworkSessionReadyForNextLevel);
  switch (n) {
  case 0:
  case 7:
  case 8:
  case 17: {
    HubProfiles& profiles = HubProfiles::get();
    // The greeting takes precedence over the hub's navigation. Its flag is cleared before
    // VeverMessage is set, so coming back to the chill-out area does not show it a second time.
    if (story && profiles.greetingPending()) {
      profiles.clearGreeting();
      shopkeeper.messageKind = VeverTheShopkeeper::Greeting;
      sm.setState(S::VeverMessage);
      break;
    }
    fitCaptions();
    fadeNavigation(true);
    sm.unSetState(S::NetworkSessionContinueToShop);
    if (sm.isStateSet(S::NetworkMultiplayer)) {
      showNames();
      showOtherPlayerReadyMark(otherReady);
      HubNetwork::get().sendPlayerGlobalstate(PlayerNumber::Player1);
    }
    // An autostart goes straight into the shop, leaving both the chill-out area and the autostart
    // state behind.
    if (sm.isStateSet(S::NetworkSessionAutostartShop)) {
      sm.setState(S::Shop);
      sm.unSetStates({S::ChillOutArea, S::NetworkSessionAutostartShop});
    } else {
      // The hub's entries take the player's choice from now on.
      Vision::Error.SystemMessage("ShopKeeperLevelMenu: the chill-out area's entries show");
    }
    if (VantelPlayerManager::sGlobalManager)
      VantelPlayerManager::GlobalManager().preloadPlayerBuggyResources();
    break;
  }
  case 1:
  case 9:
  case 10: {
    intoShopBlender.setToZero();
    intoShopBlender.blendToOne();
    fadeNavigation(false);
    PlayerNumber::Enum player = PlayerNumber::Player1;
    // On one machine, Player 2 shops when Player 2's accept input or the mouse button is down at
    // the moment of entering; otherwise Player 1 does. A network game overrides this with server
    // as Player 1 and client as Player 2.
    if (sm.isStateSet(S::Multiplayer) && !sm.isStateSet(S::NetworkMultiplayer) &&
        VantelInputManager::sGlobalManager &&
        (VantelInputManager::GlobalManager().getInputState(PlayerNumber::Player2).getValue(kAcceptInput) !=
             0.0f ||
         Vision::Mouse.IsLeftButtonPressed()))
      player = PlayerNumber::Player2;
    if (net == 1)
      player = PlayerNumber::Player1;
    else if (net == 2)
      player = PlayerNumber::Player2;
    currentPlayer = player;
    shop.switchPlayer(player, true);
    // On one machine only the shopper's keys press back and quit.
    if (net == 0) {
      backButton.player = player;
      quitButton.player = player;
    }
    Vision::Error.SystemMessage("ShopKeeperLevelMenu: player %i walks into the shop", int(player) + 1);
    if (story)
      showOtherPlayerReadyMark(otherReady);
    break;
  }
  case 2:
  case 11:
  case 12:
    Vision::Error.SystemMessage("ShopKeeperLevelMenu: player %i walks back to the chill-out area",
                                int(currentPlayer) + 1);
    backBlender.setToZero();
    backBlender.blendToOne();
    if (story)
      showOtherPlayerReadyMark(otherReady);
    break;
  case 3:
  case 13:
  case 14:
    fadeNavigation(false);
    showOtherPlayerReadyMark(otherReady);
    if (net == 1)
      currentPlayer = PlayerNumber::Player1;
    else if (net == 2)
      currentPlayer = PlayerNumber::Player2;
    shop.switchPlayer(currentPlayer, true);
    break;
  case 4:
  case 15:
  case 16:
    fadeNavigation(false);
    if (story) {
      // In story mode the own ready mark shows on the map only in a network game.
      showOwnReadyMark(sm.isStateSet(S::NetworkMultiplayer));
      showOtherPlayerReadyMark(otherReady);
    } else {
      // In freeplay the map resets the players' global state. A network game shows the names
      // again, and a game on one machine hands the shop back to Player 1.
      sm.unSetState(S::NetworkSessionContinueToShop);
      if (netGame) {
        showNames();
      } else {
        shop.switchPlayer(PlayerNumber::Player1, true);
        currentPlayer = PlayerNumber::Player1;
      }
      if (VantelPlayerManager::sGlobalManager)
        VantelPlayerManager::GlobalManager().resetGlobalState();
    }
    break;
  case 5:
    fadeNavigation(false);
    break;
  case 6:
    fadeNavigation(false);
    if (netGame) {
      // The status stays on screen while the hub is still set, for example during loading, and is
      // hidden once a level runs.
      if (!sm.isStateSet(S::ShopKeeperLevel))
        hideStatus();
      // If the other player became ready while this one was loading, the shared freeplay start is
      // asked for at once.
      if (otherReady) {
        readyMark(net == 1 ? 1 : 0).fadeIn();
        requestFreeplayStart();
      }
    } else {
      hideStatus();
    }
    // Frames and the shopkeeper entity are released here and found again by name when the next
    // level finishes loading.
    for (HubEntry* e : {toShop.GetPtr(), toMap.GetPtr(), toMenu.GetPtr(), bistro.GetPtr()})
      e->setFrame(nullptr);
    shopkeeper.entity = nullptr;
    break;
  case 18:
    fadeNavigation(false);
    prepareQuitBox();
    break;
  default:
    break;
  }
  // Updated only after the switch, so the code inside the cases still sees the previous number in
  // localState.
  localState = n;
}

void ShopKeeperLevelMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (!data)
    return;
  if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    fitNames();
    return;
  }
  if (data->m_pSender == &Vantel::VantelLevelLoadingFinished) {
    // An entity that is not found comes back null, and setFrame then leaves the entry without a
    // ray target.
    const std::pair<HubEntry*, const char*> frames[] = {{toShop, "selectGarage_frame"},
                                                        {bistro, "selectBistro_frame"},
                                                        {toMap, "selectMap_frame"},
                                                        {toMenu, "selectMenu_frame"}};
    for (auto [entry, key] : frames)
      entry->setFrame(Vision::Game.SearchEntity(key));
    shopkeeper.entity = Vision::Game.SearchEntity("vever");
    return;
  }
  if (data->m_pSender != &Vantel::VantelCallback2)
    return;
  VantelStateMachine& sm = states();
  const int net = HubNetwork::get().netType();
  VantelInputManager* input = VantelInputManager::sGlobalManager;
  const float back =
      input ? input->getInputState(net != 0 ? PlayerNumber::Both : currentPlayer).getValue(kBackInput) : 0.0f;
  if (back != 0.0f) {
    // In the chill-out area, back opens the quit box.
    if (localState == 0 || localState == 7 || localState == 8) {
      sm.setState(S::QuitMessage);
      playSound("audio/SFX/menu/menu_select");
    } else if (localState == 4 || localState == 15 || localState == 16) {
      // On the map in a network game, back only withdraws this machine's ready message.
      if (net != 0)
        HubNetwork::get().sendReadyToStartLevelMessage(false);
    } else if (gameMode() == GameMode::Freeplay && net != 0 && localState == 6 && readySent &&
               sm.isStateSet(S::ShopKeeperLevel)) {
      sm.setState(S::Shop);
      readyMark(net == 1 ? 0 : 1).fadeOut();
      readySent = false;
      shop.freeplayStartPending = false;
      shop.shelf->openShop();
      HubNetwork::get().sendReadyToStartLevelMessage(false);
    }
  }
  const float dt = Vantel::frameTime();
  // While the player walks in, the blender advances each frame. When it ends, Transitioning is
  // unset, which turns {ShopKeeperLevel, Shop, Transitioning} (local 1) into {ShopKeeperLevel,
  // Shop} (local 3).
  if (localState == 1 || localState == 9 || localState == 10) {
    intoShopBlender.update(dt);
    if (intoShopBlender.isFinishedBlending()) {
      sm.unSetState(S::Transitioning);
      HubProfiles& profiles = HubProfiles::get();
      // Shop help appears only once, in story mode, after the first walk into the shop.
      if (gameMode() == GameMode::Storymode && profiles.shopHelpPending()) {
        profiles.clearShopHelp();
        shopkeeper.messageKind = VeverTheShopkeeper::ShopHelp;
        sm.setState(S::VeverMessage);
      }
    }
  } else if (localState == 2 || localState == 11 || localState == 12) {
    backBlender.update(dt);
    if (backBlender.isFinishedBlending())
      sm.unSetState(S::Transitioning);
  }
}

void ShopKeeperLevelMenu::initButtons() {
  const float blend = Vantel::MenuBlendTime;
  struct ButtonDef {
    TorvalenGUIButton& button;
    int input;
    VantelLocalizedStrings::Enum label;
    ScreenEdge::Enum xEdge;
    float x;
    // For each shown set, every state in hiddenWith is added to make a set in which the button is
    // hidden; for example, back is hidden in {ShopKeeperLevel, Shop, Storymode, Transitioning}.
    std::vector<VantelGlobalStates> shownIn;
    std::vector<S::Enum> hiddenWith;
  };
  const ButtonDef defs[] = {
      {backButton,
       kBackInput,
       VantelLocalizedStrings::Common_Back,
       ScreenEdge::Right,
       370.0f,
       {{S::ShopKeeperLevel, S::Shop, S::Storymode}},
       {S::Transitioning, S::QuitMessage}},
      {quitButton,
       kBackInput,
       VantelLocalizedStrings::MainMenu_Quit,
       ScreenEdge::Right,
       370.0f,
       {{S::ShopKeeperLevel, S::Shop, S::Freeplay}, {S::ShopKeeperLevel, S::Map, S::Freeplay}},
       {S::QuitMessage}},
      {startButton,
       kStartInput,
       VantelLocalizedStrings::MultiplayerMenu_Lobby_StartGame,
       ScreenEdge::Right,
       720.0f,
       {{S::ShopKeeperLevel, S::Shop, S::Freeplay}},
       {S::QuitMessage}},
      {switchPlayerButton,
       kSwitchPlayerInput,
       VantelLocalizedStrings::Common_SwitchPlayer,
       ScreenEdge::Absolute,
       10.0f,
       {{S::ShopKeeperLevel, S::Shop, S::LocalMultiplayer, S::Freeplay}},
       {S::QuitMessage}},
  };
  for (const ButtonDef& d : defs) {
    d.button.scaled = true;
    // The start button's action plays its sound; the others have a sound
    // action of their own.
    d.button.selectSound = false;
    d.button.init(ButtonPlateType::Short, d.input, d.label, d.xEdge, ScreenEdge::Bottom);
    // The empty set is the hidden fallback for any set not listed.
    d.button.addState({}, d.x, 110.0f, 0.0f, blend, false);
    for (const VantelGlobalStates& shown : d.shownIn) {
      d.button.addState(shown, d.x, 110.0f, 1.0f, blend, true);
      for (S::Enum extra : d.hiddenWith) {
        VantelGlobalStates hidden = shown;
        hidden.set(extra);
        d.button.addState(hidden, d.x, 110.0f, 0.0f, blend, false);
      }
    }
  }
  // The actions run in order: the sound, then the shop category layer is cleared, then
  // ChillOutArea and Transitioning are set, which is local 2, the walk back.
  backButton.addAction(new VantelTriggerSoundAction("audio/SFX/menu/menu_select"));
  backButton.addAction(new VantelUnSetLayerAction(VantelStateLayer::ShopCategoryLayer));
  backButton.addAction(new VantelSetStatesAction({S::ChillOutArea, S::Transitioning}));
  quitButton.addAction(new VantelTriggerSoundAction("audio/SFX/menu/menu_select"));
  quitButton.addAction(new VantelSetStateAction(S::QuitMessage));
  // The start button has no sound action because requestFreeplayStart plays the select sound
  // itself.
  startButton.addAction(new HubFunctionAction([this] { requestFreeplayStart(); }));
  switchPlayerButton.addAction(new VantelTriggerSoundAction("audio/SFX/menu/menu_select"));
  switchPlayerButton.addAction(new HubFunctionAction([this] { switchPlayer(); }));
}
