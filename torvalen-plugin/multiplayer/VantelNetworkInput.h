#pragma once
#include <cstdint>

#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/world/IVObjectComponent.h"
#include "framework/VantelBaseComponent.h"
#include "multiplayer/RefusalLog.h"

class VantelInputProperty;
class VisVariableList_cl;
class VantelTriggerShotInterfaceCaller;

namespace RakNet {
class BitStream;
}

// Carries a vehicle's controls from the machine that drives it to the
// other one: the driving side (sending) samples the unit's input property at
// the replication interval and sends it as data block InputState; the other
// side (receiving) writes each received record into its input property and
// turns the two fire buttons into trigger and release calls on the weapons.
// Created in code (network buggies and replicated prefabs), which then
// chooses the mode and makes it active.
class VantelNetworkInput : public IVObjectComponent,
                           public VantelBaseComponent,
                           public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelNetworkInput)
public:
  enum Mode : int { Sending = 0, Receiving = 1 };

  // One input record.
  struct Record {
    std::int32_t sequence = 0;
    float time = 0.0f;
    std::uint8_t reserved = 0;
    bool boost = false;
    bool primaryFire = false;
    bool secondaryFire = false;
    bool flag = false;
    float steering = 0.0f;
    float throttle = 0.0f;
  };
  // 140 bits on the wire.
  static void writeRecord(RakNet::BitStream& stream, const Record& record);
  static bool readRecord(RakNet::BitStream& stream, Record& record);

  VantelNetworkInput() = default;
  ~VantelNetworkInput() override;

  static void VantelNetworkInput_BuildVarList(VisVariableList_cl* vars);

  // IVObjectComponent.
  void Serialize(VArchive& ar) override;
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
  void SetOwner(VisTypedEngineObject_cl* owner) override;
  BOOL CanAttachToObject(VisTypedEngineObject_cl* object, VString& error) override;

  // VantelBaseComponent.
  void onStart() override;
  void onStop() override;
  void attachToCompound(VantelCompoundInterface* compound) override;
  void detachFromCompound(VantelCompoundInterface* compound) override;
  const char* getComponentTypeName() override { return GetTypeName(); }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

  // The creator's set-up: the mode, and active.
  void configure(Mode mode);
  // The per-frame work (Vantel::VantelCallback3).
  void update();

  int mode = Sending;
  bool active = false;
  std::uint64_t targetGUID = 0;
  std::int64_t lastSendTime = 0;
  bool seenAsServer = false;
  bool seenAsClient = false;
  bool previousPrimaryFire = false;
  bool previousSecondaryFire = false;

private:
  bool isNetworked();
  void send();

  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelTriggerShotInterfaceCaller* m_triggerShot = nullptr;
  VantelInputProperty* m_input = nullptr;
  RefusalLog m_refusals;
};
