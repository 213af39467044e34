#include "screens/VantelMenuCameraSystem.h"

#include "engine/Vision.h"
#include "engine/math/hkvEulerUtil.h"
#include "engine/world/VisBaseEntity_cl.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelEvents.h"
#include "framework/VantelStateMachine.h"
#include "presentation/camera/VantelCameraManager.h"

using S = VantelStates;

// The intro looks at the origin from 2 units behind it: a quarter turn
// about the up axis, kept upright (turned about the viewing axis instead,
// the intro's horizon would stand on its side).
VantelMenuCameraSystem::VantelMenuCameraSystem()
    : introTransform(hkvEulerUtil::ConvertEulerToMat3_Rad(0.0f, 0.0f, 1.5707964f),
                     hkvVec3(0.0f, -2.0f, 0.0f)) {
  setDefaultLocalState(None);
  addStateSlot({S::Intro}, Intro, None);
  addStateSlot({S::Mainmenu}, MainMenu, None);
  addStateSlot({S::ShopKeeperLevel, S::ChillOutArea}, ChillOutArea, None);
  addStateSlot({S::ShopKeeperLevel, S::Shop}, Shop, None);
  addStateSlot({S::ShopKeeperLevel, S::VeverMessage}, ShopkeeperSpeech, None);
  addStateSlot({S::ShopKeeperLevel, S::ChillOutArea, S::Loading}, None, None);
  currentLocalState = None;
  Vantel::VantelLevelLoadingFinished.RegisterCallback(this);
}

VantelMenuCameraSystem::~VantelMenuCameraSystem() {
  Vantel::VantelLevelLoadingFinished.DeregisterCallback(this);
}

const hkvMat4* VantelMenuCameraSystem::transformOf(int n) const {
  static const hkvMat4 identity;
  switch (n) {
  case Intro:
    return &introTransform;
  case MainMenu:
    return &identity;
  case ChillOutArea:
  case ShopkeeperSpeech:
    return &bistroTransform;
  case Shop:
    return &garageTransform;
  default:
    return nullptr;
  }
}

void VantelMenuCameraSystem::setLocalState(int n) {
  const hkvMat4* target = transformOf(n);
  if (n == currentLocalState || !target) {
    currentLocalState = n;
    return;
  }
  // From the intro's view or from no view at all the camera starts on its
  // new pose instead of flying in.
  const hkvMat4* source = transformOf(currentLocalState);
  if (currentLocalState == Intro || !source)
    source = target;
  const bool moves = n != ShopkeeperSpeech && currentLocalState != ShopkeeperSpeech;
  if (VantelCameraManager* cameras = VantelCameraManager::sGlobalManager) {
    cameras->activateCamera(CameraType::Interpolation);
    if (moves)
      cameras->getInterpolationCamera().interpolateFromTo(*source, *target, FlightSpeed);
  }
  currentLocalState = n;
}

void VantelMenuCameraSystem::onLevelLoaded() {
  if (VisBaseEntity_cl* bistro = Vision::Game.SearchEntity(BistroEntityKey)) {
    bistroTransform = bistro->GetWorldMatrix();
    // Free play starts the hub at the map: the camera is placed when the
    // players come to the bistro.
    const VantelStateMachine* states = VantelStateMachine::sGlobalManager;
    const bool freeplay = states && states->isStateSet(S::Freeplay);
    if (!freeplay && VantelCameraManager::sGlobalManager)
      VantelCameraManager::sGlobalManager->getInterpolationCamera().interpolateFromTo(bistroTransform,
                                                                                      bistroTransform, 1.0f);
  }
  if (VisBaseEntity_cl* garage = Vision::Game.SearchEntity(GarageEntityKey))
    garageTransform = garage->GetWorldMatrix();
}

void VantelMenuCameraSystem::OnHandleCallback(IVisCallbackDataObject_cl* data) {
  if (data && data->m_pSender == &Vantel::VantelLevelLoadingFinished)
    onLevelLoaded();
}
