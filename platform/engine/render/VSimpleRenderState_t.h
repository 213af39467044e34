#pragma once
#include <cstdint>

// Transparency modes of the simple render state.
enum VIS_TransparencyType : std::uint8_t {
  VIS_TRANSP_NONE = 0,           // opaque
  VIS_TRANSP_MULTIPLICATIVE = 1, // destination x source colour
  VIS_TRANSP_ALPHA = 2,          // blended by the source alpha
  VIS_TRANSP_ADDITIVE = 3,       // source x alpha added to the destination
};

// Flags of the simple render state.
enum VIS_RenderStateFlags : unsigned {
  RENDERSTATEFLAG_DOUBLESIDED = 0x01,   // no back-face culling
  RENDERSTATEFLAG_NODEPTHWRITE = 0x04,  // the depth buffer is not written
  RENDERSTATEFLAG_FILTERING = 0x80,     // bilinear texture filtering (else texel-exact)
  RENDERSTATEFLAG_ALWAYSVISIBLE = 0x100 // no depth test: drawn over the scene
};

// Blending and a few switches for 2D quads, text and debug geometry.
class VSimpleRenderState_t {
public:
  VSimpleRenderState_t() = default;
  VSimpleRenderState_t(int transparency, unsigned flags = 0)
      : m_iTransparency(static_cast<std::uint8_t>(transparency)), m_iFlags(flags) {}

  int GetTransparency() const { return m_iTransparency; }
  void SetTransparency(int transparency) { m_iTransparency = static_cast<std::uint8_t>(transparency); }
  unsigned GetFlags() const { return m_iFlags; }
  void SetFlags(unsigned flags) { m_iFlags = flags; }
  bool IsFlagSet(unsigned flag) const { return (m_iFlags & flag) != 0; }
  void SetFlag(unsigned flag) { m_iFlags |= flag; }
  void RemoveFlag(unsigned flag) { m_iFlags &= ~flag; }

  bool operator==(const VSimpleRenderState_t&) const = default;

  std::uint8_t m_iTransparency = VIS_TRANSP_NONE;
  unsigned m_iFlags = 0;
};
