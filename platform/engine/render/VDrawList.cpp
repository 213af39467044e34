/*
 * Holds a frame's recorded commands and views, and answers queries about what was drawn: quads by
 * texture, placeholder quads, text, meshes and geometry, plus counts and the first matching index.
 * It also keeps a small pool of vertex buffers, so that geometry vectors handed back by clear can
 * be reused by later draws without allocating again.
 */
#include "engine/render/VDrawList.h"

#include "engine/render/VTextureObject.h"
#include "engine/render/VisTextureManager_cl.h"

void VDrawList::clear() {
  for (VDrawCommand& c : commands) {
    // Only buffers that own memory are pooled; the commands are cleared afterwards, so this step
    // must run first.
    if (c.geometry.capacity() > 0)
      returnGeometryBuffer(std::move(c.geometry));
  }
  commands.clear();
  views.clear();
  stats = VRenderStats();
}

std::vector<VSimpleVertex> VDrawList::takeGeometryBuffer() {
  if (m_spareGeometry.empty())
    return {};
  std::vector<VSimpleVertex> buffer = std::move(m_spareGeometry.back());
  m_spareGeometry.pop_back();
  // Emptied, but its capacity is kept.
  buffer.clear();
  return buffer;
}

std::vector<VSimpleVertex> VDrawList::takeGeometryBuffer(std::size_t size) {
  std::vector<VSimpleVertex> buffer;
  if (!m_spareGeometry.empty()) {
    buffer = std::move(m_spareGeometry.back());
    m_spareGeometry.pop_back();
  }
  // Entries are not reset: up to size of them may still hold an earlier frame's vertices.
  buffer.resize(size);
  return buffer;
}

void VDrawList::returnGeometryBuffer(std::vector<VSimpleVertex>&& buffer) {
  // Buffers beyond MAX_SPARE_BUFFERS are released.
  if (m_spareGeometry.size() < MAX_SPARE_BUFFERS)
    m_spareGeometry.push_back(std::move(buffer));
}

namespace {
// Some alpha, some area on the screen inside its clipping.
bool isSeen(const VDrawCommand& c, const VRectanglef& screen) {
  bool anyAlpha = false;
  // A quad whose vertices all have alpha 0 counts as unseen, even when it is on screen.
  for (const VOverlayVertex& v : c.vertices)
    anyAlpha = anyAlpha || v.color.a > 0;
  // A quad spanning x -50 to -10, for example, has no overlap with the screen rectangle and is not
  // seen.
  VRectanglef area = c.getQuadBounds().GetIntersection(screen);
  if (c.clipped)
    area = area.GetIntersection(c.clip);
  return anyAlpha && area.IsValid();
}
} // namespace

std::vector<const VDrawCommand*> VDrawList::getVisibleQuads(const char* textureName) const {
  std::vector<const VDrawCommand*> result;
  // Both names go through makeKey, so they are compared as the texture manager keys them rather
  // than as written.
  std::string key = VisTextureManager_cl::makeKey(textureName);
  VRectanglef screen(0.0f, 0.0f, float(width), float(height));
  for (const VDrawCommand& c : commands) {
    if (c.type == VDrawCommand::Type::Quad && VisTextureManager_cl::makeKey(c.textureName.c_str()) == key &&
        isSeen(c, screen))
      result.push_back(&c);
  }
  return result;
}

std::vector<const VDrawCommand*> VDrawList::getVisiblePlaceholders() const {
  std::vector<const VDrawCommand*> result;
  VRectanglef screen(0.0f, 0.0f, float(width), float(height));
  for (const VDrawCommand& c : commands) {
    // Quads with no texture are skipped before any placeholder check.
    if (c.type == VDrawCommand::Type::Quad && c.texture && c.texture->isPlaceholder() && isSeen(c, screen))
      result.push_back(&c);
  }
  return result;
}

std::vector<std::string> VDrawList::getTextLines() const {
  std::vector<std::string> lines;
  for (const VDrawCommand& c : commands) {
    if (c.type == VDrawCommand::Type::Text)
      lines.push_back(c.text);
  }
  return lines;
}

std::vector<const VDrawCommand*> VDrawList::getTexts(const char* text) const {
  std::vector<const VDrawCommand*> result;
  for (const VDrawCommand& c : commands) {
    // A null text matches only empty strings.
    if (c.type == VDrawCommand::Type::Text && c.text == (text ? text : ""))
      result.push_back(&c);
  }
  return result;
}

std::vector<std::string> VDrawList::getMeshNames() const {
  std::vector<std::string> names;
  for (const VDrawCommand& c : commands) {
    if (c.type == VDrawCommand::Type::Mesh)
      names.push_back(c.meshName);
  }
  return names;
}

std::vector<const VDrawCommand*> VDrawList::getGeometry(const char* label) const {
  std::vector<const VDrawCommand*> result;
  for (const VDrawCommand& c : commands) {
    // A null label returns every geometry command.
    if (c.type == VDrawCommand::Type::Geometry && (!label || c.label == label))
      result.push_back(&c);
  }
  return result;
}

int VDrawList::count(VDrawCommand::Type type) const {
  int n = 0;
  // The bool comparison adds 1 for each matching command.
  for (const VDrawCommand& c : commands)
    n += c.type == type;
  return n;
}

int VDrawList::findFirst(const char* textureOrText) const {
  std::string wanted = textureOrText ? textureOrText : "";
  std::string key = VisTextureManager_cl::makeKey(textureOrText);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const VDrawCommand& c = commands[i];
    // Quads match by key, and an empty key matches no quad; text must match exactly. The result is
    // -1 when nothing matches.
    if ((c.type == VDrawCommand::Type::Quad && !key.empty() &&
         VisTextureManager_cl::makeKey(c.textureName.c_str()) == key) ||
        (c.type == VDrawCommand::Type::Text && c.text == wanted))
      return int(i);
  }
  return -1;
}
