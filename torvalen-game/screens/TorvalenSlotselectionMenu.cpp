/*
 * Shows the five save slots of the current mode as menu rows and gives each row the actions that
 * load it or start a new playthrough. It also hosts the delete question and the drop-in question.
 * Rows are built in two steps: requestSlotRows clears the list, registers for
 * ProfileSlotsChangedCallback, has the profile manager reread its slot list and fires the
 * callback, and OnHandleCallback then deregisters and builds the rows. The global states, mapped
 * through addStateSlot, choose the local state; enterLocalState shows the matching parts. The
 * actions at the end call back into the screen or the profile manager.
 */
#include "screens/TorvalenSlotselectionMenu.h"

#include "framework/VantelEvents.h"
#include "framework/VantelGlobals.h"
#include "framework/VantelServices.h"
#include "framework/VantelStateMachine.h"
#include "framework/VantelStringLocalizationManager.h"
#include "online/SteamApi.h"
#include "players/VantelPlayerManager.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenPlayerProfileManager.h"

using S = VantelStates;

namespace {
VantelStateMachine& machine() {
  return VantelStateMachine::GlobalManager();
}

// Zero when there is no player manager, so neither the Storymode nor the Freeplay branch of
// addRowActions is taken.
int gameMode() {
  return VantelPlayerManager::sGlobalManager ? int(VantelPlayerManager::GlobalManager().getGameMode()) : 0;
}

// Only the first line of a multi-line string; empty when there is no localization manager or the
// string has no lines.
VString localizedLine(VantelLocalizedStrings::Enum id) {
  if (!VantelStringLocalizationManager::sGlobalManager)
    return "";
  const VantelMultilineString& text = VantelStringLocalizationManager::GlobalManager().getLocalizedString(id);
  return text.getLineCount() > 0 ? text.getLine(0) : "";
}

template <class Image> void scaleWithScreen(Image& image) {
  image.scaleToScreen = true;
  image.scaleWithResolution = true;
}

// A plate button of this screen: scaled, on a single plate, placed from
// the screen's horizontal centre and its bottom edge.
void initButton(TorvalenGUIButton& button, int input, VantelLocalizedStrings::Enum label) {
  button.scaled = true;
  button.init(ButtonPlateType::Single, input, label, ScreenEdge::Center, ScreenEdge::Bottom);
}

// Hidden and shown placements that only the screen chooses; the button is
// locked at once so that the state machine never moves it.
void addScreenDrivenStates(TorvalenGUIButton& button, float x, float y, int& hidden, int& shown) {
  // The returned placement indices are kept by the caller for forceState; hidden is transparent
  // with the flag off, shown is opaque with the flag on.
  hidden = button.addState({}, x, y, 0.0f, Vantel::MenuBlendTime, false);
  shown = button.addState({}, x, y, 1.0f, Vantel::MenuBlendTime, true);
  // Every screen-driven button starts hidden until a local state shows it.
  button.forceState(hidden);
}
} // namespace

TorvalenSlotselectionMenu::TorvalenSlotselectionMenu() : FrontEndScreen(NoLocalState) {
  menu.init(nullptr, ListY, ScreenEdge::Top, 85.0f);
  menu.addMenuVisibleGlobalState({S::SlotSelection});
  // The list hides while the delete question is up, even though SlotSelection is still set.
  menu.addMenuInVisibleGlobalState({S::SlotSelection, S::DeleteSlotConfirmation});
  menu.setActive(true);

  // Each row's field lies under its row: as high as the row's highlight and
  // below it (the highlight's glow and lines are drawn on the field), at
  // the row's place: the list's first row 25 + 30 below its top, then every
  // 100 pixels.
  for (int i = 0; i < SlotCount; ++i) {
    VSmartPtr<VantelImage<VantelGUIObjectAlphaBlenderPolicy>> row =
        new VantelImage<VantelGUIObjectAlphaBlenderPolicy>(RowFieldLayer);
    scaleWithScreen(*row);
    useMenuFadeTime(*row);
    row->loadTexture("textures/gui/elements/infofield_long.dds");
    // Centred 85 pixels right of the screen's centre, the same column as the slot frame.
    row->setRelativeXPos(ScreenEdge::Center, 85.0f - row->referenceWidth * 0.5f);
    // Row 0 sits at 305 from the top, row 4 at 305 + 4 * 100 = 705.
    row->setRelativeYPos(ScreenEdge::Top, FirstRowY + RowSpacing * float(i));
    rowBackgrounds.push_back(row);
  }

  useMenuFadeTime(title);
  title.scaleWithResolution = true;
  title.setFont(VantelFont::Huge);
  title.color.setRGB(Vantel::VantelTitleColor.r, Vantel::VantelTitleColor.g, Vantel::VantelTitleColor.b);
  title.setAlignment(TextAlignment::Center);
  title.setStringID(VantelLocalizedStrings::Savegame_New);
  title.setRelativeXPos(ScreenEdge::Center, 80.0f);
  title.setRelativeYPos(ScreenEdge::Top, 55.0f);

  placeFullScreen(background, "textures/gui/menu_bg.dds");

  scaleWithScreen(slotFrame);
  useMenuFadeTime(slotFrame);
  slotFrame.loadTexture("textures/gui/elements/superbox_options.dds");
  // Centred on the rows (85 right of the screen's centre).
  slotFrame.setRelativeXPos(ScreenEdge::Center, 85.0f - slotFrame.referenceWidth * 0.5f);
  slotFrame.setRelativeYPos(ScreenEdge::Top, 240.0f);

  scaleWithScreen(dropInBox);
  useMenuFadeTime(dropInBox);
  dropInBox.loadTexture("textures/gui/elements/superbox_singleplayerJoin.dds");
  const float dropInHalfWidth = dropInBox.referenceWidth * 0.5f;
  // The box's centre is 20 pixels left of the screen's centre; its top is 200 pixels above the
  // centre.
  dropInBox.setRelativeXPos(ScreenEdge::Center, -20.0f - dropInHalfWidth);
  dropInBox.setRelativeYPos(ScreenEdge::Center, -200.0f);

  scaleWithScreen(confirmationBox);
  confirmationBox.loadTexture("textures/gui/elements/superbox_singleplayerJoin.dds");
  const float boxHalfWidth = confirmationBox.referenceWidth * 0.5f;
  confirmationBox.setRelativeXEdge(ScreenEdge::Center);
  confirmationBox.setRelativeYEdge(ScreenEdge::Center);
  // Unlike the fading parts, the confirmation box is driven by its states: transparent by default,
  // opaque under DeleteSlotConfirmation.
  confirmationBox.setDefaultState(-boxHalfWidth, -200.0f, 1.0f, 0.0f, Vantel::MenuBlendTime, 0);
  confirmationBox.addState({S::DeleteSlotConfirmation}, -boxHalfWidth, -200.0f, 1.0f, 1.0f,
                           Vantel::MenuBlendTime, 0, 0);

  confirmationText.scaleWithResolution = true;
  confirmationText.setFont(VantelFont::Small);
  confirmationText.setRelativeXEdge(ScreenEdge::Center);
  confirmationText.setRelativeYEdge(ScreenEdge::Center);
  confirmationText.setDefaultState(50.0f - boxHalfWidth, -162.0f, 1.0f, 0.0f, Vantel::MenuBlendTime, 0);
  confirmationText.addState({S::DeleteSlotConfirmation}, 50.0f - boxHalfWidth, -162.0f, 1.0f, 1.0f,
                            Vantel::MenuBlendTime, 0, 0);

  useMenuFadeTime(dropInQuestion);
  dropInQuestion.scaleWithResolution = true;
  dropInQuestion.setFont(VantelFont::Medium);
  dropInQuestion.wrapFont = VantelFont::Medium;
  // The box's width less the text's margin on both sides.
  dropInQuestion.wrapWidth = dropInBox.referenceWidth - 2.0f * (38.0f + 20.0f);
  dropInQuestion.wrapWidthScaled = true;
  dropInQuestion.setStringID(VantelLocalizedStrings::Message_SingleplayerJoin);
  // The question starts 38 pixels inside the box's left edge, one of the margins subtracted above.
  dropInQuestion.setRelativeXPos(ScreenEdge::Center, 38.0f - dropInHalfWidth);
  dropInQuestion.setRelativeYPos(ScreenEdge::Center, -162.0f);

  initButton(backButton, 13, VantelLocalizedStrings::Common_Back);
  addScreenDrivenStates(backButton, 98.0f, 150.0f, backHidden, backShown);
  backButton.addAction(new QuitSlotSelectionAction());
  initButton(deleteButton, 18, VantelLocalizedStrings::Savegame_Delete);
  addScreenDrivenStates(deleteButton, -402.0f, 150.0f, deleteHidden, deleteShown);
  deleteButton.addAction(new TryToDeleteProfileSlotAction(*this));
  initButton(dropInNoButton, 13, VantelLocalizedStrings::Common_Back);
  addScreenDrivenStates(dropInNoButton, 0.0f, 350.0f, dropInNoHidden, dropInNoShown);
  dropInNoButton.addAction(new DropInAction(*this, false));
  initButton(dropInYesButton, 12, VantelLocalizedStrings::Common_Ok);
  addScreenDrivenStates(dropInYesButton, -500.0f, 350.0f, dropInYesHidden, dropInYesShown);
  dropInYesButton.addAction(new DropInAction(*this, true));

  // The delete answers follow the state machine: they appear only under DeleteSlotConfirmation, so
  // the screen never forces them.
  initButton(deleteNoButton, 13, VantelLocalizedStrings::Common_No);
  deleteNoButton.addState({}, 0.0f, 350.0f, 0.0f, Vantel::MenuBlendTime, false);
  deleteNoButton.addState({S::DeleteSlotConfirmation}, 0.0f, 350.0f, 1.0f, Vantel::MenuBlendTime, true);
  deleteNoButton.addAction(new VantelUnSetStateAction(S::DeleteSlotConfirmation));
  initButton(deleteYesButton, 12, VantelLocalizedStrings::Common_Yes);
  deleteYesButton.addState({}, -500.0f, 350.0f, 0.0f, Vantel::MenuBlendTime, false);
  deleteYesButton.addState({S::DeleteSlotConfirmation}, -500.0f, 350.0f, 1.0f, Vantel::MenuBlendTime, true);
  // The deletion runs before the question closes; it reads the highlighted row, which the blocked
  // list cannot move in between.
  deleteYesButton.addAction(new DeleteProfileSlotAction(*this));
  deleteYesButton.addAction(new VantelUnSetStateAction(S::DeleteSlotConfirmation));

  setDefaultLocalState(Hidden);
  // With NoEmptyMPSlot also set the list is entered as DropInSlots, and the delete question can be
  // reached from both list variants.
  addStateSlot({S::DeleteSlotConfirmation}, DeleteQuestion, Hidden);
  addStateSlot({S::DeleteSlotConfirmation, S::NoEmptyMPSlot}, DeleteQuestion, Hidden);
  addStateSlot({S::SlotSelection}, SlotList, Hidden);
  addStateSlot({S::SlotSelection, S::NoEmptyMPSlot}, DropInSlots, Hidden);
  addStateSlot({S::DropIn}, DropInQuestion, Hidden);
  // Resolution changes recentre the full-screen background; the destructor deregisters.
  Vantel::VantelResolutionChanged.RegisterCallback(this);
}

TorvalenSlotselectionMenu::~TorvalenSlotselectionMenu() {
  Vantel::VantelResolutionChanged.DeregisterCallback(this);
  // Also deregistered here in case the screen dies between a request and its callback.
  ProfileSlotsChangedCallback.DeregisterCallback(this);
}

void TorvalenSlotselectionMenu::enterLocalState(int n) {
  switch (n) {
  case SlotList:
    title.setStringID(machine().isStateSet(S::Multiplayer)
                          ? VantelLocalizedStrings::MainMenu_StartMultiplayer
                          : VantelLocalizedStrings::MainMenu_StartSingleplayer);
    requestSlotRows();
    showSlotScreen(true);
    menu.unBlockInput();
    break;
  case Hidden:
    showSlotScreen(false);
    menu.unBlockInput();
    break;
  case DropInQuestion:
    dropInBox.fadeIn();
    dropInQuestion.fadeIn();
    dropInYesButton.forceState(dropInYesShown);
    dropInNoButton.forceState(dropInNoShown);
    // The game stays paused until dropIn or QuitSlotSelectionAction unpauses it.
    Vantel::pauseGame();
    menu.unBlockInput();
    break;
  case DropInSlots:
    dropInBox.fadeOut();
    dropInQuestion.fadeOut();
    dropInYesButton.forceState(dropInYesHidden);
    dropInNoButton.forceState(dropInNoHidden);
    // InGame is cleared while the player picks a slot to free; a free slot's actions or
    // QuitSlotSelectionAction set it again.
    machine().unSetState(S::InGame);
    requestSlotRows();
    showSlotScreen(true);
    menu.unBlockInput();
    break;
  case DeleteQuestion:
    backButton.forceState(backHidden);
    deleteButton.forceState(deleteHidden);
    showSlotScreen(false);
    background.fadeIn();
    // Only the delete question blocks the list's input; every other state unblocks it.
    menu.blockInput();
    break;
  default:
    break;
  }
}

void TorvalenSlotselectionMenu::showSlotScreen(bool show) {
  const Fade how = show ? Fade::In : Fade::Out;
  fade(title, how);
  fade(background, how);
  fade(slotFrame, how);
  for (auto& row : rowBackgrounds)
    fade(*row, how);
  backButton.forceState(show ? backShown : backHidden);
  deleteButton.forceState(show ? deleteShown : deleteHidden);
  // The drop-in parts are only ever hidden here; only DropInQuestion shows them.
  if (!show) {
    fade(dropInQuestion, Fade::Out);
    fade(dropInBox, Fade::Out);
    dropInYesButton.forceState(dropInYesHidden);
    dropInNoButton.forceState(dropInNoHidden);
  }
}

void TorvalenSlotselectionMenu::requestSlotRows() {
  menu.clearEntries();
  // Registering before the fire lets this screen receive its own callback; OnHandleCallback
  // deregisters, so each request builds the rows once.
  ProfileSlotsChangedCallback.RegisterCallback(this);
  if (gProfileManager)
    gProfileManager->readSlotList();
  Vantel::fireWithoutData(ProfileSlotsChangedCallback);
}

void TorvalenSlotselectionMenu::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  // A call without data is ignored.
  if (!data)
    return;
  if (data->m_pSender == &ProfileSlotsChangedCallback) {
    ProfileSlotsChangedCallback.DeregisterCallback(this);
    buildSlotRows();
  } else if (data->m_pSender == &Vantel::VantelResolutionChanged) {
    recentreFullScreen(background);
  }
}

void TorvalenSlotselectionMenu::buildSlotRows() {
  menu.clearEntries();
  for (int slot = 0; slot < SlotCount; ++slot) {
    const SaveSlotInfo* info = gProfileManager ? &gProfileManager->getSlotInfo(slot) : nullptr;
    // With no profile manager every row counts as empty.
    const bool empty = !info || info->fileName.IsEmpty();
    const unsigned row =
        menu.addMenuEntry(VantelLocalizedStrings::ERR_StringID, RowGap, "", 0.0f, RowTextOffset,
                          VantelFont::Small, "textures/gui/elements/selection_long.dds");
    if (empty)
      menu.setStringID(row, VantelLocalizedStrings::Common_NewProfile);
    else
      menu.setDynamicText(row, info->description.AsChar());
    addRowActions(row, slot, empty);
    // Rows are added in slot order after clearing, so a row index equals its slot; tryToDeleteSlot
    // relies on this.
    slotEmpty[slot] = empty;
  }
  menu.requestMenuUpdate();
  menu.setSelectedToFirstElement();
}

void TorvalenSlotselectionMenu::addRowActions(unsigned row, int slot, bool empty) {
  const int mode = gameMode();
  auto add = [&](VantelActionBase* action) { menu.addSelectedAction(row, action); };
  // Single player: an occupied slot loads and then leaves the slot list for the mode's area; an
  // empty one creates a profile and opens difficulty selection.
  if (!machine().isStateSet(S::Multiplayer)) {
    if (!empty) {
      // What follows the load runs only when the save loaded.
      TorvalenLoadProfileAction* load = new TorvalenLoadProfileAction(slot, true);
      load->addFollowUp(new VantelUnSetStateAction(S::SlotSelection));
      if (mode == GameMode::Storymode)
        load->addFollowUp(new VantelSetStatesAction({S::ShopKeeperLevel, S::ChillOutArea, S::Loading}));
      else if (mode == GameMode::Freeplay)
        load->addFollowUp(new VantelSetStatesAction({S::ShopKeeperLevel, S::Map, S::Loading}));
      add(load);
    } else {
      add(new TorvalenNewProfileAction(slot, false));
      add(new VantelSetStateAction(S::DifficultySelectionMenu));
      add(new VantelUnSetStateAction(S::SlotSelection));
    }
    return;
  }

  // Multiplayer: what comes after the slot is chosen.
  const bool noEmptySlot = machine().isStateSet(S::NoEmptyMPSlot);
  std::vector<VantelActionBase*> next;
  if (machine().isStateSet(S::MultiplayerMenu)) {
    next.push_back(new VantelSetStateAction(S::SessionRunningScreen));
  } else if (machine().isStateSet(S::LocalMultiplayer)) {
    if (mode == GameMode::Storymode)
      next.push_back(empty ? new VantelSetStatesAction({S::Multiplayer, S::DifficultySelectionMenu})
                           : new VantelSetStatesAction(
                                 {S::ShopKeeperLevel, S::Multiplayer, S::ChillOutArea, S::Loading}));
    else if (mode == GameMode::Freeplay)
      next.push_back(new VantelSetStatesAction({S::ShopKeeperLevel, S::Multiplayer, S::Map, S::Loading}));
  }
  // During a drop-in with no free slot, an occupied row leaves the list open so the player can
  // delete a slot instead.
  if (!noEmptySlot) {
    next.push_back(new VantelUnSetStateAction(S::SlotSelection));
  } else if (empty) {
    // The player freed this slot: the joint game starts in it and the game
    // runs on.
    next.push_back(new VantelUnSetStatesAction({S::SlotSelection, S::DropIn, S::NoEmptyMPSlot}));
    next.push_back(new VantelSetStatesAction({S::InGame}));
    next.push_back(new TorvalenNewProfileAction(slot, true));
    next.push_back(new JoinSecondPlayerAction());
    next.push_back(new VantelUnPauseGameAction());
  }
  // During that drop-in no slot is loaded; the row runs next directly, which creates the slot only
  // for an empty row.
  if (noEmptySlot) {
    for (VantelActionBase* action : next)
      add(action);
  } else if (!empty) {
    // A failed load skips every follow-up, so the player stays on the list.
    TorvalenLoadProfileAction* load = new TorvalenLoadProfileAction(slot, false);
    for (VantelActionBase* action : next)
      load->addFollowUp(action);
    add(load);
  } else {
    // The new profile runs before next, so the screens that follow already see the fresh slot.
    add(new TorvalenNewProfileAction(slot, false));
    for (VantelActionBase* action : next)
      add(action);
  }
}

void TorvalenSlotselectionMenu::tryToDeleteSlot() {
  const int row = menu.getCurrentYIndex();
  // Out-of-range or empty rows, or a missing manager, end here without a question.
  if (row < 0 || row >= SlotCount || slotEmpty[row] || !gProfileManager)
    return;
  machine().setState(S::DeleteSlotConfirmation);
  const VString description = gProfileManager->getSlotInfo(row).description;
  const VString question = localizedLine(VantelLocalizedStrings::Savegame_Delete);
  const bool spanish =
      VantelStringLocalizationManager::sGlobalManager &&
      VantelStringLocalizationManager::GlobalManager().getCurrentLanguage() == VantelLanguages::Spanish;
  // Two lines: the slot's description, then the localized question with a question mark; Spanish
  // adds a leading mark before the question.
  confirmationText.setFormattedText(spanish ? "%s\n\xC2\xBF%s?" : "%s\n%s?", description.AsChar(),
                                    question.AsChar());
}

void TorvalenSlotselectionMenu::deleteSlot() {
  const int row = menu.getCurrentYIndex();
  if (row < 0 || row >= SlotCount || !gProfileManager)
    return;
  const VString fileName = gProfileManager->getSlotInfo(row).fileName;
  // An empty file name deletes nothing, but the list is still reread and rebuilt.
  if (!fileName.IsEmpty())
    if (ISteamRemoteStorage* storage = SteamRemoteStorage())
      storage->FileDelete(fileName.AsChar());
  gProfileManager->readSlotList();
  Vantel::fireWithoutData(ProfileSlotsChangedCallback);
  requestSlotRows();
}

bool TorvalenSlotselectionMenu::findFreeMultiplayerSlot() {
  if (!gProfileManager)
    return false;
  ISteamRemoteStorage* storage = SteamRemoteStorage();
  for (int slot = 0; slot < SlotCount; ++slot) {
    const VString name = gProfileManager->slotFileName(slot, false);
    // Without remote storage, slot 0 counts as free at once.
    if (!storage || !storage->FileExists(name.AsChar())) {
      // Passing true for keepProfile makes the new multiplayer slot keep the current profile for
      // the joint game.
      gProfileManager->newSlot(slot, true);
      return true;
    }
  }
  return false;
}

void TorvalenSlotselectionMenu::dropIn(bool yes) {
  if (yes) {
    // The mode switches to multiplayer before the search and stays so on failure, so the list that
    // follows shows the multiplayer slots.
    machine().unSetState(S::SinglePlayer);
    machine().setState(S::Multiplayer);
    if (!findFreeMultiplayerSlot()) {
      // The game stays paused while the player frees a multiplayer slot.
      machine().setStates({S::SlotSelection, S::NoEmptyMPSlot});
      return;
    }
    if (VantelPlayerManager::sGlobalManager)
      VantelPlayerManager::GlobalManager().joinSecondPlayer();
  }
  // Both No and a successful Yes close the question and resume the game.
  machine().unSetState(S::DropIn);
  Vantel::unpauseGame();
}

void TorvalenLoadProfileAction::addFollowUp(VantelActionBase* action) {
  if (action)
    followUps.emplace_back(action);
}

void TorvalenLoadProfileAction::executeAction() {
  if (!gProfileManager || !gProfileManager->loadSlot(slot, singlePlayer))
    return;
  for (const VSmartPtr<VantelActionBase>& action : followUps)
    action->executeAction();
}

void TorvalenNewProfileAction::executeAction() {
  if (gProfileManager)
    gProfileManager->newSlot(slot, keepProfile);
}

void QuitSlotSelectionAction::executeAction() {
  // The first branch undoes the drop-in; the others leave for the join screen or the game-mode
  // menu, depending on where the list was opened from.
  if (machine().isStateSet(S::NoEmptyMPSlot)) {
    // The drop-in was abandoned: back into the single-player game, which
    // runs on.
    machine().unSetStates({S::Multiplayer, S::SlotSelection, S::DropIn, S::NoEmptyMPSlot});
    machine().setStates({S::InGame, S::SinglePlayer});
    Vantel::unpauseGame();
  } else if (machine().isStateSet(S::MultiplayerMenu)) {
    machine().unSetState(S::SlotSelection);
    machine().setState(S::JoinGameScreen);
  } else {
    machine().unSetState(S::SlotSelection);
    machine().setState(S::GameModeMenu);
    machine().unSetLayer(VantelStateLayer::GameModeLayer);
  }
}

void JoinSecondPlayerAction::executeAction() {
  if (VantelPlayerManager::sGlobalManager)
    VantelPlayerManager::GlobalManager().joinSecondPlayer();
}
