#pragma once

class VisAppConfig_cl;

// A part of the engine (video, world, input, ...) that comes up with the
// engine's initialisation and goes down with its de-initialisation. Services
// start in ascending order and stop in the reverse order.
class IVisEngineService {
public:
  virtual ~IVisEngineService() = default;
  virtual int getServiceOrder() const = 0;
  virtual const char* getServiceName() const = 0;
  // False stops the engine's initialisation (the services started so far are
  // stopped again).
  virtual bool initService(const VisAppConfig_cl& config) = 0;
  virtual void deInitService() = 0;
};
