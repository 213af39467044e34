// Whatever a scene or prefab says about a combat component, and whatever a
// damage block from the host carries, loading gives an archive error (or
// the engine's fatal message for an old export) or a component that works,
// never a crash. The first byte picks the component.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "combat/VantelBlinkOnDamage.h"
#include "combat/VantelBoss.h"
#include "combat/VantelBulletBehaviour.h"
#include "combat/VantelCollectable.h"
#include "combat/VantelDamageNearest.h"
#include "combat/VantelDamageRay.h"
#include "combat/VantelHomingMissile.h"
#include "combat/VantelPushNPullObjects.h"
#include "combat/VantelShield.h"
#include "combat/VantelDamageOverTime.h"
#include "combat/VantelDamageZone.h"
#include "combat/VantelDamageOnImpact.h"
#include "combat/VantelDamageable.h"
#include "combat/VantelDieOnImpact.h"
#include "combat/VantelEnemy.h"
#include "combat/VantelEnemyExplodeOnDie.h"
#include "combat/VantelShot.h"
#include "combat/VantelTriggerExplosion.h"
#include "combat/VantelWeaponTurret.h"
#include "engine/Vision.h"
#include "engine/io/VArchive.h"
#include "engine/io/VMemoryInStream.h"
#include "engine/world/VisGame_cl.h"
#include "framework/VantelBaseEntity.h"
#include "framework/VantelCompoundInterface.h"
#include "framework/VantelTakeDamageInterfaceCaller.h"
#include "framework/fuzz/ArchiveFuzz.h"
#include "vehicles/VantelImpactInfo.h"

namespace {

// Filled once by startEngine in LLVMFuzzerInitialize, then passed to componentArchive with the
// bytes of each input.
std::vector<unsigned char> g_prefix;

using Make = std::function<IVObjectComponent*()>;
// Holds one factory per component kind; the first input byte chooses the index.
const Make kMakers[] = {
    [] { return new VantelDamageable(); },
    [] { return new VantelCollectable(); },
    [] { return new VantelShot(); },
    [] { return new VantelBulletBehaviour(); },
    [] { return new VantelDamageOnImpact(); },
    [] { return new VantelDamageSelfOnImpact(); },
    [] { return new VantelDieOnImpact(); },
    [] { return new VantelWeaponTurret(); },
    [] { return new VantelBlinkOnDamage(); },
    [] { return new VantelEnemy(); },
    [] { return new VantelEnemyExplodeOnDie(); },
    [] { return new VantelTriggerExplosion(); },
    [] { return new VantelDamageOverTime(); },
    [] { return new VantelDamageZone(); },
    [] { return new VantelDamageNearest(); },
    [] { return new VantelDamageRay(); },
    [] { return new VantelShield(); },
    [] { return new VantelHomingMissile(); },
    [] { return new VantelPushNPullObjects(); },
    [] { return new VantelBoss(); },
};
constexpr std::size_t kKinds = sizeof(kMakers) / sizeof(kMakers[0]);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_prefix = archivefuzz::startEngine<VantelDieOnImpact>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1)
    return 0;
  // This gives kKinds + 1 choices, where the last one is the damage-block path. With the 20 makers
  // listed, a first byte of 41 gives 41 % 21 = 20, which selects the damage block.
  const std::size_t kind = data[0] % (kKinds + 1);
  VantelBaseEntity* e =
      static_cast<VantelBaseEntity*>(Vision::Game.CreateEntity("VantelBaseEntity", hkvVec3()));
  if (kind == kKinds) {
    // A damage block from the host.
    auto* d = new VantelDamageable();
    d->mMaxDamage = 100.0f;
    // A failed attach aborts, so a setup failure shows up as a crash rather than passing silently.
    if (e->AddComponent(d) != 1)
      std::abort();
    // data[1] selects id 500, 501 or 502, and a one-byte input uses 500. The payload starts at
    // byte 2 and is null with length 0 when there is none.
    const unsigned id = size > 1 ? 500u + data[1] % 3u : 500u;
    d->handleDataBlock(id, size > 2 ? data + 2 : nullptr, size > 2 ? static_cast<unsigned>(size - 2) : 0u);
    // The check aborts only for a real number above mMaxDamage; NaN fails d == d and so does not
    // abort.
    if (!(d->getDamage() <= 100.0f) && d->getDamage() == d->getDamage())
      std::abort();
  } else {
    // The archive is built from the input after the kind byte.
    const std::vector<unsigned char> bytes = archivefuzz::componentArchive(g_prefix, data + 1, size - 1);
    VSmartPtr<IVObjectComponent> c = kMakers[kind]();
    VMemoryInStream in(bytes.data(), bytes.size());
    VArchive ar(&in);
    c->Serialize(ar);
    // A component is exercised only if it loads without an archive error and attaches to the
    // entity.
    if (!ar.hasError() && e->AddComponent(c) == 1) {
      // Put it to work: damage, a trigger, an impact.
      if (auto* caller = VantelCompoundInterface::getOrCreateInterfaceCaller<VantelTakeDamageInterfaceCaller>(
              e->getCompoundInterface()))
        caller->callTakeDamage(25.0f, 1, 0);
      // The dynamic casts limit the trigger and the impact to components that implement them.
      if (auto* shot = dynamic_cast<VantelShot*>(c.GetPtr()))
        shot->triggerShot(shot->mShootCategory);
      if (auto* listener = dynamic_cast<VantelImpactInterface*>(c.GetPtr())) {
        VantelImpactInfo impact;
        impact.sensorEntity = e;
        impact.strength = 20.0f;
        listener->onImpact(&impact);
      }
    }
  }
  e->Remove();
  // The message queue is processed before returning, so nothing queued during this input carries
  // over to the next.
  Vision::Game.ProcessMessageQueue();
  return 0;
}
