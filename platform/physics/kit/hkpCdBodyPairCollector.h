#pragma once
class hkpCdBody;

// Receives the pairs a penetration query finds: bodyA is the querying side
// (a phantom), bodyB a body that penetrates it. Each body is given once per
// query.
class hkpCdBodyPairCollector {
public:
  virtual ~hkpCdBodyPairCollector() = default;
  virtual void addCdBodyPair(const hkpCdBody& bodyA, const hkpCdBody& bodyB) = 0;
  virtual void reset() {}
};
