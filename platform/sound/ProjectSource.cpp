/*
 * Builds a ProjectData from the XML source using pugixml. Parser walks the tree from the top down:
 * the project, then its categories, its groups (recursively, through event) and at most one music
 * element. Before reading an element, it checks the element's attributes and child elements
 * against a fixed list. Structural errors are thrown as ParseError with a line number and caught
 * in parse, which clears the output. After that, parse runs ProjectFile::validate, so value ranges
 * are enforced in a single place. soundFiles lists each file name the finished project refers to,
 * once.
 */
#include "sound/ProjectSource.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "sound/ProjectFile.h"

namespace snd::ProjectSource {
namespace {

// Carries a message already prefixed with its line; thrown only by Parser::fail.
struct ParseError {
  std::string message;
};

// Keeps a reference to the XML text only to turn node offsets into line numbers, so it must not
// outlive that string.
class Parser {
public:
  explicit Parser(const std::string& xml) : m_xml(xml) {}

  int lineOf(const pugi::xml_node& node) const {
    std::ptrdiff_t offset = node.offset_debug();
    if (offset < 0)
      return 0;
    std::size_t end = std::min(static_cast<std::size_t>(offset), m_xml.size());
    return 1 + static_cast<int>(
                   std::count(m_xml.begin(), m_xml.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
  }

  // Never returns. That is why flag, categoryIndex and musicParameterIndex can end without a
  // return statement.
  [[noreturn]] void fail(const pugi::xml_node& node, const std::string& what) const {
    throw ParseError{"line " + std::to_string(lineOf(node)) + ": " + what};
  }

  // Names are compared exactly. Text and comment nodes are skipped, and an unknown child is
  // reported at its own line.
  void allow(const pugi::xml_node& node, std::initializer_list<const char*> attributes,
             std::initializer_list<const char*> children) const {
    for (const pugi::xml_attribute& a : node.attributes()) {
      bool known = std::any_of(attributes.begin(), attributes.end(),
                               [&](const char* n) { return std::strcmp(n, a.name()) == 0; });
      if (!known)
        fail(node, std::string("<") + node.name() + "> has no attribute \"" + a.name() + "\"");
    }
    for (const pugi::xml_node& c : node.children()) {
      if (c.type() != pugi::node_element)
        continue;
      bool known = std::any_of(children.begin(), children.end(),
                               [&](const char* n) { return std::strcmp(n, c.name()) == 0; });
      if (!known)
        fail(c, std::string("<") + c.name() + "> does not belong inside <" + node.name() + ">");
    }
  }

  // An absent optional attribute yields an empty string. Callers therefore treat category="" the
  // same as no category at all.
  std::string text(const pugi::xml_node& node, const char* name, bool required) const {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) {
      if (required)
        fail(node, std::string("<") + node.name() + "> needs the attribute \"" + name + "\"");
      return {};
    }
    return a.value();
  }

  // The whole string must be a finite float. "1.5x", "" and values that overflow a float fail, as
  // do "nan" and "inf" through the isfinite check.
  float number(const std::string& s, const pugi::xml_node& node, const char* what) const {
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(begin, &end);
    if (s.empty() || end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(v))
      fail(node, std::string(what) + " \"" + s + "\" is not a number");
    return v;
  }

  // The fallback applies only when the attribute is absent; an attribute that is present but empty
  // is an error.
  float number(const pugi::xml_node& node, const char* name, float fallback) const {
    pugi::xml_attribute a = node.attribute(name);
    return a ? number(a.value(), node, name) : fallback;
  }

  // Only true, false, 1 and 0 are accepted.
  bool flag(const pugi::xml_node& node, const char* name, bool fallback) const {
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
      return fallback;
    std::string v = a.value();
    if (v == "true" || v == "1")
      return true;
    if (v == "false" || v == "0")
      return false;
    fail(node, std::string(name) + " must be true or false, not \"" + v + "\"");
  }

  // Reads whitespace-separated value:effect pairs, so "0:-0.6 1:0.4" gives two points. Each pair
  // is split at its first colon, so "1:2:3" leaves "2:3" as the effect, which fails as a number.
  // Ascending order is checked later, by validate.
  std::vector<CurvePoint> points(const pugi::xml_node& node) const {
    std::vector<CurvePoint> result;
    std::istringstream in(text(node, "points", true));
    std::string item;
    while (in >> item) {
      std::size_t colon = item.find(':');
      if (colon == std::string::npos)
        fail(node, "curve point \"" + item + "\" is not value:effect");
      CurvePoint pt;
      pt.value = number(item.substr(0, colon), node, "curve value");
      pt.effect = number(item.substr(colon + 1), node, "curve effect");
      result.push_back(pt);
    }
    if (result.empty())
      fail(node, "a curve needs at least one point");
    return result;
  }

  // A linear search; if two categories share a name, the first one wins.
  int categoryIndex(const ProjectData& project, const std::string& name, const pugi::xml_node& node) const {
    for (std::size_t i = 0; i < project.categories.size(); ++i) {
      if (project.categories[i].name == name)
        return static_cast<int>(i);
    }
    fail(node, "category \"" + name + "\" is not declared before it is used");
  }

  int musicParameterIndex(const MusicData& music, const std::string& name, const pugi::xml_node& node) const {
    for (std::size_t i = 0; i < music.parameters.size(); ++i) {
      if (music.parameters[i].name == name)
        return static_cast<int>(i);
    }
    fail(node, "music parameter \"" + name + "\" is not declared before it is used");
  }

  // Attribute defaults are filled here. category keeps EventData's own default when absent.
  void event(const pugi::xml_node& node, const ProjectData& project, EventData& e) const {
    allow(node, {"name", "category", "mode", "loop", "volume", "pitch", "min", "max", "fadeout"},
          {"sound", "parameter"});
    e.name = text(node, "name", true);
    if (std::string cat = text(node, "category", false); !cat.empty())
      e.category = categoryIndex(project, cat, node);
    std::string mode = text(node, "mode", false);
    if (mode == "3d")
      e.is3D = true;
    else if (!mode.empty() && mode != "2d")
      fail(node, "mode must be 2d or 3d, not \"" + mode + "\"");
    e.loop = flag(node, "loop", false);
    e.volume = number(node, "volume", 1.0f);
    e.pitch = number(node, "pitch", 0.0f);
    e.minDistance = number(node, "min", 1.0f);
    e.maxDistance = number(node, "max", 100.0f);
    e.fadeOut = number(node, "fadeout", 0.0f);
    for (const pugi::xml_node& s : node.children("sound")) {
      allow(s, {"file"}, {});
      e.sounds.push_back(text(s, "file", true));
    }
    for (const pugi::xml_node& p : node.children("parameter")) {
      allow(p, {"name", "min", "max", "initial"}, {"pitch", "volume"});
      ParameterData& param = e.parameters.emplace_back();
      param.name = text(p, "name", true);
      param.minimum = number(p, "min", 0.0f);
      param.maximum = number(p, "max", 1.0f);
      // initial falls back to the minimum just read, so min="2" alone gives initial 2.
      param.initial = number(p, "initial", param.minimum);
      for (const pugi::xml_node& c : p.children()) {
        if (c.type() != pugi::node_element)
          continue;
        allow(c, {"points"}, {});
        ParameterCurve& curve = param.curves.emplace_back();
        // allow has already limited curve elements to pitch and volume, so anything that is not
        // pitch is a volume curve. A parameter may hold several curves of the same kind.
        curve.effect = std::strcmp(c.name(), "pitch") == 0 ? CurveEffect::Pitch : CurveEffect::Volume;
        curve.points = points(c);
      }
    }
  }

  // Events and child groups are handled in document order. Nesting depth is not limited here;
  // validate checks it afterwards.
  void group(const pugi::xml_node& node, const ProjectData& project, GroupData& g) const {
    allow(node, {"name"}, {"group", "event"});
    g.name = text(node, "name", true);
    for (const pugi::xml_node& child : node.children()) {
      if (std::strcmp(child.name(), "event") == 0)
        event(child, project, g.events.emplace_back());
      else if (std::strcmp(child.name(), "group") == 0)
        group(child, project, g.groups.emplace_back());
    }
  }

  // All parameters are read before any cue, so a cue may name a parameter declared after it in the
  // document.
  void music(const pugi::xml_node& node, MusicData& m) const {
    allow(node, {"volume"}, {"parameter", "cue"});
    m.volume = number(node, "volume", 1.0f);
    for (const pugi::xml_node& p : node.children("parameter")) {
      allow(p, {"name", "min", "max", "initial"}, {});
      MusicParameterData& param = m.parameters.emplace_back();
      param.name = text(p, "name", true);
      param.minimum = number(p, "min", 0.0f);
      param.maximum = number(p, "max", 1.0f);
      param.initial = number(p, "initial", param.minimum);
    }
    for (const pugi::xml_node& c : node.children("cue")) {
      allow(c, {"name", "intro", "skipintro"}, {"loop"});
      MusicCueData& cue = m.cues.emplace_back();
      cue.name = text(c, "name", true);
      cue.intro = text(c, "intro", false);
      if (std::string skip = text(c, "skipintro", false); !skip.empty())
        cue.skipIntroParameter = musicParameterIndex(m, skip, c);
      for (const pugi::xml_node& l : c.children("loop")) {
        allow(l, {"file", "parameter", "min", "max"}, {});
        MusicLoopData& loop = cue.loops.emplace_back();
        loop.file = text(l, "file", true);
        // Without a parameter, the loop keeps MusicLoopData's defaults, and its min and max
        // attributes are accepted but not read. With a parameter, unset bounds come from that
        // parameter's range; for example, a parameter running 0..1 gives a loop covering 0..1.
        if (std::string param = text(l, "parameter", false); !param.empty()) {
          loop.parameter = musicParameterIndex(m, param, l);
          loop.minimum = number(l, "min", m.parameters[static_cast<std::size_t>(loop.parameter)].minimum);
          loop.maximum = number(l, "max", m.parameters[static_cast<std::size_t>(loop.parameter)].maximum);
        }
      }
    }
  }

  // All categories are read before any group, so an event can name a category that appears later
  // inside the project element. A second music element fails at its own line.
  void project(const pugi::xml_node& node, ProjectData& p) const {
    allow(node, {"name"}, {"category", "group", "music"});
    p.name = text(node, "name", true);
    for (const pugi::xml_node& c : node.children("category")) {
      allow(c, {"name", "volume"}, {});
      CategoryData& cat = p.categories.emplace_back();
      cat.name = text(c, "name", true);
      cat.volume = number(c, "volume", 1.0f);
    }
    for (const pugi::xml_node& g : node.children("group"))
      group(g, p, p.groups.emplace_back());
    int musics = 0;
    for (const pugi::xml_node& m : node.children("music")) {
      if (++musics > 1)
        fail(m, "a project has one <music> at most");
      music(m, p.music);
    }
  }

private:
  const std::string& m_xml;
};

// A linear search that preserves first-appearance order; empty names, such as a cue without an
// intro, are skipped.
void addOnce(std::vector<std::string>& files, const std::string& file) {
  if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
    files.push_back(file);
}

// Depth-first: a group's event sounds come before those of its child groups.
void groupFiles(const GroupData& group, std::vector<std::string>& files) {
  for (const EventData& e : group.events) {
    for (const std::string& s : e.sounds)
      addOnce(files, s);
  }
  for (const GroupData& g : group.groups)
    groupFiles(g, files);
}

} // namespace

// out is reset first. XML syntax errors get their line from pugixml's error offset, structural
// errors arrive as ParseError, and range rules come last from validate.
bool parse(const std::string& xml, ProjectData& out, std::string& error) {
  out = ProjectData();
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
  if (!parsed) {
    // The error offset is clamped to the range 0 to xml.size() before newlines are counted, so the
    // iterator arithmetic stays inside the string.
    std::size_t end =
        std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(parsed.offset, 0)), xml.size());
    int line =
        1 + static_cast<int>(std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    error = "line " + std::to_string(line) + ": " + parsed.description();
    return false;
  }
  pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "project") != 0) {
    error = "the source must start with <project>";
    return false;
  }
  try {
    Parser(xml).project(root, out);
  } catch (const ParseError& e) {
    error = e.message;
    out = ProjectData();
    return false;
  }
  error = ProjectFile::validate(out);
  return error.empty();
}

// Files from groups come first, then each cue's intro followed by its loops.
std::vector<std::string> soundFiles(const ProjectData& project) {
  std::vector<std::string> files;
  for (const GroupData& g : project.groups)
    groupFiles(g, files);
  for (const MusicCueData& cue : project.music.cues) {
    addOnce(files, cue.intro);
    for (const MusicLoopData& loop : cue.loops)
      addOnce(files, loop.file);
  }
  return files;
}

} // namespace snd::ProjectSource
