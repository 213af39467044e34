#pragma once
#include "engine/core/IVisCallbackDataObject_cl.h"

class VantelPlayer;

// Data of the player component's events: the component concerned and a
// value (the torvalen passed for VantelPlayer::OnTorvalenShared, else 0).
class VantelPlayerDataObject : public IVisCallbackDataObject_cl {
public:
  VantelPlayerDataObject(VisCallback_cl* sender, VantelPlayer* player, float value)
      : IVisCallbackDataObject_cl(sender), mPlayer(player), mValue(value) {}

  VantelPlayer* mPlayer;
  float mValue;
};
