#include "combat/VantelBulletPool.h"

VantelBulletPoolArray* VantelBulletPool = nullptr;
