#pragma once
#include "engine/render/VPostProcessingBaseComponent.h"

// Depth of field: what lies around the focus point stays sharp, the rest of
// the view is blurred, the more the further it lies outside the focus depth.
// The blur is computed on a copy of the picture at a quarter (or, with
// quarter size off, half) of its width and height.
//
// At distance z from the camera the blurred picture is mixed in by
// clamp((|z - focusPoint| - focusDepth / 2) / (focusDepth / 2), 0, 1); the
// blur reaches `blurRadius` pixels of the reduced picture.
class VPostProcessDepthOfField : public VPostProcessingBaseComponent {
  VTYPE_DECLARE(VPostProcessDepthOfField)
public:
  VPostProcessDepthOfField() = default;
  // Made on a node: attaches itself to it (the node holds it) and is active
  // as `active` says.
  VPostProcessDepthOfField(VisRendererNode_cl* node, bool active);

  void SetUseQuarterSize(bool quarter) { m_bQuarterSize = quarter; }
  bool GetUseQuarterSize() const { return m_bQuarterSize; }
  // Focus point and focus depth in metres, blur radius in pixels; values
  // that are not finite or negative are refused (warning) and nothing
  // changes.
  void SetParams(float focusPoint, float focusDepth, float blurRadius);
  void GetParams(float& focusPoint, float& focusDepth, float& blurRadius) const;
  float GetFocusPoint() const { return m_fFocusPoint; }
  float GetFocusDepth() const { return m_fFocusDepth; }
  float GetBlurRadius() const { return m_fBlurRadius; }

  void addCommands(VSceneDrawContext& context) override;

private:
  bool m_bQuarterSize = true;
  float m_fFocusPoint = 10.0f;
  float m_fFocusDepth = 10.0f;
  float m_fBlurRadius = 4.0f;
};
