#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/math/hkvMat4.h"
#include "framework/VantelStateHolder.h"

// Places the camera for the front end: a fixed view for the intro, one for
// the main menu, and in the shop hub the chill-out area by the bistro and
// the garage shop, whose poses the hub scene marks with the entities keyed
// "CamPos_bistro" and "CamPos_garage". A change of the global states flies
// the camera manager's interpolation camera from the old pose to the new one
// at FlightSpeed units per second. Opening or closing the shopkeeper's
// speech leaves the camera where it is, and loading in the hub never moves
// it. The game manager owns one.
class VantelMenuCameraSystem : public VantelStateHolder, public IVisCallbackHandler_cl {
public:
  enum LocalState {
    Intro = 0,            // the intro's fixed view
    MainMenu = 1,         // the main menu's view (the world origin)
    ChillOutArea = 2,     // the hub by the bistro
    Shop = 3,             // the hub's garage shop
    ShopkeeperSpeech = 4, // the bistro pose, but the camera stays put
    None = 5,             // loading in the hub, and every other state
  };
  static constexpr float FlightSpeed = 10.0f;
  static constexpr const char* BistroEntityKey = "CamPos_bistro";
  static constexpr const char* GarageEntityKey = "CamPos_garage";

  VantelMenuCameraSystem();
  ~VantelMenuCameraSystem() override;

  void setLocalState(int n) override;
  // The end of a scene load picks up the hub's camera poses.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  int getLocalState() const { return currentLocalState; }
  const hkvMat4& getBistroTransform() const { return bistroTransform; }
  const hkvMat4& getGarageTransform() const { return garageTransform; }
  const hkvMat4& getIntroTransform() const { return introTransform; }

private:
  // The pose local state n stands for; null for None.
  const hkvMat4* transformOf(int n) const;
  void onLevelLoaded();

  hkvMat4 bistroTransform;
  hkvMat4 garageTransform;
  hkvMat4 introTransform;
  int currentLocalState = None;
};
