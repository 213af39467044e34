#pragma once

struct VantelImpactInfo;

// Listener: the unit had an impact (handed out by the impact dispatch).
class VantelImpactInterface {
public:
  virtual ~VantelImpactInterface() = default;
  virtual void onImpact(const VantelImpactInfo* impact) = 0;
};
