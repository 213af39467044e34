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
//
// Vehicles the host drives by itself (enemies and other spawned prefabs) go
// at the reduced rate: a 3-byte record (InputStateReduced) only when the
// controls changed, the buttons at once, steering and throttle at most
// every ANALOG_INTERVAL_MS, and again every REFRESH_INTERVAL_MS (a lost
// record must not hold a button down for good). Players' buggies keep the
// full record at every interval.
class VantelNetworkInput : public IVObjectComponent,
                           public VantelBaseComponent,
                           public IVisCallbackHandler_cl {
  VTYPE_DECLARE(VantelNetworkInput)
public:
  enum Mode : int { Sending = 0, Receiving = 1 };
  enum Rate : int { Full = 0, Reduced = 1 };
  static constexpr std::int64_t ANALOG_INTERVAL_MS = 200;
  static constexpr std::int64_t REFRESH_INTERVAL_MS = 500;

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
  // The reduced record: the four buttons in one byte (boost, primary,
  // secondary, flag from the lowest bit up), then steering and throttle as
  // signed bytes in steps of 1/127.
  static void writeReducedRecord(RakNet::BitStream& stream, const Record& record);
  static bool readReducedRecord(RakNet::BitStream& stream, Record& record);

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

  // The creator's set-up: the mode, the rate, and active.
  void configure(Mode mode, Rate rate = Full);
  // The per-frame work (Vantel::VantelCallback3).
  void update();

  int mode = Sending;
  int rate = Full;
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
  Record sample() const;
  void sendReduced(std::int64_t now);
  void take(const Record& record);

  VantelBaseEntity* m_ownerEntity = nullptr;
  VantelTriggerShotInterfaceCaller* m_triggerShot = nullptr;
  VantelInputProperty* m_input = nullptr;
  RefusalLog m_refusals;
  // The reduced rate's last record sent (as the record carries it), when,
  // and when steering or throttle last went.
  Record m_lastSent;
  bool m_sentAny = false;
  std::int64_t m_lastAnalogTime = 0;
};
