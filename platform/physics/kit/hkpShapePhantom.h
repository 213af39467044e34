#pragma once
#include <memory>

#include "physics/kit/hkTransform.h"
#include "physics/kit/hkpPhantom.h"

class hkpCdBodyPairCollector;
class hkpCdPointCollector;

// A shape placed in a world that does not take part in the simulation but can
// be asked which bodies it touches. Queries follow the collision filter with
// the phantom's filter information; a phantom outside a world finds nothing.
class hkpShapePhantom : public hkpPhantom {
public:
  ~hkpShapePhantom() override;

  hkTransform getTransform() const;
  void setTransform(const hkTransform& transform);
  void setPosition(const hkVector4& position);

  // Every body that penetrates the phantom, once each (bodyA is the phantom).
  void getPenetrations(hkpCdBodyPairCollector& collector) const;
  // The closest points of every body within the world's collision tolerance
  // of the phantom (penetrating bodies give negative distances); a body may
  // give several points.
  void getClosestPoints(hkpCdPointCollector& collector) const;

protected:
  hkpShapePhantom(const hkpShape* shape, const hkTransform& transform, hkUint32 filterInfo);

private:
  std::unique_ptr<btCollisionObject> m_object;
};
