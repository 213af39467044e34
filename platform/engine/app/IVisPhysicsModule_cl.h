#pragma once

// The physics module an application steps each frame.
class IVisPhysicsModule_cl {
public:
  virtual ~IVisPhysicsModule_cl() = default;
  // Steps (or, when asynchronous, starts stepping) the world by dt seconds.
  virtual void RunPhysics(float dt) = 0;
  // Makes the results of the last step visible to the engine objects.
  virtual void FetchPhysicsResults() = 0;
  virtual bool IsAsynchronous() const = 0;
  virtual void WaitForSimulationToComplete() = 0;
};
