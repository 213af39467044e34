/*
 * Builds the quit question as a centred text box holding a word-wrapped, localized question, with
 * Yes and No buttons under it that fade in only while the global state QuitMessage is set. The
 * constructor gives Yes default answers (back to the main menu and leave the network). A screen
 * that asks replaces them through setYesActions. Leaving the Shown state drops whatever answers
 * Yes holds.
 */
#include "screens/TorvalenQuitConfirmationMessage.h"

#include "framework/VantelGlobals.h"
#include "screens/SharedMenuActions.h"

TorvalenQuitConfirmationMessage::TorvalenQuitConfirmationMessage() : FrontEndScreen(Hidden) {
  useMenuFadeTime(textBox);
  useMenuFadeTime(question);
  // Layout pixels of the 1920 x 1080 reference, scaled to the screen.
  textBox.scaleToScreen = true;
  textBox.scaleWithResolution = true;
  question.scaleWithResolution = true;
  textBox.loadTexture("textures/gui/shop/shop_textbox.dds");
  // The box's size in reference pixels; the question and both buttons are placed from it, so a
  // different texture moves them with it.
  const float boxW = textBox.referenceWidth, boxH = textBox.referenceHeight;
  textBox.setRelativeXPos(ScreenEdge::Center, -boxW * 0.5f);
  textBox.setRelativeYPos(ScreenEdge::Center, -boxH * 0.5f);

  question.wrapFont = VantelFont::Large;
  question.wrapWidth = 610.0f;
  question.wrapWidthScaled = true;
  question.setFont(VantelFont::Large);
  question.setStringID(VantelLocalizedStrings::Quit_Really);
  // The box's top-left corner is the centre less half its size; the question sits 66 pixels in
  // from that corner on both axes.
  question.setRelativeXPos(ScreenEdge::Center, 66.0f - boxW * 0.5f);
  question.setRelativeYPos(ScreenEdge::Center, 66.0f - boxH * 0.5f);

  yesButton.scaled = true;
  yesButton.init(ButtonPlateType::Medium, 12, VantelLocalizedStrings::Quit_ReallyYes, ScreenEdge::Center,
                 ScreenEdge::Center);
  noButton.scaled = true;
  noButton.init(ButtonPlateType::MediumLeft, 13, VantelLocalizedStrings::Quit_ReallyNo, ScreenEdge::Center,
                ScreenEdge::Center);
  // Buttons sit 10 pixels above the box's bottom edge: a box 400 high gives y = 190 below the
  // centre.
  const float y = boxH * 0.5f - 10.0f;
  // No lies one plate width left of Yes, which starts at the centre, so the pair touches there.
  const float noX = -yesButton.plate.referenceWidth;
  const float blend = Vantel::MenuBlendTime;
  // Each button is invisible, with the flag off, by default, and visible with the flag on only
  // under QuitMessage.
  yesButton.addState({}, 0.0f, y, 0.0f, blend, false);
  yesButton.addState({VantelStates::QuitMessage}, 0.0f, y, 1.0f, blend, true);
  noButton.addState({}, noX, y, 0.0f, blend, false);
  noButton.addState({VantelStates::QuitMessage}, noX, y, 1.0f, blend, true);

  noButton.addAction(new VantelUnSetStateAction(VantelStates::QuitMessage));
  setYesActions({new VantelResetStatesAction(VantelStates::Mainmenu), new VantelQuitNetworkAction()});

  setDefaultLocalState(Hidden);
  addStateSlot({VantelStates::QuitMessage}, Shown, Hidden);
}

TorvalenQuitConfirmationMessage::~TorvalenQuitConfirmationMessage() = default;

// Clearing first means the list replaces the old answers rather than adding to them, so one press
// never runs two sets.
void TorvalenQuitConfirmationMessage::setYesActions(std::initializer_list<VantelActionBase*> list) {
  yesButton.clearActions();
  for (VantelActionBase* action : list)
    yesButton.addAction(action);
}

// Only a change out of Shown drops the answers, so entering Hidden while already hidden keeps the
// defaults from the constructor or answers just given.
void TorvalenQuitConfirmationMessage::enterLocalState(int n) {
  const Fade how = n == Shown ? Fade::In : Fade::Out;
  fade(textBox, how);
  fade(question, how);
  // A hidden box keeps no answers: the next screen that asks gives its own,
  // and a stray press can never run the answers of an earlier question.
  if (n != Shown && currentLocalState == Shown)
    yesButton.clearActions();
}
