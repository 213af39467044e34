#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VString.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "presentation/gui/VantelGUIObjectAlphaBlenderPolicy.h"
#include "presentation/gui/VantelImage.h"

class VisVariableList_cl;

// A flat image on the screen where its entity stands: projected every game
// tick and faded in over the image's fade time (0.5 s), drawn on GUI layer
// 50.
class VantelImageWorldSpace : public IVObjectComponent, public IVisCallbackHandler_cl, public VantelBaseComponent {
  VTYPE_DECLARE(VantelImageWorldSpace)
public:
  static constexpr int ImageLayer = 50;

  VantelImageWorldSpace() = default;
  ~VantelImageWorldSpace() override;

  static void VantelImageWorldSpace_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface*) override {}
  void detachFromCompound(VantelCompoundInterface*) override {}
  const char* getComponentTypeName() override { return GetTypeName(); }
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  VantelImage<VantelGUIObjectAlphaBlenderPolicy> image{0};
  float screenX = 0.0f;
  float screenY = 0.0f;
  bool followOwner = true;
  VString mTexture;

protected:
  // The owner's screen point into screenX, screenY (unchanged where the
  // owner cannot be projected).
  void projectOwner();
  // Places the image at the screen point and lets it fade in.
  void placeAndFadeIn();
  VantelBaseEntity* m_owner = nullptr;
};

// A picked-up item flying into the HUD: the image starts where the item
// lies and flies at mSpeed pixels per second to the screen corner
// (mScreenCornerX, mScreenCornerY); within 10 pixels of it the item's script
// hears "OnDie" and the item is removed. A step never carries the image
// past the corner. The flight lasts only while the level is played: once
// the level ends, is left or the game's clock stands still (the pause and
// the results stop it, and the HUD slides away under them), it ends at
// once as on arrival and the image is gone from the screen.
class VantelGUICollectable : public VantelImageWorldSpace {
  VTYPE_DECLARE(VantelGUICollectable)
public:
  // Squared distance to the corner at which the flight ends.
  static constexpr float ArrivalDistanceSquared = 100.0f;

  VantelGUICollectable() = default;
  static void VantelGUICollectable_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void onStart() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;
  // One flight step of dt seconds.
  void fly(float dt);
  bool hasArrived() const { return m_arrived; }

  float mSpeed = 1000.0f;
  float mScreenCornerX = 1240.0f;
  float mScreenCornerY = 40.0f;

private:
  // Whether a flight goes on: the level runs and its clock moves.
  static bool levelIsPlayed();
  // The flight's end: the script hears "OnDie" and the item is removed.
  void land();
  bool m_arrived = false;
};

// A score shown over its entity once a script starts it (StartFading): the
// image fades in over mFadeTime seconds and out over as many, then the
// score is credited (to player 1 in a single-player game, else to player 2)
// and the entity is removed.
class VantelGUIScore : public VantelImageWorldSpace {
  VTYPE_DECLARE(VantelGUIScore)
public:
  VantelGUIScore() = default;
  static void VantelGUIScore_BuildVarList(VisVariableList_cl* vars);

  void Serialize(VArchive& ar) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  void onStart() override;
  void onStop() override;
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // Offered to scripts: starts the fade.
  void StartFading() { m_started = true; }
  bool isStarted() const { return m_started; }
  bool isCredited() const { return m_credited; }

  int mScore = 500;
  float mFadeTime = 2.0f;

private:
  void tick();
  bool m_fadingIn = false;
  bool m_started = false;
  bool m_credited = false;
};
