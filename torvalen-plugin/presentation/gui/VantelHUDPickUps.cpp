#include "presentation/gui/VantelHUDPickUps.h"

#include "engine/world/VisBaseEntity_cl.h"
#include "framework/VantelServices.h"
#include "presentation/VantelImageWorldSpace.h"
#include "presentation/gui/VantelInGameGUI.h"
#include "presentation/gui/VantelScreenManager.h"

namespace VantelHUDPickUps {

namespace {
// The symbols on the panels' textures, in texels of player 1's panel
// (player 2's is its mirror image): the coin before the gold number, of each
// player (player 2's gold number stands further in from its edge), and the
// crystal beside the torvalen bar.
constexpr float kGoldSymbol[2][2] = {{132.0f, 33.0f}, {320.0f, 33.0f}};
constexpr float kTorvalenSymbol[2] = {75.0f, 255.0f};
// A flying image shows only briefly: it is in at once rather than fading in
// over half a second of its flight.
constexpr float kFlightFadeTime = 0.1f;
// Drawn size of the flying images against their textures, at 1920 pixels
// across (they follow the screen like the panel).
constexpr float kFlightScale = 0.75f;
// The score pops up this high over the place of the pick-up (metres).
constexpr float kScoreHeight = 2.0f;

template <class T> T* spawnImage(const char* prefab, const hkvVec3& position) {
  VisTypedEngineObject_cl* object =
      Vantel::SpawnPrefab(position, hkvVec3(), prefab, 0.0f, hkvVec3(), false, false);
  if (!object || !object->IsOfType(VisBaseEntity_cl::GetClassTypeId()))
    return nullptr;
  return static_cast<VisBaseEntity_cl*>(object)->Components().GetComponentOfType<T>();
}

void fly(int player, Counter counter, const char* prefab, const hkvVec3& position) {
  float x = 0.0f, y = 0.0f;
  if (!getCounterPosition(player, counter, x, y))
    return;
  auto* image = spawnImage<VantelGUICollectable>(prefab, position);
  if (!image)
    return;
  // The image is placed by its top-left corner: centre it on the pick-up
  // and land its centre on the symbol.
  const float halfW = image->image.getSizeX() * 0.5f, halfH = image->image.getSizeY() * 0.5f;
  image->image.x -= halfW;
  image->image.y -= halfH;
  image->screenX = image->image.x;
  image->screenY = image->image.y;
  image->mScreenCornerX = x - halfW;
  image->mScreenCornerY = y - halfH;
  image->mSpeed *= VantelScreenManager::sXResolutionFactor;
  image->image.scale = kFlightScale * VantelScreenManager::sXResolutionFactor;
  image->image.fadeTime = kFlightFadeTime;
}
} // namespace

bool getCounterPosition(int player, Counter counter, float& x, float& y) {
  VantelInGameGUI* hud = VantelInGameGUI::sGlobalManager;
  if (!hud || player < 0 || player > 1 || !hud->panels[player])
    return false;
  const VantelHUDImage& panel = hud->panels[player]->combiMeter;
  if (panel.referenceWidth <= 0.0f || panel.referenceHeight <= 0.0f)
    return false;
  const float* symbol = counter == Counter::Gold ? kGoldSymbol[player] : kTorvalenSymbol;
  const float texelX = player == 0 ? symbol[0] : panel.referenceWidth - symbol[0];
  // Where the panel stands while the level runs (its slide offsets left out).
  x = panel.getAnchoredX() + texelX * panel.getSizeX() / panel.referenceWidth;
  y = panel.getAnchoredY() + symbol[1] * panel.getSizeY() / panel.referenceHeight;
  return true;
}

void showPayOut(int player, const hkvVec3& position, bool gold, bool torvalen, bool score) {
  if (!VantelInGameGUI::sGlobalManager || player < 0 || player > 1)
    return;
  if (gold)
    fly(player, Counter::Gold, GoldPrefab, position);
  if (torvalen)
    fly(player, Counter::Torvalen, TorvalenPrefab, position);
  if (score) {
    if (auto* popUp = spawnImage<VantelGUIScore>(ScorePrefab, position + hkvVec3(0.0f, 0.0f, kScoreHeight))) {
      // The pick-up has credited its score: the pop-up only shows it.
      popUp->mScore = 0;
      popUp->image.scale = VantelScreenManager::sXResolutionFactor;
      popUp->StartFading();
    }
  }
}

} // namespace VantelHUDPickUps
