/*
 * Holds the effects read from a shader library's XML text and looks them up by name. parse
 * rebuilds the list from scratch, turning each <effect> element into a VCompiledEffect held
 * through a smart pointer. Each effect gets its render switches and the default parameters that
 * parseValue reads. Problems are collected as text while the well-formed effects are kept.
 * FindEffect serves both callers and parse's own duplicate check.
 */
#include "engine/render/VShaderEffectLib.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

#include "engine/io/VXmlStrayText.h"

VShaderEffectLib::~VShaderEffectLib() {
  // Each effect was created with this library as its owner, so it is told to let go before the
  // library disappears.
  for (auto& effect : m_effects)
    effect->detachFromLibrary();
}

VCompiledEffect* VShaderEffectLib::FindEffect(const char* name) const {
  if (!name)
    return nullptr;
  for (const auto& effect : m_effects) {
    if (strcasecmp(effect->GetName(), name) == 0)
      return effect;
  }
  return nullptr;
}

// Numbers may have spaces or tabs around them and are separated by commas, so "1, 0.5" gives {1,
// 0.5, 0, 0}. "1 2", five numbers, an empty text and an infinite value are rejected, and value is
// left unchanged then.
bool VShaderEffectLib::parseValue(const char* text, VShaderConstantBuffer::Value& value) {
  VShaderConstantBuffer::Value v{0, 0, 0, 0};
  const char* p = text ? text : "";
  int count = 0;
  while (true) {
    while (*p == ' ' || *p == '\t')
      ++p;
    if (*p == '\0')
      break;
    if (count == 4)
      return false;
    char* end = nullptr;
    errno = 0;
    float f = std::strtof(p, &end);
    if (end == p || errno == ERANGE || !std::isfinite(f))
      return false;
    v[std::size_t(count++)] = f;
    p = end;
    while (*p == ' ' || *p == '\t')
      ++p;
    // A trailing comma is accepted: "1," gives {1, 0, 0, 0}.
    if (*p == ',')
      ++p;
    else if (*p != '\0')
      return false;
  }
  if (count == 0)
    return false;
  value = v;
  return true;
}

bool VShaderEffectLib::parse(const char* text, std::size_t size, std::vector<std::string>& problems) {
  // Cleared first so that a text rejected below leaves the library with no effects.
  m_effects.clear();
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(text, size, kXmlKeepStrayText);
  if (!result) {
    problems.push_back(std::string("not XML: ") + result.description());
    return false;
  }
  pugi::xml_node root = doc.child("shaderlib");
  if (!root) {
    problems.push_back("the root element is not <shaderlib>");
    return false;
  }
  auto where = [&](const pugi::xml_node& n) {
    return "at offset " + std::to_string(n.offset_debug()) + ": ";
  };
  const std::ptrdiff_t stray = xmlStrayTextOffset(doc);
  if (stray >= 0)
    problems.push_back("at offset " + std::to_string(stray) +
                       ": text outside the <shaderlib> element (the file is damaged there)");
  for (pugi::xml_node node : root.children()) {
    if (node.type() != pugi::node_element)
      continue;
    if (std::string(node.name()) != "effect") {
      problems.push_back(where(node) + "unknown element <" + node.name() + ">");
      continue;
    }
    std::string name = node.attribute("name").value();
    if (name.empty()) {
      problems.push_back(where(node) + "an effect without a name is skipped");
      continue;
    }
    // The check runs against the effects kept so far and ignores case, so a later "Glow" is
    // dropped when "glow" came first.
    if (FindEffect(name.c_str())) {
      problems.push_back(where(node) + "effect '" + name + "' is defined twice; the first one counts");
      continue;
    }
    VSmartPtr<VCompiledEffect> effect = new VCompiledEffect(name, this);
    std::string shading = node.attribute("shading").as_string("lit");
    if (strcasecmp(shading.c_str(), "unlit") == 0)
      effect->setShadingModel(VShadingModel::Unlit);
    else if (strcasecmp(shading.c_str(), "lit") != 0)
      problems.push_back(where(node) + "shading '" + shading + "' is not lit or unlit; lit is used");
    std::string transparency = node.attribute("transparency").as_string("surface");
    // surface maps to -1, leaving the transparency to the material. The names are distinct, so at
    // most one entry matches.
    static const struct {
      const char* name;
      int value;
    } kTransparency[] = {{"surface", -1},
                         {"none", VIS_TRANSP_NONE},
                         {"alpha", VIS_TRANSP_ALPHA},
                         {"additive", VIS_TRANSP_ADDITIVE},
                         {"multiplicative", VIS_TRANSP_MULTIPLICATIVE}};
    bool known = false;
    for (const auto& t : kTransparency) {
      if (strcasecmp(transparency.c_str(), t.name) == 0) {
        effect->setTransparency(t.value);
        known = true;
      }
    }
    if (!known)
      problems.push_back(where(node) + "transparency '" + transparency +
                         "' is not known; the surface's is used");
    effect->setDoubleSided(node.attribute("doublesided").as_bool(false));
    effect->setDepthWrite(node.attribute("depthwrite").as_bool(true));
    effect->setPassClassName(node.attribute("passclass").value());
    for (pugi::xml_node param : node.children()) {
      if (param.type() != pugi::node_element)
        continue;
      std::string paramName = param.attribute("name").value();
      VShaderConstantBuffer::Value value{0, 0, 0, 0};
      if (std::string(param.name()) != "param" || paramName.empty()) {
        problems.push_back(where(param) + "effect '" + name + "': <param name=... value=...> expected");
        continue;
      }
      // A param without a value attribute parses as "0", that is all zeros, and a repeated name
      // overwrites the earlier value.
      if (!parseValue(param.attribute("value").as_string("0"), value)) {
        problems.push_back(where(param) + "effect '" + name + "': parameter '" + paramName +
                           "' needs one to four numbers");
        continue;
      }
      effect->defaultParameters().SetValue(paramName.c_str(), value);
    }
    m_effects.push_back(effect);
  }
  return true;
}
