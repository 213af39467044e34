#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisEntityCollection_cl.h"
#include "framework/VantelStateHolder.h"
#include "presentation/gui/VantelFactorBlenderOverTime.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"
#include "presentation/gui/VantelImageAutoUnload.h"
#include "presentation/gui/VantelInputImage.h"
#include "presentation/gui/VantelMenu.h"
#include "presentation/gui/VantelMenuEntries.h"
#include "presentation/gui/VantelText.h"
#include "presentation/gui/VantelTextProviders.h"
#include "screens/SharedMenuActions.h"
#include "screens/TorvalenGUIButton.h"
#include "screens/VantelShop.h"

class ShopKeeperLevelMenu;

// A hub entry: an object of the hub scene marked by a frame entity, with a
// subtitle that explains it and the actions it runs. While its menu shows,
// the mouse picks it: pointing at the frame highlights the entry, clicking
// it chooses the entry.
class VantelLevelObjectWithSubtitlesMenuItem : public VantelMenuEntryBase, public IVisCallbackHandler_cl {
public:
  VantelLevelObjectWithSubtitlesMenuItem();
  ~VantelLevelObjectWithSubtitlesMenuItem() override;

  VantelActionList actions;
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderPolicy> subtitle{100};
  VSmartPtr<VisBaseEntity_cl> frame;
  // The frame alone, for the mouse ray.
  VisEntityCollection_cl rayTargets{1, 1024};
  VantelMenu* owningMenu = nullptr;
  bool highlighted = false;

  void setFrame(VisBaseEntity_cl* entity);
  void highlight() override;
  void unHighlight() override;
  void select() override;
  void hide() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // Whether the ray from the camera through the mouse cursor hits the frame.
  bool isUnderMouse() const;
};

using HubEntry = VantelMenuItemSoundDecorator<VantelLevelObjectWithSubtitlesMenuItem>;

// The shopkeeper's speech box: a greeting, the shop help or gossip, with a
// confirm that leads back to where the player was. The box is as tall as
// its picture, or taller when the text needs it: the text starts
// kTextMargin below its top and ends kTextAboveButton above the button,
// which stands kButtonAboveEdge above the box's lower edge.
class VeverTheShopkeeper : public VantelStateHolder {
public:
  enum Kind { Gossip = 0, Greeting = 1, ShopHelp = 2 };
  static constexpr int kGossipFirst = 448;
  static constexpr int kGossipCount = 20;
  static constexpr float kTextMargin = 66.0f;
  static constexpr float kTextAboveButton = 20.0f;
  static constexpr float kButtonAboveEdge = 15.0f;

  VeverTheShopkeeper();
  ~VeverTheShopkeeper() override;

  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelLocalizedTextProviderWithAutomaticWordwrap> speech{100};
  VantelImageAutoUnload<VantelGUIObjectAlphaBlenderPolicy> textBox{50};
  // The confirm button under the box and its action: where confirming leads.
  TorvalenGUIButton confirmButton{100};
  VSmartPtr<VantelSetStateAction> confirmAction;
  int messageKind = Gossip;
  VSmartPtr<VisBaseEntity_cl> entity;
  int localState = 1;

  // The box's picture's own height (layout pixels).
  float artHeight = 0.0f;

  void setLocalState(int state) override;
  // The confirm press (the button's action): back to the state of the
  // message.
  void confirm();
  // Sizes the box to the text's lines at the present screen size and puts
  // the text and the button on it.
  void fitBox();
};

// The shop hub screen: four scene objects as a menu (garage, bistro, map,
// exit), the garage shop and the shopkeeper, the walk into and out of the
// shop, the players' status in network games and the free-play start.
class ShopKeeperLevelMenu : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  static constexpr float kWalkTime = 1.5f;
  static constexpr int kAcceptInput = 12;
  static constexpr int kBackInput = 13;
  // The subtitle box's top and the captions' and arrow icons' top above the
  // screen's bottom, and the right icon's left edge right of the middle (the
  // left icon mirrors it); pixels at every screen size.
  static constexpr float kSubtitleBoxY = 175.0f;
  static constexpr float kCaptionY = 135.0f;
  static constexpr float kIconX = 298.0f;
  static constexpr float kIconSize = 64.0f;
  // What a caption keeps clear of the icons (as a button's label of its
  // icon) and of the box's lower edge (its rim and as much again).
  static constexpr float kCaptionIconMargin = 12.0f;
  static constexpr float kCaptionRimMargin = 6.0f;
  // The players' status in a network game, in layout pixels of the
  // reference screen: player 1's bar, the name on it and its ready mark;
  // player 2's stand kStatusStep further right. A name keeps kNameGap clear
  // of the ready mark.
  static constexpr float kStatusX = 720.0f, kStatusY = 20.0f;
  static constexpr float kNameX = 820.0f, kNameY = 40.0f;
  static constexpr float kReadyX = 1100.0f, kReadyY = 30.0f;
  static constexpr float kStatusStep = 500.0f;
  static constexpr float kNameGap = 12.0f;

  ShopKeeperLevelMenu();
  ~ShopKeeperLevelMenu() override;

  VantelFactorBlenderOverTime intoShopBlender, backBlender;
  PlayerNumber::Enum currentPlayer = PlayerNumber::Player1;
  VantelShop shop;
  VantelMenu hubMenu;
  VSmartPtr<HubEntry> toShop, toMap, toMenu, bistro;
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> subtitleBox{49};
  VantelImage<VantelGUIObjectAlphaBlenderPolicy> player1Status{50}, player1Ready{50}, player2Status{50},
      player2Ready{50};
  VantelInputImage<VantelGUIObjectAlphaBlenderPolicy> leftIcon{50}, rightIcon{50};
  VantelText<VantelGUIObjectAlphaBlenderPolicy, VantelDynamicTextProviderPolicy> player1Name{100},
      player2Name{100};
  VeverTheShopkeeper shopkeeper;
  // The plate buttons: back out of the shop (story), quit (free play), start
  // the level (free play) and switch the shopping player (free play, two
  // players on one machine).
  TorvalenGUIButton backButton{100}, quitButton{100}, startButton{100}, switchPlayerButton{50};
  bool readySent = false;
  int localState = 6;

  void setLocalState(int state) override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  void showOtherPlayerReadyMark(bool ready);
  void showOwnReadyMark(bool ready);
  void requestFreeplayStart();
  void switchPlayer();
  // The shop's network free-play start: this machine's ready mark and flag.
  void announceReady(PlayerNumber::Enum player);
  void prepareQuitBox();

  // Input indices of the hub's buttons.
  static constexpr int kSwitchPlayerInput = 18;
  static constexpr int kStartInput = 22;

private:
  // Fits each entry's caption to the screen and language of now (as the
  // chill-out area shows): drawn smaller where it is wider than the room
  // between the two arrow icons, or where its font's line (down to its
  // lowest descender) would reach the box's lower rim, its line's top kept
  // in place.
  void fitCaptions();
  void initButtons();
  void fadeNavigation(bool in);
  void showNames();
  // The session's names on the bars, at the screen's scale.
  void fitNames();
  void hideStatus();
  VantelImage<VantelGUIObjectAlphaBlenderPolicy>& readyMark(int player) {
    return player == 0 ? player1Ready : player2Ready;
  }
};
