#pragma once
#include <string>
#include <vector>

#include "engine/core/VRefCounter.h"
#include "engine/core/VSmartPtr.h"
#include "engine/render/VCompiledEffect.h"

// A shader library file: a list of effects. The file is XML:
//
//   <shaderlib>
//     <effect name="asset_diff_deferred" shading="lit" transparency="none"
//             doublesided="false" depthwrite="true" passclass="SomePassClass">
//       <param name="AlphaThreshold" value="0"/>
//       <param name="FlashColor" value="1,1,1,1"/>
//     </effect>
//   </shaderlib>
//
// shading: "lit" (default) or "unlit"; transparency: "surface" (default,
// the material decides), "none", "alpha", "additive" or "multiplicative";
// passclass: a registered subclass of VCompiledShaderPass (optional); a
// parameter value is one to four numbers separated by commas (missing ones
// are 0). The renderer understands these parameters: AlphaThreshold (pixels
// with less alpha are dropped), FlashColor and FlashStrength (the colour is
// mixed towards FlashColor by FlashStrength x FlashColor's alpha),
// GlobalAmbientMultiplier (scales the ambient light) and MaterialParams
// (x: specular intensity, y: specular exponent); others are kept for pass
// classes.
class VShaderEffectLib : public VRefCounter {
public:
  explicit VShaderEffectLib(std::string fileName) : m_fileName(std::move(fileName)) {}
  ~VShaderEffectLib() override;

  const char* GetFilename() const { return m_fileName.c_str(); }
  int GetEffectCount() const { return int(m_effects.size()); }
  VCompiledEffect* GetEffect(int index) const {
    return index >= 0 && index < int(m_effects.size()) ? m_effects[std::size_t(index)].GetPtr() : nullptr;
  }
  // By name, ignoring case; null when missing.
  VCompiledEffect* FindEffect(const char* name) const;

  // Reads the XML text. Problems are appended to `problems` (one line
  // each); what is well formed is kept. False when the text is not a shader
  // library at all (no effects are kept then).
  bool parse(const char* text, std::size_t size, std::vector<std::string>& problems);

  // Parses one to four comma-separated numbers; false for anything else.
  static bool parseValue(const char* text, VShaderConstantBuffer::Value& value);

private:
  std::string m_fileName;
  std::vector<VSmartPtr<VCompiledEffect>> m_effects;
};
