/*
 * Keeps the depth-of-field parameters and adds one post-process command per view when the renderer
 * node applies it. The node given to the constructor takes the component as one of its own.
 * SetParams checks and stores the values, and addCommands passes them to the effect as named
 * shader constants.
 */
#include "engine/render/VPostProcessDepthOfField.h"

#include <cmath>

#include "engine/Vision.h"
#include "engine/core/VModule.h"
#include "engine/render/IVisSceneDrawParticipant.h"
#include "engine/render/VDrawList.h"
#include "engine/render/VisRendererNode_cl.h"

VTYPE_IMPLEMENT(VPostProcessDepthOfField, VPostProcessingBaseComponent, &gEngineModule)

VPostProcessDepthOfField::VPostProcessDepthOfField(VisRendererNode_cl* node, bool active) {
  m_bActive = active;
  if (node)
    node->AddComponent(this);
}

void VPostProcessDepthOfField::SetParams(float focusPoint, float focusDepth, float blurRadius) {
  // A NaN fails std::isfinite, so a NaN is refused along with infinite and negative values.
  if (!std::isfinite(focusPoint) || !std::isfinite(focusDepth) || !std::isfinite(blurRadius) ||
      focusPoint < 0.0f || focusDepth < 0.0f || blurRadius < 0.0f) {
    Vision::Error.Warning(
        "Depth of field: focus point %g, focus depth %g and blur radius %g refused (numbers of 0 "
        "or more expected)",
        double(focusPoint), double(focusDepth), double(blurRadius));
    return;
  }
  // The three values are stored together, so a refused call leaves all of them as they were.
  m_fFocusPoint = focusPoint;
  m_fFocusDepth = focusDepth;
  m_fBlurRadius = blurRadius;
}

void VPostProcessDepthOfField::GetParams(float& focusPoint, float& focusDepth, float& blurRadius) const {
  focusPoint = m_fFocusPoint;
  focusDepth = m_fFocusDepth;
  blurRadius = m_fBlurRadius;
}

void VPostProcessDepthOfField::addCommands(VSceneDrawContext& context) {
  VDrawCommand cmd;
  cmd.type = VDrawCommand::Type::PostProcess;
  cmd.view = context.view;
  // The effect is named by the runtime type name, not by a fixed string.
  cmd.postEffect = GetTypeName();
  // Each value is stored in the first of four floats.
  cmd.constants.SetValue("FocusPoint", {m_fFocusPoint, 0, 0, 0});
  cmd.constants.SetValue("FocusDepth", {m_fFocusDepth, 0, 0, 0});
  cmd.constants.SetValue("BlurRadius", {m_fBlurRadius, 0, 0, 0});
  // The quarter-size flag is passed as 1 when on and 0 when off.
  cmd.constants.SetValue("QuarterSize", {m_bQuarterSize ? 1.0f : 0.0f, 0, 0, 0});
  context.frame->commands.push_back(std::move(cmd));
}
