#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackDataObject_cl.h"
#include "framework/VantelLocalizedStrings.h"
#include "net/RakNetGUID.h"
#include "net/SystemAddress.h"
#include "online/CSteamID.h"

// One found session, the data of VantelNetworkManager's session-found event.
class VantelSessionInfoDataObject : public IVisCallbackDataObject_cl {
public:
  explicit VantelSessionInfoDataObject(VisCallback_cl* sender) : IVisCallbackDataObject_cl(sender) {}

  RakNet::RakNetGUID hostGUID;
  RakNet::SystemAddress hostAddress;
  // Valid only while the event runs.
  const char* sessionName = "";
  int ping = 0;
  VantelLocalizedStrings::Enum languageTextId = static_cast<VantelLocalizedStrings::Enum>(0);
  VantelLocalizedStrings::Enum difficultyTextId = static_cast<VantelLocalizedStrings::Enum>(0);
  int difficultyIndex = 0;
  int levelId = 0;
  bool passwordSet = false;
  // The lobby of an online session; empty for LAN sessions.
  CSteamID lobby;
};
