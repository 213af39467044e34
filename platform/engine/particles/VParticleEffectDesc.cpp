/*
 * Reads particle effect XML into emitter descriptions and builds a fixed fallback description.
 * parse loads the text with pugixml, checks the root, then hands each emitter element to a Reader,
 * whose helpers read one attribute each, keep it within its limits and leave the field's default
 * when the attribute is absent. Reader keeps only the first error, prefixed with the emitter's
 * number and name, and appends non-fatal remarks to the caller's notes list when one is given.
 * Emitters are collected apart and moved in only once the whole file has been read, so a failed
 * parse leaves emitters empty.
 */
#include "engine/particles/VParticleEffectDesc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

namespace {
// Numbers in an attribute, separated by blanks; false when one is not a
// finite number.
bool readNumbers(const char* text, std::vector<float>& out) {
  // Blank-separated words are read one by one; each must be consumed to its end by strtof, so
  // '1.5x' or 'abc' fails, and nan or inf fail the finiteness check.
  out.clear();
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    char* stop = nullptr;
    float f = std::strtof(word.c_str(), &stop);
    if (stop == word.c_str() || *stop != '\0' || !std::isfinite(f))
      return false;
    out.push_back(f);
    // More than four numbers fails at once; the longest valid list is a colour's four.
    if (out.size() > 4)
      return false;
  }
  // Empty or blank text gives true with no numbers; callers reject that through their size checks.
  return true;
}

struct Reader {
  std::string error;
  std::vector<std::string>* notes;
  std::string where;

  bool fail(const std::string& what) {
    // Only the first failure is kept; later calls still return false but leave the message alone.
    if (error.empty())
      error = where + what;
    return false;
  }
  void note(const std::string& what) {
    if (notes)
      notes->push_back(where + what);
  }

  bool number(const pugi::xml_node& node, const char* attr, float& out, float lo, float hi) {
    pugi::xml_attribute a = node.attribute(attr);
    // A missing attribute is no error: out keeps its default.
    if (!a)
      return true;
    std::vector<float> v;
    if (!readNumbers(a.value(), v) || v.size() != 1)
      return fail(std::string("'") + attr + "' is not a number: '" + a.value() + "'");
    if (v[0] < lo || v[0] > hi)
      return fail(std::string("'") + attr + "' must lie between " + std::to_string(lo) + " and " +
                  std::to_string(hi));
    out = v[0];
    return true;
  }

  bool integer(const pugi::xml_node& node, const char* attr, int& out, int lo, int hi) {
    // The current value goes in as a float so a missing attribute leaves it unchanged; the range
    // is checked in number before the whole-number test, so burst='2.5' passes the range but fails
    // here.
    float f = float(out);
    if (!number(node, attr, f, float(lo), float(hi)))
      return false;
    if (f != std::floor(f))
      return fail(std::string("'") + attr + "' must be a whole number");
    out = int(f);
    return true;
  }

  bool range(const pugi::xml_node& node, const char* attr, VParticleRange& out, float lo, float hi) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a)
      return true;
    std::vector<float> v;
    if (!readNumbers(a.value(), v) || v.empty() || v.size() > 2)
      return fail(std::string("'") + attr + "' needs one or two numbers, not '" + a.value() + "'");
    // One number gives a fixed range, so '3' becomes {3, 3}; '5 2' fails because min exceeds max.
    float mn = v[0], mx = v.size() == 2 ? v[1] : v[0];
    if (mn < lo || mx > hi || mn > mx)
      return fail(std::string("'") + attr + "' must be a range 'min max' between " + std::to_string(lo) +
                  " and " + std::to_string(hi));
    out = {mn, mx};
    return true;
  }

  bool vector(const pugi::xml_node& node, const char* attr, hkvVec3& out) {
    pugi::xml_attribute a = node.attribute(attr);
    if (!a)
      return true;
    std::vector<float> v;
    if (!readNumbers(a.value(), v) || v.size() != 3)
      return fail(std::string("'") + attr + "' needs three numbers, not '" + a.value() + "'");
    for (float f : v) {
      // Each component is limited by MAX_MAGNITUDE on its own, not the vector's length.
      if (std::fabs(f) > VParticleEffectDesc::MAX_MAGNITUDE)
        return fail(std::string("'") + attr + "' is out of range");
    }
    out = hkvVec3(v[0], v[1], v[2]);
    return true;
  }

  bool color(const pugi::xml_node& node, VColorRef& out) {
    std::string text = node.attribute("value").value();
    // A leading '#' is optional for the hex forms.
    std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    bool isHex = (hex.size() == 8 || hex.size() == 6) &&
                 std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit((unsigned char)c); });
    if (isHex) {
      unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
      // Six digits mean RRGGBB: the value is shifted up a byte and given full alpha, so 'FF8000'
      // becomes FF8000FF.
      if (hex.size() == 6)
        v = (v << 8) | 0xFF;
      out = VColorRef::fromRGBA(std::uint32_t(v));
      return true;
    }
    std::vector<float> v;
    if (readNumbers(text.c_str(), v) && (v.size() == 3 || v.size() == 4)) {
      // Three numbers get alpha 255; each channel is rounded to nearest by the +0.5 after the
      // 0..255 check.
      if (v.size() == 3)
        v.push_back(255.0f);
      bool ok = std::all_of(v.begin(), v.end(), [](float f) { return f >= 0.0f && f <= 255.0f; });
      if (ok) {
        out = VColorRef(std::uint8_t(v[0] + 0.5f), std::uint8_t(v[1] + 0.5f), std::uint8_t(v[2] + 0.5f),
                        std::uint8_t(v[3] + 0.5f));
        return true;
      }
    }
    // Also reached when a six- or eight-character text is not all hex digits and not a valid
    // number list either.
    return fail("colour '" + text + "' is neither RRGGBBAA nor 'r g b a' (0..255)");
  }

  bool keyTime(const pugi::xml_node& node, float& t) {
    // Unlike other attributes the key time is required, since a key has no place on the curve
    // without it.
    if (!node.attribute("t"))
      return fail("a key needs its time 't' (0..1)");
    return number(node, "t", t, 0.0f, 1.0f);
  }

  bool emitter(const pugi::xml_node& node, VParticleEmitterDesc& e) {
    static const char* const known[] = {"name",      "texture",  "blend",    "burst",    "rate",
                                        "delay",     "duration", "max",      "lifetime", "speed",
                                        "direction", "spread",   "radius",   "offset",   "gravity",
                                        "drag",      "size",     "rotation", "spin",     "stretch"};
    // Unknown attributes are only noted, not refused, so the file still loads.
    for (pugi::xml_attribute a : node.attributes()) {
      if (std::none_of(std::begin(known), std::end(known),
                       [&](const char* k) { return std::strcmp(k, a.name()) == 0; }))
        note(std::string("unknown attribute '") + a.name() + "' skipped");
    }
    e.name = node.attribute("name").value();
    e.texture = node.attribute("texture").value();
    // An absent blend means alpha; any other word fails.
    std::string blend = node.attribute("blend").as_string("alpha");
    if (blend == "alpha")
      e.blend = VParticleEmitterDesc::Blend::Alpha;
    else if (blend == "additive")
      e.blend = VParticleEmitterDesc::Blend::Additive;
    else
      return fail("blend '" + blend + "' is neither 'alpha' nor 'additive'");
    const float big = VParticleEffectDesc::MAX_MAGNITUDE;
    const float secs = VParticleEffectDesc::MAX_SECONDS;
    const int maxCount = VParticleEffectDesc::MAX_PARTICLES_PER_EMITTER;
    // The chain stops at the first helper that fails, so error names that attribute; fields of
    // attributes not reached keep their defaults.
    if (!integer(node, "burst", e.burst, 0, maxCount) ||
        !number(node, "rate", e.rate, 0.0f, VParticleEffectDesc::MAX_RATE) ||
        !number(node, "delay", e.delay, 0.0f, secs) || !number(node, "duration", e.duration, 0.0f, secs) ||
        !integer(node, "max", e.maxParticles, 1, maxCount) ||
        !range(node, "lifetime", e.lifetime, VParticleEffectDesc::MIN_LIFETIME, secs) ||
        !range(node, "speed", e.speed, -big, big) || !vector(node, "direction", e.direction) ||
        !number(node, "spread", e.spread, 0.0f, 180.0f) || !number(node, "radius", e.radius, 0.0f, big) ||
        !vector(node, "offset", e.offset) || !vector(node, "gravity", e.gravity) ||
        !number(node, "drag", e.drag, 0.0f, 100.0f) || !range(node, "size", e.size, 0.0f, big) ||
        !range(node, "rotation", e.rotation, -big, big) || !range(node, "spin", e.spin, -big, big) ||
        !number(node, "stretch", e.stretch, 0.0f, 100.0f))
      return false;
    // The direction is stored normalised from here on; when normalize reports failure the emitter
    // is refused as having a zero direction.
    if (!e.direction.normalize())
      return fail("'direction' must not be zero");
    // Emitting nothing is allowed but noted.
    if (e.burst == 0 && e.rate <= 0.0f)
      note("emits nothing (neither burst nor rate)");

    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element)
        continue;
      std::string tag = child.name();
      if (tag == "size") {
        VParticleSizeKey k;
        if (!keyTime(child, k.t))
          return false;
        if (!child.attribute("value"))
          return fail("a size key needs its 'value'");
        if (!number(child, "value", k.value, 0.0f, big))
          return false;
        e.sizeKeys.push_back(k);
      } else if (tag == "color") {
        VParticleColorKey k;
        if (!keyTime(child, k.t) || !color(child, k.color))
          return false;
        e.colorKeys.push_back(k);
      } else {
        note("unknown element <" + tag + "> skipped");
      }
    }
    // Counted after all children are read, so too many keys fail only once every key has been
    // parsed.
    if (int(e.sizeKeys.size()) > VParticleEffectDesc::MAX_KEYS ||
        int(e.colorKeys.size()) > VParticleEffectDesc::MAX_KEYS)
      return fail("more than " + std::to_string(VParticleEffectDesc::MAX_KEYS) + " keys of one kind");
    // The curves in the header need keys sorted by t; the stable sort keeps keys with equal t in
    // file order.
    std::stable_sort(e.sizeKeys.begin(), e.sizeKeys.end(), [](auto& a, auto& b) { return a.t < b.t; });
    std::stable_sort(e.colorKeys.begin(), e.colorKeys.end(), [](auto& a, auto& b) { return a.t < b.t; });
    return true;
  }
};

} // namespace

bool VParticleEffectDesc::parse(const char* text, std::size_t size, std::string& error,
                                std::vector<std::string>* notes) {
  emitters.clear();
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(text, size);
  if (!result) {
    error = std::string("not readable XML (") + result.description() + " at byte " +
            std::to_string(result.offset) + ")";
    return false;
  }
  pugi::xml_node root = doc.document_element();
  // document_element is the first element child; a document without one gives a node with an empty
  // name, which fails here too.
  if (std::strcmp(root.name(), "particleeffect") != 0) {
    error = std::string("the root element is <") + root.name() + ">, not <particleeffect>";
    return false;
  }
  // Reader starts with no error and no location; where is set per emitter before reading it.
  Reader reader{{}, notes, {}};
  std::vector<VParticleEmitterDesc> parsed;
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element)
      continue;
    if (std::strcmp(child.name(), "emitter") != 0) {
      reader.note(std::string("unknown element <") + child.name() + "> skipped");
      continue;
    }
    // Checked before reading another emitter, so with MAX_EMITTERS at 16 the seventeenth fails
    // without being parsed.
    if (int(parsed.size()) == MAX_EMITTERS) {
      error = "more than " + std::to_string(MAX_EMITTERS) + " emitters";
      return false;
    }
    std::string name = child.attribute("name").value();
    // Message prefix such as "emitter 2 'fire': ", or "emitter 3: " without a name; emitters are
    // counted from 1 and other elements are not counted.
    reader.where =
        "emitter " + std::to_string(parsed.size() + 1) + (name.empty() ? "" : " '" + name + "'") + ": ";
    VParticleEmitterDesc e;
    if (!reader.emitter(child, e)) {
      error = reader.error;
      return false;
    }
    parsed.push_back(std::move(e));
  }
  // A valid root without any emitter is refused rather than giving an empty effect.
  if (parsed.empty()) {
    error = "no <emitter> in the effect";
    return false;
  }
  emitters = std::move(parsed);
  return true;
}

// Fixed one-emitter effect: six particles at once, then eight per second for two seconds, at most
// 64 alive, fading from opaque to transparent magenta over each particle's life.
VParticleEffectDesc VParticleEffectDesc::makeStandIn() {
  VParticleEmitterDesc e;
  e.name = "stand-in";
  e.burst = 6;
  e.rate = 8.0f;
  e.duration = 2.0f;
  e.maxParticles = 64;
  e.lifetime = {0.8f, 1.2f};
  e.speed = {1.0f, 2.0f};
  e.spread = 30.0f;
  e.radius = 0.2f;
  e.size = {0.4f, 0.6f};
  e.colorKeys = {{0.0f, VColorRef(255, 0, 255, 255)}, {1.0f, VColorRef(255, 0, 255, 0)}};
  VParticleEffectDesc d;
  d.emitters.push_back(e);
  return d;
}
