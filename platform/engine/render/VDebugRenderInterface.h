#pragma once
#include <vector>

#include "engine/render/IVRenderInterface.h"
#include "engine/render/VDrawCommand.h"

// Collects debug geometry until the main render context draws it.
class VDebugRenderInterface : public IVRenderInterface {
public:
  void DrawLine(const hkvVec3& from, const hkvVec3& to, VColorRef color,
                const VSimpleRenderState_t& state) override;
  void RenderSphere(const hkvVec3& center, float radius, VColorRef color, const VSimpleRenderState_t& state,
                    int mode, int subdivisions) override;
  void RenderCone(const hkvVec3& tip, const hkvVec3& direction, float angleDeg, float length, VColorRef color,
                  const VSimpleRenderState_t& state, int mode, int subdivisions) override;

  // Moves the collected geometry into the frame as commands of the view.
  void emit(std::vector<VDrawCommand>& commands, int view);
  void clear() { m_pending.clear(); }
  bool isEmpty() const { return m_pending.empty(); }

private:
  // Appends to the last command when type and state match.
  VDrawCommand& commandFor(VDrawCommand::Type type, const VSimpleRenderState_t& state);
  void addLine(const hkvVec3& a, const hkvVec3& b, VColorRef color, const VSimpleRenderState_t& state);
  void addTriangle(const hkvVec3& a, const hkvVec3& b, const hkvVec3& c, VColorRef color,
                   const VSimpleRenderState_t& state);

  std::vector<VDrawCommand> m_pending;
};
