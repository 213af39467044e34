#pragma once
struct hkpCdPoint;

// Receives the points a closest-points query finds.
class hkpCdPointCollector {
public:
  virtual ~hkpCdPointCollector() = default;
  virtual void addCdPoint(const hkpCdPoint& point) = 0;
  virtual void reset() {}
};
