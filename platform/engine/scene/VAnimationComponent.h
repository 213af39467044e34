#pragma once
#include "engine/core/VSmartPtr.h"
#include "engine/core/VString.h"
#include "engine/scene/VisSkeletalAnimControl_cl.h"
#include "engine/world/IVObjectComponent.h"

class VisBaseEntity_cl;
class VisVariableList_cl;

// An animation of its entity's model as a component: while it sits on an
// entity it plays the sequence "AnimationName" (looped when "Looped", at
// "Speed"), and Stop halts it where it is. Without a name it plays nothing
// until Play is called. Only entities take it.
class VAnimationComponent : public IVObjectComponent {
  VTYPE_DECLARE(VAnimationComponent)
public:
  VAnimationComponent() = default;
  ~VAnimationComponent() override;

  static void VAnimationComponent_BuildVarList(VisVariableList_cl* vars);

  // Plays the model's sequence on the owner from its start; false (nothing
  // changes) without an owner or when the model has no such sequence.
  bool Play(const char* sequence, bool looped, float speed = 1.0f);
  // Stops the animation this component plays; the pose stays as it is.
  void Stop();
  bool IsPlaying() const { return m_spControl && m_spControl->IsPlaying(); }
  VisSkeletalAnimControl_cl* GetControl() const { return m_spControl; }

  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;
  // Archive: the component's data, then version byte 1, the name, looped
  // and speed.
  void Serialize(VArchive& ar) override;

  VString AnimationName;
  BOOL Looped = TRUE;
  float Speed = 1.0f;

private:
  VisBaseEntity_cl* ownerEntity() const;

  VSmartPtr<VisSkeletalAnimControl_cl> m_spControl;
};
