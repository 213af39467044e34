#pragma once
#include "engine/core/IVisCallbackHandler_cl.h"
#include "engine/core/VSmartPtr.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelOnDieInterface.h"
#include "framework/VantelTakeDamageInterface.h"

class VantelBaseEntity;

// How player 1 died in a drive start (--drive), as the game tells its
// buggy: the death's type and the player who caused it (the buggy's on-die
// listeners hear them), the hit that killed it (its take-damage listeners),
// and the health its damage record holds. report() logs
//   "drive: player 1 died at T s: health H, by KIND"
// with T the game time, H the health at the death (0 when a hit or a fall
// killed) and KIND "ram", "shot", "zone" or "any" (the damage's type, for
// "any" a weapon, an explosion, a hazard or a script), followed by
// " (A damage from player N)" or " (A damage from nobody)" for the killing
// hit, or "fall" (a fall below the level that cost the last health) or
// "torvalen" (it ran out).
class DriveDeath : public IVisCallbackHandler_cl,
                   public VantelTakeDamageInterface,
                   public VantelOnDieInterface {
public:
  DriveDeath();
  ~DriveDeath() override;
  DriveDeath(const DriveDeath&) = delete;
  DriveDeath& operator=(const DriveDeath&) = delete;

  // Player 1's buggy (null when it has none), every frame: a new one (a
  // put-back after a fall) is listened to from then on.
  void watch(VantelBaseEntity* buggy);
  bool died() const { return m_died; }
  // The health of the buggy at its death, as its damage record holds it
  // once the killing hit counted (-1 before a death).
  float health() const { return m_health; }
  // Logs the line above once player 1 died; nothing before.
  void report() const;

  // VantelTakeDamageInterface, VantelOnDieInterface (of the watched buggy).
  void takeDamage(float amount, int damageType, int source) override;
  void heal(float) override {}
  void onDie(int dieType, int source) override;
  // VantelPlayer::OnPlayerDeathByZ: a fall, which kills with the die type
  // of a zone.
  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

private:
  void leave();
  float recordedHealth() const;

  // Keeps the watched buggy's registry (and so its callers and damage
  // record) while this listens to it, also after the buggy went.
  VSmartPtr<VantelCompoundInterface> m_compound;
  bool m_fell = false; // a fall in this frame
  bool m_died = false;
  bool m_byFall = false;
  // The killing hit comes to the take-damage listeners after the death
  // it caused (a death by no hit waits for none past its frame).
  bool m_awaitingHit = false;
  bool m_hit = false;
  int m_dieType = 0;
  int m_source = 0;
  float m_amount = 0.0f;
  float m_health = -1.0f;
  double m_time = 0.0;
};
